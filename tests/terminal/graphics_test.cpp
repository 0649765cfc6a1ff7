// Images in the terminal: the choice of protocol from the setting and the terminal's answers,
// where the image goes, and the bytes of the kitty and sixel encoders, read back by small
// decoders of both.
#include "from_base64.h"
#include "platform/kit/brightness.h"
#include "platform/kit/rgb888.h"
#include "platform/terminal/graphics_probe.h"
#include "platform/terminal/image_file.h"
#include "platform/terminal/image_layout.h"
#include "platform/terminal/image_presenter.h"
#include "platform/terminal/kitty_encoder.h"
#include "platform/terminal/sixel_encoder.h"
#include "platform/terminal/terminal_size.h"
#include "support/pseudo_terminal.h"
#include "support/read_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <random>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ca32k {
namespace {

// The table pairs a setting's text with the choice it must give. Matching is by exact spelling:
// "Kitty" with a capital is refused just as "iterm" is, while an empty setting counts as "auto". A
// refusal is an empty optional plus a message that quotes the value and lists the accepted names.
TEST(GraphicsProbe, ChoiceFromTheSetting) {
    const std::map<std::string, std::optional<GraphicsChoice>> table = {
        {"", GraphicsChoice::automatic},
        {"auto", GraphicsChoice::automatic},
        {"kitty", GraphicsChoice::kitty},
        {"sixel", GraphicsChoice::sixel},
        {"blocks", GraphicsChoice::blocks},
        {"Kitty", std::nullopt},
        {"iterm", std::nullopt},
    };
    for (const auto& [value, choice] : table) {
        // A fresh string for each row, so a message left by a refused value cannot pass for the
        // next one's.
        std::string error;
        EXPECT_EQ(parse_graphics_choice(value.c_str(), error), choice) << value;
        if (!choice) {
            EXPECT_EQ(error,
                      "CA32K_GRAPHICS=" + value + " is not one of auto, kitty, sixel, blocks");
        }
    }
    std::string error;
    // A null pointer is what getenv gives for a variable that is not set, and it must mean
    // automatic, not a refusal.
    EXPECT_EQ(parse_graphics_choice(nullptr, error), GraphicsChoice::automatic);
    EXPECT_EQ(graphics_queries(GraphicsChoice::blocks), "") << "blocks ask nothing";
    // a=q is the kitty protocol's query action: it asks whether the terminal understands graphics
    // without showing anything.
    EXPECT_NE(graphics_queries(GraphicsChoice::automatic).find("a=q"), std::string::npos);
}

// Checks the order of preference under automatic, kitty before sixel before blocks, and that a
// choice made by the setting overrules the answers.
TEST(GraphicsProbe, AnswersChooseKittyThenSixelWhereTheCellSizeIsKnown) {
    // Feeds the events one by one into a fresh GraphicsAnswers, as they would arrive from the
    // terminal; an empty list stands for a terminal that stays silent.
    const auto answers = [](std::vector<TerminalEvent> events) {
        GraphicsAnswers a;
        for (const TerminalEvent& e : events) {
            a.take(e);
        }
        return a;
    };
    // The last number tells success from failure: kitty_ok and kitty_error differ in it alone, as
    // do sixel and plain. An error reply must count as no kitty support, so kitty_error with sixel
    // gives sixel.
    const TerminalEvent kitty_ok{TerminalEventKind::kitty_graphics_reply, 0, 1};
    const TerminalEvent kitty_error{TerminalEventKind::kitty_graphics_reply, 0, 0};
    const TerminalEvent sixel{TerminalEventKind::device_attributes_reply, 0, 1};
    const TerminalEvent plain{TerminalEventKind::device_attributes_reply, 0, 0};
    const CellSize cell{8, 16};
    const CellSize unknown{};
    struct Case {
        GraphicsChoice choice;
        GraphicsAnswers answers;
        CellSize cell;
        Graphics graphics;
    };
    // Under automatic an unknown cell size gives blocks even when both protocols were answered
    // for. A setting of sixel or kitty holds although the cell size is unknown and no answer
    // supports it.
    const Case cases[] = {
        {GraphicsChoice::automatic, answers({kitty_ok, plain}), cell, Graphics::kitty},
        {GraphicsChoice::automatic, answers({kitty_ok, sixel}), cell, Graphics::kitty},
        {GraphicsChoice::automatic, answers({kitty_error, sixel}), cell, Graphics::sixel},
        {GraphicsChoice::automatic, answers({sixel}), cell, Graphics::sixel},
        {GraphicsChoice::automatic, answers({plain}), cell, Graphics::blocks},
        {GraphicsChoice::automatic, answers({kitty_ok, sixel}), unknown, Graphics::blocks},
        {GraphicsChoice::automatic, answers({}), cell, Graphics::blocks}, // no answer at all
        {GraphicsChoice::blocks, answers({kitty_ok}), cell, Graphics::blocks},
        {GraphicsChoice::sixel, answers({plain}), unknown, Graphics::sixel},
        {GraphicsChoice::kitty, answers({}), unknown, Graphics::kitty},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(choose_graphics(c.choice, c.answers, c.cell), c.graphics)
            << static_cast<int>(c.choice) << " " << c.answers.kitty << c.answers.sixel;
    }
}

// The kernel's pixels are used first, divided by the cells with the remainder dropped: 484 / 80
// gives 6 and 316 / 24 gives 13, so a few pixels of border do no harm. Without them the cell reply
// serves, or the text area divided likewise: 640 / 80 = 8 and 391 / 23 = 17.
TEST(GraphicsProbe, CellSizeFromTheKernelElseFromTheAnswers) {
    GraphicsAnswers none;
    GraphicsAnswers cell;
    // The replies carry the height before the width: 17, 8 is a cell 8 wide and 17 high.
    cell.take({TerminalEventKind::cell_size_reply, 0, 17, 8});
    GraphicsAnswers area;
    area.take({TerminalEventKind::text_area_size_reply, 0, 391, 640});
    // Besides returning the size as a pair that can be compared, this checks that no doubt was
    // raised, so each call below also shows that its size was accepted.
    const auto size_of = [](const GraphicsAnswers& answers, TerminalSize terminal) {
        std::string doubt;
        const CellSize size = cell_size(answers, terminal, doubt);
        EXPECT_EQ(doubt, "") << "every size here can be true";
        return std::pair(size.width, size.height);
    };
    EXPECT_EQ(size_of(none, {80, 24, 484, 316}), std::pair(6, 13)) << "xterm: pixels with border";
    EXPECT_EQ(size_of(cell, {80, 24, 0, 0}), std::pair(8, 17));
    EXPECT_EQ(size_of(area, {80, 23, 0, 0}), std::pair(8, 17));
    EXPECT_EQ(size_of(none, {80, 24, 0, 0}), std::pair(0, 0));
    // With no columns or rows the cell reply alone is not enough, and the size stays unknown.
    EXPECT_EQ(size_of(cell, {0, 0, 0, 0}), std::pair(0, 0));
    EXPECT_EQ(size_of(cell, {2048, 963, 0, 0}), std::pair(8, 17)) << "16384x16371: a screen";
}

// A size larger than any screen is never taken: the next one told is, or none, and the doubt
// names the size refused.
TEST(GraphicsProbe, SizesLargerThanAnyScreenAreRefused) {
    const auto answers = [](std::vector<TerminalEvent> events) {
        GraphicsAnswers a;
        for (const TerminalEvent& e : events) {
            a.take(e);
        }
        return a;
    };
    // Height first again. tall_cell is believable on its own, 200 wide and 400 high, and becomes
    // too large by the number of cells: 250 * 200 = 50000 pixels across. good_area gives 408 / 24
    // = 17 and 640 / 80 = 8.
    const TerminalEvent huge_cell{TerminalEventKind::cell_size_reply, 0, 16777215, 16777215};
    const TerminalEvent tall_cell{TerminalEventKind::cell_size_reply, 0, 400, 200};
    const TerminalEvent good_cell{TerminalEventKind::cell_size_reply, 0, 17, 8};
    const TerminalEvent huge_area{TerminalEventKind::text_area_size_reply, 0, 99999, 99999};
    const TerminalEvent good_area{TerminalEventKind::text_area_size_reply, 0, 408, 640};
    struct Case {
        GraphicsAnswers answers;
        TerminalSize terminal;
        std::pair<int, int> cell;
        std::string doubt;
    };
    // The doubt is reported when no source is left to use. In the last two rows a refused size is
    // followed by a usable one, so the cell is 8x17 and the doubt stays empty. The messages give
    // width before height, the reverse of the replies' order.
    const Case cases[] = {
        {answers({huge_cell}),
         {80, 24, 0, 0},
         {0, 0},
         "the terminal's 80x24 cells of 16777215x16777215 pixels are larger than any screen"},
        {answers({tall_cell}),
         {250, 60, 0, 0},
         {0, 0},
         "the terminal's 250x60 cells of 200x400 pixels are larger than any screen"},
        {answers({}),
         {80, 24, 65535, 65535},
         {0, 0},
         "the terminal's size of 65535x65535 pixels is larger than any screen"},
        {answers({huge_area}),
         {80, 24, 0, 0},
         {0, 0},
         "the terminal's text area of 99999x99999 pixels is larger than any screen"},
        {answers({good_cell}), {80, 24, 65535, 65535}, {8, 17}, ""}, // the next size told
        {answers({huge_cell, good_area}), {80, 24, 0, 0}, {8, 17}, ""},
    };
    // The doubt is compared even where it must be empty, which catches a refusal reported although
    // a later size was taken.
    for (const Case& c : cases) {
        std::string doubt;
        const CellSize cell = cell_size(c.answers, c.terminal, doubt);
        EXPECT_EQ(std::pair(cell.width, cell.height), c.cell) << c.doubt;
        EXPECT_EQ(doubt, c.doubt);
    }
}

// The kernel's window size, as the largest a pseudo-terminal can be told: held to the cells a
// screen can have, each cell as large as the pixels say.
TEST(TerminalSize, TheKernelsSizeIsHeldToAScreens) {
    const testing::PseudoTerminal pty(O_CLOEXEC);
    ASSERT_GE(pty.slave, 0);
    // Sets the size on the master side and reads it back through the same descriptor. A winsize
    // lists rows, columns, pixel width, pixel height, so {24, 80, 640, 408} is 80 columns by 24
    // rows. Its fields are 16 bits wide, hence 65535 as the most that can be told.
    const auto size_told = [&](winsize told) {
        EXPECT_EQ(ioctl(pty.master, TIOCSWINSZ, &told), 0);
        return read_terminal_size(pty.master);
    };
    const std::optional<TerminalSize> most = size_told({65535, 65535, 65535, 65535});
    ASSERT_TRUE(most);
    EXPECT_EQ(most->columns, kMostColumns);
    EXPECT_EQ(most->rows, kMostRows);
    // The pixels shrink in the same proportion as the columns, so that the cell keeps its width:
    // 65535 pixels over 65535 columns is one pixel a column, and it must still be one after the
    // columns are cut.
    EXPECT_EQ(most->pixels_wide, 65535 * kMostColumns / 65535);
    const std::optional<TerminalSize> usual = size_told({24, 80, 640, 408});
    ASSERT_TRUE(usual);
    EXPECT_EQ(std::tuple(usual->columns, usual->rows, usual->pixels_wide, usual->pixels_high),
              std::tuple(80, 24, 640, 408));
    // A size of zeros gives an empty optional, so callers can tell an unknown size from a small
    // one.
    EXPECT_FALSE(size_told({0, 0, 0, 0})) << "no size told";
}

TEST(ImageLayout, WholeScalesCentredElseShrunkSymmetric) {
    // kitty at 8x17 cells, 110x35: 880x595 pixels, 320x200 fits twice: 640x400.
    ImageLayout kitty = fit_image(110, 35, 8, 17, 320, 200, 0, false);
    // The scale is the smaller of the two whole quotients: 880 / 320 = 2 and 595 / 200 = 2.
    EXPECT_EQ(kitty.scale, 2);
    EXPECT_EQ(kitty.width, 640);
    EXPECT_EQ(kitty.height, 400);
    // Position is a cell plus an offset in pixels inside it, and together they must give the exact
    // centre. Across, 120 pixels is column 15 with offset 0; down, 97 pixels is row 5 with offset
    // 12.
    EXPECT_EQ(kitty.column * 8 + kitty.x_offset, (880 - 640) / 2);
    EXPECT_EQ(kitty.row * 17 + kitty.y_offset, (595 - 400) / 2);
    EXPECT_LT(kitty.x_offset, 8);
    // sixel at 6x13 cells, the last row kept free: 120x40 gives 720x507.
    const ImageLayout sixel = fit_image(120, 40, 6, 13, 320, 200, 1, true);
    // With one row kept free the room is 39 * 13 = 507 pixels high, so 400 still fits. The image
    // must start on a cell corner here, hence both offsets are 0 and the centre is met to the
    // nearest cell.
    EXPECT_EQ(sixel.scale, 2);
    EXPECT_EQ(sixel.x_offset, 0);
    EXPECT_EQ(sixel.y_offset, 0);
    EXPECT_EQ(sixel.column, 7); // (720 - 640) / 2 = 40 pixels: nearest whole cell
    // The image must end above the kept row, even after its row was rounded to a whole cell.
    EXPECT_LE(sixel.row * 13 + sixel.height, 39 * 13);
    // 800x600 in 80x24 cells of 6x13 (480x299 with a row kept): shrunk, shape kept.
    const ImageLayout small = fit_image(80, 24, 6, 13, 800, 600, 1, true);
    // Scale 0 marks an image that is shrunk through spans instead of enlarged by a whole factor.
    // The height fills 23 * 13 = 299 pixels, and the width follows from the picture's shape: 299 *
    // 800 / 600 = 398 after rounding down.
    EXPECT_EQ(small.scale, 0);
    EXPECT_EQ(small.height, 299);
    EXPECT_EQ(small.width, 398);
    // One span for each image column, telling which part of the picture's 800 columns it covers.
    ASSERT_EQ(small.x_spans.size(), 398u);
    for (std::size_t i = 0; i < small.x_spans.size(); ++i) {
        // Span i must mirror the span as far from the other end: where one starts, counted from
        // the left, the other ends, counted from the right. A symmetric picture therefore stays
        // symmetric when shrunk.
        EXPECT_EQ(small.x_spans[i].first, 800 - small.x_spans[small.x_spans.size() - 1 - i].last);
    }
    EXPECT_EQ(fit_image(0, 0, 8, 16, 320, 200, 0, false).width, 0) << "no room";
}

// However large the terminal says it is, the image is no larger than kMostImagePixels and lies
// within a screen's pixels; the sizes are worked out without overflow.
TEST(ImageLayout, TheImageIsHeldToAScreen) {
    // The name is printed on failure, the next six numbers go to fit_image, and scale is the
    // result expected with and without a kept row.
    struct Case {
        const char* name;
        int columns, rows, cell_width, cell_height, picture_width, picture_height;
        int scale;
    };
    // The area limit decides here, not the room. For 320x200 on the 8K screen the height would
    // allow 4320 / 200 = 21, but scale 16 gives 5120x3200, about 16.4 million pixels, and 17 would
    // give about 18.5 million. For 800x600 scale 5 gives 12 million and 6 would give 17.28
    // million.
    const Case cases[] = {
        {"8K kitty, 1097x270 cells of 7x16", 1097, 270, 7, 16, 320, 200, 16},
        {"8K kitty, 640x480", 1097, 270, 7, 16, 640, 480, 7},
        {"8K kitty, 800x600", 1097, 270, 7, 16, 800, 600, 5},
        {"cells of the most pixels", 250, 60, 16777215, 16777215, 320, 200, 16},
        {"the most cells", 65535, 65535, 65535, 65535, 800, 600, 5},
        {"a 1x1 picture", 2048, 1024, 8, 16, 1, 1, 4096}, // 4096x4096, in room for 16384x16384
    };
    for (const Case& c : cases) {
        // Both ways of placing are tried: pixel offsets with no row kept, and whole cells with the
        // last row kept.
        for (const bool sixel : {false, true}) {
            const ImageLayout layout =
                fit_image(c.columns, c.rows, c.cell_width, c.cell_height, c.picture_width,
                          c.picture_height, sixel ? 1 : 0, sixel);
            EXPECT_EQ(layout.scale, c.scale) << c.name;
            // Widened to 64 bits before multiplying, so that the check itself cannot overflow:
            // cells of 16777215 pixels pass the range of an int after 128 of them.
            EXPECT_LE(std::int64_t{layout.width} * layout.height, kMostImagePixels) << c.name;
            EXPECT_GE(layout.column, 0) << c.name;
            EXPECT_GE(layout.row, 0) << c.name;
            EXPECT_LE(std::int64_t{layout.column} * c.cell_width + layout.x_offset + layout.width,
                      kMostScreenPixels)
                << c.name;
            EXPECT_LE(std::int64_t{layout.row} * c.cell_height + layout.y_offset + layout.height,
                      kMostScreenPixels)
                << c.name;
        }
    }
}

// Compares the whole enlarged image with the source pixel that each of its pixels must come from.
TEST(ImageLayout, EnlargedImageRepeatsEachPixelAsASquare) {
    // Pixels are 15-bit, five bits a channel with red highest. 0x4210 has 16 in each channel,
    // which widens to 16 << 3 | 16 >> 2 = 132, the 0x84 expected below; a full 31 widens to 255.
    const std::vector<std::uint16_t> picture = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0, 0x4210};
    const ImageLayout layout = fit_image(10, 10, 3, 3, 3, 2, 0, false); // 30x30: scale 10
    ASSERT_EQ(layout.scale, 10);
    std::vector<std::uint32_t> image;
    make_image(layout, {3, 2, 3, picture.data()}, image);
    // The image holds the picture alone, 30x20, not the 30x30 of room around it.
    ASSERT_EQ(image.size(), 30u * 20u);
    const std::uint32_t expected[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x848484};
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) {
            // Dividing by the scale finds the source pixel: x = 29, y = 19 gives 1 * 3 + 2 = 5,
            // the last one, 0x848484.
            ASSERT_EQ(image[static_cast<std::size_t>(y) * 30 + x], expected[(y / 10) * 3 + x / 10])
                << x << "," << y;
        }
    }
}

// Covers the empty input, each remainder of a length divided by three (one byte left gives "==",
// two give "="), and bytes above 127, which must not be sign-extended. 0xFF 0xFE 0xFD splits into
// 63, 63, 59, 61, hence "//79".
TEST(KittyEncoder, Base64) {
    const std::map<std::string, std::string> table = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& [bytes, text] : table) {
        // append_base64 adds to what is there, so each case starts with an empty string.
        std::string out;
        append_base64(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out);
        EXPECT_EQ(out, text);
    }
}

// The commands of a stream (ESC _ G keys ; payload ESC \), as a terminal reads them.
struct KittyCommand {
    // The values stay text, as sent; the tests compare them with strings such as "24".
    std::map<std::string, std::string> keys;
    // Still in base64, and just this command's share where an image is sent in chunks.
    std::string payload;
};

// Splits the output into the graphics commands and the rest. Whatever stands outside a command
// goes to other byte by byte, so a test can check that nothing else was sent, or ignore the cursor
// and clear codes.
std::vector<KittyCommand> kitty_commands(const std::string& bytes, std::string& other) {
    std::vector<KittyCommand> commands;
    for (std::size_t i = 0; i < bytes.size();) {
        // compare stops at the end of the text, so with fewer than three bytes left it reports a
        // difference instead of reading past the end.
        if (bytes.compare(i, 3, "\x1b_G") != 0) {
            other += bytes[i++];
            continue;
        }
        const std::size_t end = bytes.find("\x1b\\", i);
        // The body lies between the three bytes ESC _ G and the closing ESC \, so its length is
        // end - i - 3.
        const std::string body = bytes.substr(i + 3, end - i - 3);
        const std::size_t semicolon = body.find(';');
        KittyCommand command;
        command.payload = body.substr(semicolon + 1);
        std::string keys = body.substr(0, semicolon);
        for (std::size_t at = 0; at < keys.size();) {
            std::size_t comma = keys.find(',', at);
            // The last pair has no comma after it. Ending it at keys.size() puts at one past the
            // size, which ends the loop.
            comma = comma == std::string::npos ? keys.size() : comma;
            const std::string pair = keys.substr(at, comma - at);
            // Cut at the '=': "m=1" is stored as key m with value 1.
            command.keys[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
            at = comma + 1;
        }
        commands.push_back(command);
        i = end + 2;
    }
    return commands;
}

// The stream is checked from the outside in: the keys of the first command, the rules for the
// chunks, then the joined payload unpacked and compared with the pixels that went in.
TEST(KittyEncoder, SendsThePixelsCompressedInChunksAndShowsThemAtTheCursor) {
    // A fixed seed, so that a failure comes back with the same bytes.
    std::mt19937 random(3);
    for (const auto& [width, height] : {std::pair{1, 1}, {7, 5}, {640, 400}}) {
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
        for (std::uint8_t& byte : rgb) {
            // About two bytes in three are zero, which gives the compressor something to do, while
            // the random third keeps the 640x400 image's 768000 bytes far too large for one chunk.
            // The small sizes cover the single command.
            byte = static_cast<std::uint8_t>(random() % 3 == 0 ? random() : 0);
        }
        std::string out;
        encode_kitty_image(rgb, width, height, 3, 5, out);
        std::string other;
        const std::vector<KittyCommand> commands = kitty_commands(out, other);
        EXPECT_EQ(other, "") << "nothing but the protocol's commands";
        ASSERT_FALSE(commands.empty());
        const auto& first = commands.front().keys;
        // a=T sends and shows in one step, f=24 means three bytes a pixel, and o=z means zlib
        // data. X and Y must be the 3 and 5 passed above, the offset inside the cell.
        EXPECT_EQ(first.at("a"), "T");
        EXPECT_EQ(first.at("f"), "24");
        EXPECT_EQ(first.at("s"), std::to_string(width));
        EXPECT_EQ(first.at("v"), std::to_string(height));
        EXPECT_EQ(first.at("i"), "1");
        EXPECT_EQ(first.at("p"), "1");
        EXPECT_EQ(first.at("q"), "2") << "no answers";
        EXPECT_EQ(first.at("C"), "1") << "the cursor stays";
        EXPECT_EQ(first.at("X"), "3");
        EXPECT_EQ(first.at("Y"), "5");
        EXPECT_EQ(first.at("o"), "z");
        std::string payload;
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const bool last = i + 1 == commands.size();
            // m=1 says that more chunks follow and m=0 ends the image; a single command must
            // therefore carry 0.
            EXPECT_EQ(commands[i].keys.at("m"), last ? "0" : "1");
            EXPECT_LE(commands[i].payload.size(), 4096u);
            if (!last) {
                // Four base64 characters hold three whole bytes, so chunks cut at a multiple of
                // four can be joined and decoded as one text, with padding at the very end.
                // from_base64 stops at the first '=', so padding in the middle would cut the data
                // short.
                EXPECT_EQ(commands[i].payload.size() % 4, 0u);
            }
            if (i > 0) {
                EXPECT_EQ(commands[i].keys.size(), 1u) << "later chunks carry m alone";
            }
            payload += commands[i].payload;
        }
        const std::vector<std::uint8_t> packed = testing::from_base64(payload);
        std::vector<std::uint8_t> unpacked(rgb.size());
        // Going in, size is the room in unpacked; coming out, it is the number of bytes written.
        // Data longer than the image makes uncompress fail, and data shorter than it shows in the
        // comparison of size below.
        uLongf size = static_cast<uLongf>(unpacked.size());
        ASSERT_EQ(
            uncompress(unpacked.data(), &size, packed.data(), static_cast<uLong>(packed.size())),
            Z_OK);
        EXPECT_EQ(size, rgb.size());
        EXPECT_EQ(unpacked, rgb) << width << "x" << height;
    }
}

// A sixel image as a terminal paints it: each pixel the colour (in percent) of the register
// that painted it last; {-1,-1,-1} where none did.
struct SixelPicture {
    int width = 0;
    int height = 0;
    // Counts the registers that were given a colour, each number once even if it is defined again.
    int registers_used = 0;
    // Row by row with no gap between rows: pixel x, y is at y * width + x.
    std::vector<std::array<int, 3>> pixels;
};

// Reads exactly one image, from its introducer to the closing ESC \, so output with cursor moves
// or several images must be cut up first. The checks are EXPECT because ASSERT needs a function
// that returns void.
SixelPicture decode_sixel(const std::string& bytes) {
    SixelPicture picture;
    // The 1 in the second parameter tells the terminal to leave unpainted pixels as they were. The
    // quote opens the raster attributes: the pixel's shape, 1 to 1, then the width and height.
    EXPECT_EQ(bytes.compare(0, 9, "\x1bP0;1;0q\""), 0);
    EXPECT_EQ(bytes.compare(bytes.size() - 2, 2, "\x1b\\"), 0);
    std::size_t i = 9;
    // Reads decimal digits and leaves i on the first character that is not one. It shares i with
    // the code around it, which must step over the separators itself; with no digit it gives 0.
    const auto number = [&] {
        int n = 0;
        while (i < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[i])) != 0) {
            n = n * 10 + (bytes[i++] - '0');
        }
        return n;
    };
    EXPECT_EQ(number(), 1);
    ++i;
    EXPECT_EQ(number(), 1);
    ++i;
    picture.width = number();
    ++i;
    picture.height = number();
    // A percentage lies between 0 and 100, so -1 marks a pixel nobody painted and cannot equal a
    // colour the tests expect.
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, {-1, -1, -1});
    std::map<int, std::array<int, 3>> registers;
    int current = 0;
    int x = 0;
    // Counts strips of six rows: each data character paints one column of such a strip.
    int band = 0;
    while (i < bytes.size() - 2) {
        const char c = bytes[i];
        if (c == '#') {
            ++i;
            current = number();
            // A number alone selects a register; with a semicolon after it, it defines the
            // register too. "#3;2;100;0;50" sets register 3 to 100, 0 and 50 percent, the 2 saying
            // that the values are red, green and blue.
            if (bytes[i] == ';') {
                ++i;
                EXPECT_EQ(number(), 2);
                std::array<int, 3> rgb{};
                for (int& channel : rgb) {
                    ++i;
                    channel = number();
                }
                registers[current] = rgb;
            }
        } else if (c == '$') {
            // '$' goes back to the left edge of the same strip, so that another colour can be
            // painted into it.
            x = 0;
            ++i;
        } else if (c == '-') {
            x = 0;
            ++band;
            ++i;
        } else {
            // '!' gives a repeat count for the character after it: "!5~" paints five columns with
            // six rows each.
            int count = 1;
            if (c == '!') {
                ++i;
                count = number();
            }
            // Data characters start at '?' for no rows. '~' is 63 above it, all six rows, and 'A'
            // is 2 above it, the second row alone. The lowest bit is the top row.
            const int bits = bytes[i++] - '?';
            EXPECT_GE(bits, 0);
            EXPECT_LT(bits, 64);
            for (int k = 0; k < count; ++k, ++x) {
                for (int row = 0; row < 6; ++row) {
                    const int y = band * 6 + row;
                    // A clear bit leaves the pixel as another colour painted it, yet x still moves
                    // on.
                    if ((bits >> row & 1) != 0) {
                        EXPECT_LT(y, picture.height) << "a pixel painted below the image";
                        EXPECT_LT(x, picture.width);
                        // EXPECT does not stop the function, so this test keeps a pixel outside
                        // the image from being written past the vector.
                        if (y < picture.height && x < picture.width) {
                            // at throws for a register that was not defined before it is used,
                            // which fails the test.
                            picture.pixels[static_cast<std::size_t>(y) * picture.width + x] =
                                registers.at(current);
                        }
                    }
                }
            }
        }
    }
    picture.registers_used = static_cast<int>(registers.size());
    return picture;
}

// A sixel register holds percentages, so colours are compared in percent, by the same
// sixel_percent for each channel. The red channel is not masked, so rgb must have nothing above
// its 24 bits.
std::array<int, 3> percent_of(std::uint32_t rgb) {
    return {sixel_percent(static_cast<int>(rgb >> 16)),
            sixel_percent(static_cast<int>(rgb >> 8 & 255)),
            sixel_percent(static_cast<int>(rgb & 255))};
}

// Makes a 0xRRGGBB colour from five-bit channels, 0 to 31, by repeating the top bits at the
// bottom: 0 gives 0, 16 gives 132 and 31 gives 255, so the full range is reached.
std::uint32_t widened(int r, int g, int b) {
    const auto w = [](int c) { return static_cast<std::uint32_t>(c << 3 | c >> 2); };
    return w(r) << 16 | w(g) << 8 | w(b);
}

// Noise (a colour for each pixel, as the automaton's pictures mostly are) and blocks of one
// colour (runs, pixels of one colour above each other), each pixel read back in its colour.
TEST(SixelEncoder, PaintsEveryPixelInItsColour) {
    std::mt19937 random(11);
    for (const bool blocks : {false, true}) {
        // Heights of 1, 7, 8, 13 and 26 leave the last strip of six rows partly filled, while 6
        // fills it exactly. The most colours, 1000, stay below the 1024 registers allowed, so no
        // colour may be rounded.
        for (const auto& [width, height, colours] : {std::tuple{1, 1, 1},
                                                     {5, 8, 3},
                                                     {13, 6, 40},
                                                     {64, 13, 200},
                                                     {320, 26, 1000},
                                                     {100, 7, 1}}) {
            std::vector<std::uint32_t> palette;
            for (int c = 0; c < colours; ++c) {
                palette.push_back(widened(static_cast<int>(random() % 32),
                                          static_cast<int>(random() % 32),
                                          static_cast<int>(random() % 32)));
            }
            // Three spare pixels end each row and are filled from the palette too. An encoder that
            // took the width for the stride would read them as part of the picture.
            const int stride = width + 3;
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(stride) * height);
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                const std::size_t x = i % static_cast<std::size_t>(stride);
                const std::size_t y = i / static_cast<std::size_t>(stride);
                // The blocks are 7 wide and 4 high, so rows 4 to 7 cross the edge between two
                // strips of six and runs end inside the image.
                pixels[i] =
                    palette[blocks ? (x / 7 + y / 4) % palette.size() : random() % palette.size()];
            }
            std::string out;
            encode_sixel_image(pixels.data(), width, height, stride, 1024, out);
            const SixelPicture picture = decode_sixel(out);
            ASSERT_EQ(picture.width, width);
            ASSERT_EQ(picture.height, height);
            // Not an equality: the random palette may hold a colour twice, and a small picture
            // need not use all of its colours.
            EXPECT_LE(picture.registers_used, colours);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    ASSERT_EQ(picture.pixels[static_cast<std::size_t>(y) * width + x],
                              percent_of(pixels[static_cast<std::size_t>(y) * stride + x]))
                        << x << "," << y << " of " << width << "x" << height
                        << (blocks ? " in blocks" : " in noise");
                }
            }
        }
    }
}

// Where the brightness shows two levels as the same percentage, their colours take one register.
TEST(SixelEncoder, ColoursShownAlikeShareARegister) {
    // Looks for two neighbouring levels that the percentages cannot tell apart. The loop stops at
    // the first such pair, with low as the smaller of the two.
    const ChannelLevels levels = brightness_levels(4);
    int low = -1;
    for (int v = 1; v < 32 && low < 0; ++v) {
        if (sixel_percent(levels[static_cast<std::size_t>(v)]) ==
            sixel_percent(levels[static_cast<std::size_t>(v - 1)])) {
            low = v - 1;
        }
    }
    ASSERT_GE(low, 0) << "no two levels alike at this brightness";
    // The pixels are the exact colours, before the levels. The two reds differ there by one step
    // but are shown alike, so with the blue pixel two registers must do for five pixels.
    const std::vector<std::uint32_t> pixels = {widened(low, 3, 0), widened(low + 1, 3, 0),
                                               widened(low + 1, 3, 0), widened(low, 3, 0),
                                               widened(0, 0, 31)};
    std::string out;
    encode_sixel_image(pixels.data(), 5, 1, 5, 1024, levels, out);
    const SixelPicture picture = decode_sixel(out);
    EXPECT_EQ(picture.registers_used, 2);
    for (std::size_t x = 0; x < pixels.size(); ++x) {
        // Sharing a register must not change what is seen: each pixel still shows its own colour
        // at the levels.
        EXPECT_EQ(picture.pixels[x], percent_of(rgb_at_levels(levels, pixels[x]))) << x;
    }
}

TEST(SixelEncoder, MoreColoursThanRegistersAreRoundedToFewerBits) {
    // 32 reds and 32 greens, 16 registers: one bit dropped gives 32 colours, two give 16.
    std::vector<std::uint32_t> pixels;
    // Reds land on even positions and greens on odd ones, which the hue check at the end relies
    // on.
    for (int c = 0; c < 32; ++c) {
        pixels.push_back(widened(c, 0, 0));
        pixels.push_back(widened(0, c, 0));
    }
    std::string out;
    encode_sixel_image(pixels.data(), 64, 1, 64, 16, out);
    const SixelPicture picture = decode_sixel(out);
    EXPECT_LE(picture.registers_used, 16);
    for (int x = 0; x < 64; ++x) {
        // The pixels may no longer be exact. Dropping two of five bits moves a channel by at most
        // 3 steps, and 3 * 100 / 31 is 9.7, hence the limit of 10 percent.
        const std::array<int, 3> shown = picture.pixels[static_cast<std::size_t>(x)];
        const std::array<int, 3> exact = percent_of(pixels[static_cast<std::size_t>(x)]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(std::abs(shown[k] - exact[k]), 10) << "pixel " << x; // within 3 of 31 steps
        }
        EXPECT_EQ(shown[2], 0);
        // Even pixels are reds, so their green must stay 0; odd ones are greens, so their red
        // must.
        EXPECT_EQ(shown[x % 2 == 0 ? 1 : 0], 0) << "each keeps its hue";
    }
}

TEST(ImagePresenter, SendsOnlyWhenTheScreenChangedAndSixelOnlyTheBandsThatDid) {
    const int width = 32;
    const int height = 20;
    // Shared by both passes of the loop, which is why the changed pixel is put back at the end.
    std::vector<std::uint16_t> screen(static_cast<std::size_t>(width) * height, 0x1234);
    for (const Graphics graphics : {Graphics::kitty, Graphics::sixel}) {
        ImagePresenter presenter(graphics, 256);
        // The room is 80 by 5 * 8 = 40 pixels, since one row is kept, so 32x20 fits exactly twice.
        const ImageLayout layout = fit_image(10, 6, 8, 8, width, height, 1, true); // scale 2
        ASSERT_EQ(layout.scale, 2);
        std::string out;
        const auto now = ImagePresenter::Clock::now();
        const FrameView view{width, height, width, screen.data()};
        if (graphics == Graphics::kitty) {
            // Kitty's first call writes a question about reading from a file instead of the image,
            // and returns false. The answer must be taken before the image goes out; sixel has no
            // such step.
            EXPECT_FALSE(presenter.present(layout, 8, view, now, out)) << "a question first";
            EXPECT_NE(out.find("a=q,t=f"), std::string::npos);
            presenter.take_answer(false); // no file: the stream
            out.clear();
        }
        EXPECT_TRUE(presenter.present(layout, 8, view, now, out));
        // The eight bytes are the reset of the attributes and the clearing of the screen.
        EXPECT_EQ(out.compare(0, 8, "\x1b[0m\x1b[2J"), 0) << "the first clears the screen";
        out.clear();
        presenter.present(layout, 8, view, now, out);
        EXPECT_EQ(out, "") << "nothing changed";
        screen[static_cast<std::size_t>(width) * 10 + 3] = 0x7FFF; // image rows 20 and 21
        out.clear();
        presenter.present(layout, 8, view, now, out);
        if (graphics == Graphics::kitty) {
            EXPECT_NE(out.find("a=T"), std::string::npos);
        } else {
            // Bands of 8 image rows: rows 20 and 21 are in the third.
            EXPECT_EQ(out.find("\x1b[" + std::to_string(layout.row + 3) + ";" +
                               std::to_string(layout.column + 1) + "H\x1bP"),
                      0u);
            EXPECT_EQ(out.find("\x1bP", out.find("\x1bP") + 1), std::string::npos)
                << "one band only";
        }
        out.clear();
        presenter.remove(out);
        // A kitty image is an object of its own that has to be deleted by command; for sixel
        // nothing is to be sent.
        EXPECT_EQ(out, graphics == Graphics::kitty ? std::string(kitty_delete_image()) : "");
        // Back to the even colour, so that the sixel pass starts from the same screen and its
        // change is a change again.
        screen[static_cast<std::size_t>(width) * 10 + 3] = 0x1234;
    }
}

// True if stat succeeds; a failure of any kind counts as no file.
bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

TEST(ImageFile, PrivateUnpredictableAndRemovedOnEveryWayOut) {
    std::string first_path;
    {
        ImageFile first;
        ImageFile second;
        ASSERT_TRUE(first.make(100));
        ASSERT_TRUE(second.make(4));
        first_path = first.path();
        EXPECT_NE(first.path(), second.path());
        for (const ImageFile* file : {&first, &second}) {
            // lstat does not follow a link, so this proves that the path itself is a regular file,
            // readable and writable by its owner alone.
            struct stat info {};
            ASSERT_EQ(lstat(file->path().c_str(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(info.st_mode & 0777, 0600u) << file->path();
            EXPECT_EQ(info.st_uid, geteuid());
        }
        ASSERT_TRUE(first.make(1 << 20)); // sized anew: the same file
        EXPECT_EQ(first.path(), first_path);
        // Writes the last byte of the new size, which works only if the memory behind data() grew
        // with the file.
        first.data()[(1 << 20) - 1] = 7;
        struct stat info {};
        ASSERT_EQ(stat(first_path.c_str(), &info), 0);
        EXPECT_EQ(info.st_size, 1 << 20);

        // Removes the files of both objects while the objects live on, so their paths can still be
        // asked for. The end of the block then destroys owners whose files are already gone.
        remove_image_files_now(); // as a signal that ends the program does
        EXPECT_FALSE(exists(first.path()));
        EXPECT_FALSE(exists(second.path()));
        ImageFile third; // the slots are still taken until their owners let them go
        EXPECT_TRUE(third.make(4));
    }
    ImageFile again;
    ASSERT_TRUE(again.make(4));
    // A copy, taken before remove, since the path is needed afterwards to look for the file.
    const std::string path = again.path();
    EXPECT_NE(path, first_path);
    again.remove();
    EXPECT_FALSE(exists(path));
    EXPECT_FALSE(again.made());
}

// Decodes the file's path from a command's payload. It takes the first ';' it meets, and cursor
// moves contain one too, so callers cut the output from ESC _ G on.
std::string path_in(const std::string& command) {
    const std::size_t payload = command.find(';');
    const std::size_t end = command.find("\x1b\\", payload);
    const std::vector<std::uint8_t> bytes =
        testing::from_base64(command.substr(payload + 1, end - payload - 1));
    return {bytes.begin(), bytes.end()};
}

// Where the terminal says it can read a file: each frame's pixels in it, exactly the widened
// values, and the next frame only once the terminal has answered for the one before (meanwhile
// the newest screen waits); without an answer, the stream.
TEST(ImagePresenter, KittyReadsThePixelsFromAFileWhenItSaysItCan) {
    const int width = 6;
    const int height = 4;
    std::vector<std::uint16_t> screen(static_cast<std::size_t>(width) * height);
    std::mt19937 random(5);
    for (std::uint16_t& v : screen) {
        // Keeps 15 bits, five for each channel.
        v = static_cast<std::uint16_t>(random() & 0x7FFF);
    }
    const FrameView view{width, height, width, screen.data()};
    const ImageLayout layout = fit_image(10, 6, 8, 8, width, height, 0, false); // 80x48 pixels
    ASSERT_EQ(layout.scale, 12);
    // Captures the screen by reference, so each call gives the bytes for the screen as it is then.
    // Dividing by the scale repeats each pixel as a square, and the fourth byte, 0xFF, is the
    // opaque alpha that f=32 asks for.
    const auto expected_bytes = [&] {
        std::vector<std::uint8_t> bytes;
        for (int y = 0; y < layout.height; ++y) {
            for (int x = 0; x < layout.width; ++x) {
                const Rgb888 c = widen_colour(
                    screen[static_cast<std::size_t>(y / layout.scale) * width + x / layout.scale]);
                bytes.insert(bytes.end(), {c.red, c.green, c.blue, 0xFF});
            }
        }
        return bytes;
    };
    ImagePresenter presenter(Graphics::kitty, 256);
    // Not const: it is moved on later to reach the deadline without waiting for it.
    auto now = ImagePresenter::Clock::now();
    std::string out;
    ASSERT_FALSE(presenter.present(layout, 8, view, now, out));
    const std::string path = path_in(out.substr(out.find("\x1b_G")));
    EXPECT_TRUE(exists(path)) << "the question names a file that is there: " << path;
    presenter.take_answer(true);
    out.clear();
    ASSERT_TRUE(presenter.present(layout, 8, view, now, out));
    EXPECT_TRUE(presenter.through_file());
    std::string other;
    const std::vector<KittyCommand> commands = kitty_commands(out, other);
    // The pixels travel in the file, so a single command with the path is enough, however large
    // the image.
    ASSERT_EQ(commands.size(), 1u) << "the image from the file";
    const auto& keys = commands[0].keys;
    EXPECT_EQ(keys.at("a"), "T");
    EXPECT_EQ(keys.at("t"), "f");
    EXPECT_EQ(keys.at("f"), "32");
    EXPECT_EQ(keys.at("s"), std::to_string(layout.width));
    EXPECT_EQ(keys.at("v"), std::to_string(layout.height));
    EXPECT_EQ(keys.count("q"), 0u) << "the terminal answers";
    // path_in expects a whole command, so the payload is wrapped as one again. It must name the
    // file from the question: one file serves all the frames here.
    EXPECT_EQ(path_in("\x1b_G;" + commands[0].payload + "\x1b\\"), path);
    EXPECT_EQ(testing::read_bytes(path), expected_bytes());

    screen[7] ^= 0x1234; // a new generation before the terminal answered: it waits
    out.clear();
    // The file may still be being read, so neither it nor the output may change before the answer.
    EXPECT_FALSE(presenter.present(layout, 8, view, now, out));
    EXPECT_EQ(out, "");
    presenter.take_answer(true);
    // The answer frees the file, and the call sends the screen as it is now, with the change that
    // had to wait.
    ASSERT_TRUE(presenter.present(layout, 8, view, now, out));
    EXPECT_NE(out.find("t=f"), std::string::npos);
    EXPECT_EQ(testing::read_bytes(path), expected_bytes());

    screen[9] ^= 0x0F0F; // no answer at all: the stream, from a fresh start
    // A deadline exists while a frame is unanswered. Setting the clock to exactly that moment must
    // already count as too late.
    ASSERT_TRUE(presenter.answer_due().has_value());
    now = *presenter.answer_due();
    out.clear();
    ASSERT_TRUE(presenter.present(layout, 8, view, now, out));
    EXPECT_FALSE(presenter.through_file());
    // Giving up on the file removes it, and the stream then starts with a cleared screen, as a
    // first image does.
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(out.compare(0, 8, "\x1b[0m\x1b[2J"), 0);
    EXPECT_NE(out.find("a=T,f=24"), std::string::npos);
}

// Two ways for the file to go: at once when the terminal refuses it, and with the presenter when
// no answer has come.
TEST(ImagePresenter, KittyFileRefusedGivesTheStreamAndNoFileStays) {
    const std::vector<std::uint16_t> screen(16, 0x1234);
    const FrameView view{4, 4, 4, screen.data()};
    const ImageLayout layout = fit_image(10, 6, 8, 8, 4, 4, 0, false);
    // The path is declared outside the blocks so that it can be looked up after the presenter is
    // destroyed.
    std::string path;
    {
        ImagePresenter presenter(Graphics::kitty, 256);
        std::string out;
        const auto now = ImagePresenter::Clock::now();
        ASSERT_FALSE(presenter.present(layout, 8, view, now, out));
        path = path_in(out.substr(out.find("\x1b_G")));
        presenter.take_answer(false); // a remote login: the file is not there for the terminal
        EXPECT_FALSE(exists(path));
        out.clear();
        ASSERT_TRUE(presenter.present(layout, 8, view, now, out));
        EXPECT_NE(out.find("a=T,f=24"), std::string::npos);
    }
    {
        ImagePresenter presenter(Graphics::kitty, 256);
        std::string out;
        ASSERT_FALSE(presenter.present(layout, 8, view, ImagePresenter::Clock::now(), out));
        path = path_in(out.substr(out.find("\x1b_G")));
        ASSERT_TRUE(exists(path));
    } // the program ends while the question is on its way
    EXPECT_FALSE(exists(path));
}

// At a brightness the image's pixels are its exact ones shown at the levels: kitty's bytes, in
// the stream or the file, at a whole scale and shrunk, and sixel's registers, which are chosen on
// the exact colours (red 30 and 31, 252 and 255 at brightness 3, would share a register keyed
// on five bits of the brightened colour).
TEST(ImagePresenter, AtABrightnessTheImageShowsItsExactPixelsAtTheLevels) {
    const int width = 16;
    const int height = 12;
    std::vector<std::uint16_t> screen(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < screen.size(); ++i) {
        // The factor is odd, so the 192 values are all different. Together with the two reds set
        // below they stay within the 256 registers, and sixel has no need to round.
        screen[i] = static_cast<std::uint16_t>(i * 2731 % 32768);
    }
    screen[0] = 30 << 10;
    screen[1] = 31 << 10;
    const FrameView view{width, height, width, screen.data()};
    const ChannelLevels levels = brightness_levels(3);
    const auto at_levels = [&](std::uint32_t rgb) { return rgb_at_levels(levels, rgb); };
    struct Case {
        const char* name;
        Graphics graphics;
        bool through_file;
        // For the 16x12 picture 3 gives 24x24 pixels and scale 1, 5 gives 40x40 and scale 2, and 1
        // gives 8x8, too small, so the image is shrunk.
        int columns; // of cells of 8x8 pixels, as many rows
    };
    for (const Case& c : {Case{"kitty stream", Graphics::kitty, false, 3},
                          Case{"kitty file", Graphics::kitty, true, 3},
                          Case{"kitty file, twice the size", Graphics::kitty, true, 5},
                          Case{"kitty file, shrunk", Graphics::kitty, true, 1},
                          Case{"sixel", Graphics::sixel, false, 3}}) {
        const bool sixel = c.graphics == Graphics::sixel;
        const ImageLayout layout =
            fit_image(c.columns, c.columns, 8, 8, width, height, sixel ? 1 : 0, sixel);
        // The image of the exact colours, as make_image makes it, at the levels.
        std::vector<std::uint32_t> expected;
        // Scaling comes first and the levels last, on the finished pixels. The presenter's shrunk
        // image must match this order.
        make_image(layout, view, expected);
        for (std::uint32_t& rgb : expected) {
            rgb = at_levels(rgb);
        }
        ImagePresenter presenter(c.graphics, 256, levels);
        const auto now = ImagePresenter::Clock::now();
        std::string out;
        if (c.graphics == Graphics::kitty) {
            ASSERT_FALSE(presenter.present(layout, 8, view, now, out)) << c.name;
            const std::string path = path_in(out.substr(out.find("\x1b_G")));
            // The same question is answered yes or no, which sends the one presenter down the
            // file's way or the stream's.
            presenter.take_answer(c.through_file);
            out.clear();
            ASSERT_TRUE(presenter.present(layout, 8, view, now, out)) << c.name;
            std::vector<std::uint32_t> got;
            if (c.through_file) {
                const std::vector<std::uint8_t> rgba = testing::read_bytes(path);
                // Four bytes a pixel in the file; the alpha is left out, so that both ways give
                // plain 0xRRGGBB values to compare.
                for (std::size_t at = 0; at + 3 < rgba.size(); at += 4) {
                    got.push_back(std::uint32_t{rgba[at]} << 16 | std::uint32_t{rgba[at + 1]} << 8 |
                                  rgba[at + 2]);
                }
            } else {
                std::string other;
                std::string payload;
                // The chunks are joined before decoding, since they are parts of one compressed
                // stream. What is outside the commands, such as the clearing of the screen, is set
                // aside in other.
                for (const KittyCommand& command : kitty_commands(out, other)) {
                    payload += command.payload;
                }
                const std::vector<std::uint8_t> packed = testing::from_base64(payload);
                std::vector<std::uint8_t> rgb(expected.size() * 3);
                uLongf size = static_cast<uLongf>(rgb.size());
                ASSERT_EQ(
                    uncompress(rgb.data(), &size, packed.data(), static_cast<uLong>(packed.size())),
                    Z_OK);
                for (std::size_t at = 0; at + 2 < rgb.size(); at += 3) {
                    got.push_back(std::uint32_t{rgb[at]} << 16 | std::uint32_t{rgb[at + 1]} << 8 |
                                  rgb[at + 2]);
                }
            }
            EXPECT_EQ(got, expected) << c.name;
            continue;
        }
        ASSERT_TRUE(presenter.present(layout, 8, view, now, out));
        // At scale 1 image rows are screen rows, which the arithmetic below depends on.
        ASSERT_EQ(layout.scale, 1);
        // One band of 8 rows a cell row: the bands' pictures one above the other.
        for (std::size_t band = 0, at = out.find("\x1bP"); at != std::string::npos;
             ++band, at = out.find("\x1bP", at + 1)) {
            // Cuts out one image with its closing ESC \, hence the + 2, as decode_sixel takes a
            // single image.
            const SixelPicture picture =
                decode_sixel(out.substr(at, out.find("\x1b\\", at) + 2 - at));
            ASSERT_EQ(picture.width, width);
            for (int y = 0; y < picture.height; ++y) {
                for (int x = 0; x < width; ++x) {
                    // Bands are a cell row high, 8 pixels. The 12 rows make one band of 8 and one
                    // of 4, so row 3 of band 1 is screen row 11, the last.
                    const int screen_y = static_cast<int>(band) * 8 + y;
                    ASSERT_EQ(picture.pixels[static_cast<std::size_t>(y) * width + x],
                              percent_of(expected[static_cast<std::size_t>(screen_y) * width + x]))
                        << "sixel at " << x << ", " << screen_y;
                }
            }
        }
    }
}

} // namespace
} // namespace ca32k
