// The terminal picture: where it goes, how it is scaled, and the bytes that draw it, read back
// through a small model of a terminal screen.
#include "platform/kit/rgb888.h"
#include "platform/terminal/frame_encoder.h"
#include "platform/terminal/frame_layout.h"
#include "platform/terminal/palette_256.h"
#include "platform/terminal/perceptual_colour.h"
#include "platform/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace ca32k {
namespace {

// Five bits a channel, red on top: full red is 0x7C00. The arguments must lie in 0 to 31, as
// nothing masks them.
std::uint16_t colour_value(int r, int g, int b) {
    return static_cast<std::uint16_t>(r << 10 | g << 5 | b);
}

// A picture mirrored about both centre lines, as the automaton's always is after a sweep.
std::vector<std::uint16_t> symmetric_picture(int width, int height, unsigned seed) {
    // A fixed seed gives the same picture on every run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(width) * height);
    // Rounding up takes in the middle row and column of odd sizes: width 5 draws x = 0, 1, 2, and
    // 2 is its own mirror image.
    for (int y = 0; y < (height + 1) / 2; ++y) {
        for (int x = 0; x < (width + 1) / 2; ++x) {
            const auto v = static_cast<std::uint16_t>(random() & 0x7FFF);
            for (const auto& [px, py] :
                 {std::pair{x, y}, std::pair{width - 1 - x, y}, std::pair{x, height - 1 - y},
                  std::pair{width - 1 - x, height - 1 - y}}) {
                pixels[static_cast<std::size_t>(py) * width + px] = v;
            }
        }
    }
    return pixels;
}

// Sizes in cells and source pixels, then the expected layout. left and top count cells,
// pixels_high counts pixel rows, two to a cell. When too_small is set the last four are not
// compared.
struct FitCase {
    int columns, rows, width, height;
    bool too_small;
    int pixels_wide, pixels_high, left, top;
};

TEST(FrameLayout, FitsWithAspectKeptCentredAndEvenMargins) {
    // The first row worked through: 50 rows hold 100 pixel rows, and 640x480 at that height is 133
    // wide. 132 leaves 28 columns, 14 on each side. In the fourth, 74 pixel rows fill 37 cells,
    // and half of the other 63 is rounded down to 31, so the top and bottom margins may differ by
    // one.
    const FitCase table[] = {
        {160, 50, 640, 480, false, 132, 100, 14, 0}, // 133 wide would leave 27 columns
        {80, 24, 320, 200, false, 76, 48, 2, 0},
        {400, 120, 320, 200, false, 384, 240, 8, 0}, // enlarged
        {100, 100, 800, 600, false, 100, 74, 0, 31}, // 75 pixel rows would leave half a cell
        {8, 2, 320, 200, true, 0, 0, 0, 0},          // 6 columns at most: too small
        {7, 24, 320, 200, true, 0, 0, 0, 0},
        {80, 1, 320, 200, true, 0, 0, 0, 0},
        {0, 0, 320, 200, true, 0, 0, 0, 0},
    };
    for (const FitCase& c : table) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + " for " +
                     std::to_string(c.width) + "x" + std::to_string(c.height));
        const FrameLayout layout = fit_frame(c.columns, c.rows, c.width, c.height);
        EXPECT_EQ(layout.too_small, c.too_small);
        if (c.too_small) {
            continue;
        }
        EXPECT_EQ(layout.pixels_wide, c.pixels_wide);
        EXPECT_EQ(layout.pixels_high, c.pixels_high);
        EXPECT_EQ(layout.left, c.left);
        EXPECT_EQ(layout.top, c.top);
        // Left and right margins must be equal, so the picture's width has to be odd or even as
        // the terminal's is.
        EXPECT_EQ(layout.left * 2 + layout.pixels_wide, c.columns);
    }
}

TEST(FrameLayout, SpansAreMirroredAndTileTheSourceWhenShrinking) {
    for (const auto& [outputs, inputs] : {std::pair{132, 640},
                                          {133, 640},
                                          {76, 320},
                                          {37, 200},
                                          {384, 320},
                                          {401, 320},
                                          {9, 10},
                                          {9, 4}}) {
        SCOPED_TRACE(std::to_string(outputs) + " from " + std::to_string(inputs));
        // The source is square and 1000 rows hold 2000 pixel rows, so the height is no limit and
        // the picture gets all the columns asked for.
        const FrameLayout layout = fit_frame(outputs, 1000, inputs, inputs); // as wide as it can
        ASSERT_EQ(static_cast<int>(layout.x_spans.size()), outputs);
        // How many output columns draw on each source column.
        std::vector<int> uses(static_cast<std::size_t>(inputs));
        for (int i = 0; i < outputs; ++i) {
            const SourceSpan span = layout.x_spans[static_cast<std::size_t>(i)];
            const SourceSpan mirror = layout.x_spans[static_cast<std::size_t>(outputs - 1 - i)];
            EXPECT_LT(span.first, span.last);
            EXPECT_GE(span.first, 0);
            EXPECT_LE(span.last, inputs);
            // Spans are half-open, so the mirror image of [a, b) is [n - b, n - a). For 9 outputs
            // from 10 inputs, tiling leaves one span two columns wide, which must be its own
            // mirror: the middle one, [4, 6).
            EXPECT_EQ(span.first, inputs - mirror.last);
            EXPECT_EQ(span.last, inputs - mirror.first);
            for (int x = span.first; x < span.last; ++x) {
                ++uses[static_cast<std::size_t>(x)];
            }
        }
        // When shrinking, no source column may be dropped or counted twice. When enlarging,
        // columns repeat, and just the mirroring and the bounds are checked.
        if (outputs <= inputs) {
            for (int x = 0; x < inputs; ++x) {
                EXPECT_EQ(uses[static_cast<std::size_t>(x)], 1) << "source column " << x;
            }
        }
    }
}

TEST(FrameLayout, ScaledPictureStaysSymmetricBothWays) {
    for (const auto& [columns, rows, width, height] : {std::tuple{160, 50, 640, 480},
                                                       {81, 24, 320, 200},
                                                       {37, 11, 800, 600},
                                                       {400, 120, 320, 200},
                                                       {401, 200, 320, 200},
                                                       {41, 120, 320, 200}}) {
        SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
        const auto picture = symmetric_picture(width, height, static_cast<unsigned>(columns));
        const FrameLayout layout = fit_frame(columns, rows, width, height);
        ASSERT_FALSE(layout.too_small);
        std::vector<std::uint32_t> out;
        scale_picture(layout, {width, height, width, picture.data()}, out);
        const int w = layout.pixels_wide;
        const int h = layout.pixels_high;
        ASSERT_EQ(out.size(), static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint32_t v = out[static_cast<std::size_t>(y) * w + x];
                ASSERT_EQ(v, out[static_cast<std::size_t>(y) * w + (w - 1 - x)]) << x << "," << y;
                ASSERT_EQ(v, out[static_cast<std::size_t>(h - 1 - y) * w + x]) << x << "," << y;
            }
        }
    }
}

// Mirrored pictures (random ones, pictures of a few colours, which tie often, and sparse ones,
// as the automaton's mostly are) of even and odd sizes, in terminals of even and odd sizes,
// shrunk and enlarged: the half worked out and mirrored equals every box picked on its own. A
// picture mirrored one way only, or not at all, too.
TEST(FrameLayout, MirroredHalvesEqualEveryBoxPickedOnItsOwn) {
    const auto few_colours = [](std::vector<std::uint16_t> picture, unsigned kinds) {
        for (std::uint16_t& v : picture) {
            v = static_cast<std::uint16_t>(v % kinds == 0 ? 0 : (v % kinds) * 0x0C63);
        }
        return picture;
    };
    for (const auto& [width, height] :
         {std::pair{320, 200}, {640, 480}, {800, 600}, {321, 201}, {17, 9}}) {
        const std::vector<std::uint16_t> random = symmetric_picture(width, height, 9);
        std::vector<std::uint16_t> one_way = random; // mirrored left to right only
        one_way[static_cast<std::size_t>(width) * (height / 3) + width / 4] ^= 0x0421;
        one_way[static_cast<std::size_t>(width) * (height / 3) + (width - 1 - width / 4)] ^= 0x0421;
        std::vector<std::uint16_t> none = random;
        none[static_cast<std::size_t>(width) * (height - 1)] ^= 0x7FFF; // a corner
        const std::vector<std::vector<std::uint16_t>> pictures = {
            random, few_colours(random, 3), few_colours(random, 10), one_way, none};
        for (const auto& [columns, rows] :
             {std::pair{160, 50}, {80, 24}, {81, 25}, {133, 37}, {9, 2}, {1001, 301}}) {
            const FrameLayout layout = fit_frame(columns, rows, width, height);
            if (layout.too_small) {
                continue;
            }
            for (std::size_t p = 0; p < pictures.size(); ++p) {
                SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " in " +
                             std::to_string(columns) + "x" + std::to_string(rows) + ", picture " +
                             std::to_string(p));
                const FrameView view{width, height, width, pictures[p].data()};
                std::vector<std::uint32_t> mirrored;
                std::vector<std::uint32_t> whole;
                scale_picture(layout, view, mirrored);
                scale_every_box(layout.x_spans, layout.y_spans, view, whole);
                ASSERT_EQ(mirrored, whole);
            }
        }
    }
}

// Takes 0xRRGGBB and compares red with green and red with blue.
bool is_grey(std::uint32_t rgb) {
    return (rgb >> 16) == ((rgb >> 8) & 0xFF) && (rgb >> 16) == (rgb & 0xFF);
}

// Linear light of a colour value: its luminance, and its OKLab colour, in double precision.
double luminance(std::uint16_t v) {
    // The shifted values still carry the bits of the channels above, so this relies on
    // widen_channel looking at the low five bits alone.
    const auto channel = [](int c) { return linear_from_srgb(widen_channel(c)); };
    // The weights add up to 1, so a grey has the luminance of its one channel value.
    return 0.2126 * channel(v >> 10) + 0.7152 * channel(v >> 5) + 0.0722 * channel(v);
}

TEST(FrameLayout, ShrinkingKeepsTheBrightnessOfEachBoxInOneOfItsColours) {
    // 16x8 into 8 columns and 4 pixel rows: 2x2 boxes.
    const std::uint16_t white = colour_value(31, 31, 31);
    const std::uint16_t red = colour_value(31, 0, 0);
    // Row by row, 16 to a row: index 16 + 6 is column 6 of the second row, in the same 2x2 box as
    // index 6.
    std::vector<std::uint16_t> picture(16 * 8, 0);
    picture[0] = white; // with three black: a quarter of white's light, nearer white than black
    picture[4] = red;   // two red, two black
    picture[5] = red;
    picture[6] = red; // three red, one white
    picture[7] = red;
    picture[16 + 6] = red;
    picture[16 + 7] = white;
    // Two rows of cells are four pixel rows, so both directions shrink by exactly two and there
    // are no margins.
    const FrameLayout layout = fit_frame(8, 2, 16, 8);
    ASSERT_EQ(layout.pixels_wide, 8);
    ASSERT_EQ(layout.pixels_high, 4);
    std::vector<std::uint32_t> out;
    scale_picture(layout, {16, 8, 16, picture.data()}, out);
    // The mean has a quarter of white's linear light. OKLab lightness goes with the cube root,
    // about 0.63, which is nearer to white's 1 than to black's 0.
    EXPECT_EQ(out[0], 0xFFFFFFu) << "an average of the 8-bit values would be a dark grey, 0x404040";
    EXPECT_EQ(out[1], 0u) << "all black";
    // Half of red's light scales its OKLab colour by the cube root of 0.5, about 0.79, so red is
    // nearer than black.
    EXPECT_EQ(out[2], 0xFF0000u);
    EXPECT_EQ(out[3], 0xFF0000u);
    EXPECT_EQ(out[4], 0u);
}

// Any picture (not only a symmetric one), any box size, in a framebuffer wider than the
// picture: each output pixel is a pixel of its box, and none of the box lies nearer to the box's
// mean in linear light. The boxes of the tiny terminals hold 10,000 pixels and more, those of a
// 160x50 pane a few dozen; enlarged from an even width to an odd one, the middle box shares its
// two columns with the boxes either side.
TEST(FrameLayout, EveryOutputPixelIsTheBoxPixelNearestItsMean) {
    constexpr int kStride = 1024;
    for (const auto& [columns, rows, width, height] : {std::tuple{160, 50, 320, 200},
                                                       {160, 50, 640, 480},
                                                       {80, 24, 800, 600},
                                                       {10, 3, 800, 600},
                                                       {400, 120, 320, 200},
                                                       {401, 200, 320, 200},
                                                       {1000, 400, 800, 600}}) {
        SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows) + " showing " +
                     std::to_string(width) + "x" + std::to_string(height));
        std::mt19937 random(static_cast<unsigned>(columns * rows + width));
        std::vector<std::uint16_t> picture(static_cast<std::size_t>(kStride) * height);
        for (std::uint16_t& pixel : picture) {
            pixel = static_cast<std::uint16_t>(random() % 4 == 0 ? random() & 0x7FFF : 0);
        }
        const FrameLayout layout = fit_frame(columns, rows, width, height);
        ASSERT_FALSE(layout.too_small);
        std::vector<std::uint32_t> out;
        scale_picture(layout, {width, height, kStride, picture.data()}, out);
        ASSERT_EQ(out.size(), layout.x_spans.size() * layout.y_spans.size());
        const std::uint32_t* pixel = out.data();
        for (const SourceSpan& ys : layout.y_spans) {
            for (const SourceSpan& xs : layout.x_spans) {
                double sum[3] = {0, 0, 0};
                for (int y = ys.first; y < ys.last; ++y) {
                    for (int x = xs.first; x < xs.last; ++x) {
                        const int v = picture[static_cast<std::size_t>(y) * kStride + x];
                        for (int k = 0; k < 3; ++k) {
                            sum[k] += linear_from_srgb(widen_channel(v >> (10 - 5 * k)));
                        }
                    }
                }
                const double count = (ys.last - ys.first) * (xs.last - xs.first);
                const Oklab mean =
                    oklab_from_linear(sum[0] / count, sum[1] / count, sum[2] / count);
                const auto distance = [&](std::uint16_t v) {
                    const Oklab& c = oklab_of_colour(v);
                    return std::hypot(double{c.l} - mean.l, double{c.a} - mean.a,
                                      double{c.b} - mean.b);
                };
                bool among = false;
                double nearest = 1e9;
                double picked = 1e9;
                for (int y = ys.first; y < ys.last; ++y) {
                    for (int x = xs.first; x < xs.last; ++x) {
                        const std::uint16_t v = picture[static_cast<std::size_t>(y) * kStride + x];
                        nearest = std::min(nearest, distance(v));
                        if (rgb888(v) == *pixel) {
                            among = true;
                            picked = distance(v);
                        }
                    }
                }
                ASSERT_TRUE(among) << "box from " << xs.first << "," << ys.first;
                ASSERT_LT(picked, nearest + 1e-5) << "box from " << xs.first << "," << ys.first;
                ++pixel;
            }
        }
    }
}

// A dark picture of scattered lit pixels, as the automaton's mostly is: shrunk into a 160x50
// and an 80x24 terminal it keeps about its light (an average of the 8-bit values would keep a
// few percent of it) and many of its colours.
TEST(FrameLayout, ASparsePictureKeepsItsBrightnessAndColours) {
    constexpr int kWidth = 640;
    constexpr int kHeight = 480;
    const std::vector<std::uint16_t> symmetric = symmetric_picture(kWidth, kHeight, 5);
    std::vector<std::uint16_t> picture(symmetric.size());
    for (std::size_t i = 0; i < picture.size(); ++i) {
        // Chosen by value, not by position: mirrored pixels have equal values, so they are lit or
        // dark together and the picture stays symmetric.
        const bool lit = symmetric[i] % 10 == 0; // a tenth of the pixels, mirrored
        picture[i] = lit ? symmetric[i] : 0;
    }
    double light = 0;
    for (const std::uint16_t v : picture) {
        light += luminance(v);
    }
    // Light per pixel, so that pictures of different sizes can be compared.
    light /= static_cast<double>(picture.size());
    for (const auto& [columns, rows] : {std::pair{160, 50}, {80, 24}}) {
        SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
        const FrameLayout layout = fit_frame(columns, rows, kWidth, kHeight);
        std::vector<std::uint32_t> out;
        scale_picture(layout, {kWidth, kHeight, kWidth, picture.data()}, out);
        double shown = 0;
        std::set<int> palette_colours;
        for (const std::uint32_t rgb : out) {
            // Goes back from 24 to 15 bits by taking the top five of each channel: 0xFF0000 >> 19
            // is 31, which lands in bits 10 to 14 as 0x7C00.
            const auto v = static_cast<std::uint16_t>((rgb >> 19 & 31) << 10 |
                                                      (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31));
            shown += luminance(v);
            palette_colours.insert(palette_index(rgb));
        }
        shown /= static_cast<double>(out.size());
        // The bounds are wide because one real pixel stands for its box: the light of a box is
        // approximated, not kept exactly.
        EXPECT_GT(shown, light * 0.6);
        EXPECT_LT(shown, light * 3);
        EXPECT_GT(palette_colours.size(), 60u) << "of the 256-colour palette";
    }
}

// The width is the limit here: 4 source columns become 8, so each appears twice, and the two green
// ones in the middle make four.
TEST(FrameLayout, EnlargingRepeatsPixels) {
    std::vector<std::uint16_t> picture;
    for (int row = 0; row < 2; ++row) {
        picture.insert(picture.end(), {colour_value(31, 0, 0), colour_value(0, 31, 0),
                                       colour_value(0, 31, 0), colour_value(31, 0, 0)});
    }
    const FrameLayout layout = fit_frame(8, 100, 4, 2); // 8 pixels wide, 4 high
    ASSERT_EQ(layout.pixels_wide, 8);
    std::vector<std::uint32_t> out;
    scale_picture(layout, {4, 2, 4, picture.data()}, out);
    const std::vector<std::uint32_t> row = {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00,
                                            0x00FF00, 0x00FF00, 0xFF0000, 0xFF0000};
    EXPECT_EQ(std::vector<std::uint32_t>(out.begin(), out.begin() + 8), row);
}

// What a terminal would show after a stream of output: cells with the colours of their upper
// and lower halves as the character drawn there shows them (a half block, a full block or a
// space), and the character.
struct ModelScreen {
    struct Cell {
        std::uint32_t upper = 0xFFFFFFFF;
        std::uint32_t lower = 0xFFFFFFFF;
        std::string text;
        bool operator==(const Cell&) const = default;
    };
    int columns;
    int rows;
    std::vector<Cell> cells;
    // The cursor, counted from 0. It and the current colours last from one apply() to the next, as
    // on a real terminal, so output may build on what came before.
    int row = 0;
    int column = 0;
    std::uint32_t fg = 0xFFFFFFFF;
    std::uint32_t bg = 0xFFFFFFFF;

    ModelScreen(int c, int r) : columns(c), rows(r), cells(static_cast<std::size_t>(c) * r) {}

    Cell& at(int r, int c) { return cells[static_cast<std::size_t>(r) * columns + c]; }

    void apply(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\x1b') {
                ASSERT_EQ(bytes[i + 1], '[');
                std::size_t end = i + 2;
                while (!(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) {
                    ++end;
                }
                std::vector<unsigned> numbers;
                unsigned n = 0;
                for (std::size_t k = i + 2; k < end; ++k) {
                    if (bytes[k] == ';') {
                        numbers.push_back(n);
                        n = 0;
                    } else {
                        n = n * 10 + static_cast<unsigned>(bytes[k] - '0');
                    }
                }
                numbers.push_back(n);
                control(bytes[end], numbers);
                i = end + 1;
            } else {
                std::size_t length = (bytes[i] & 0x80) == 0 ? 1 : 3;
                ASSERT_LT(row, rows);
                ASSERT_LT(column, columns);
                const std::string text = bytes.substr(i, length);
                std::uint32_t upper = bg;
                std::uint32_t lower = bg;
                if (text == "\u2580") {
                    upper = fg;
                } else if (text == "\u2584") {
                    lower = fg;
                } else if (text == "\u2588") {
                    upper = lower = fg;
                } else if (text != " ") {
                    upper = lower = fg; // the notice's letters
                }
                at(row, column) = {upper, lower, text};
                ++column;
                i += length;
            }
        }
    }

    void control(char final_byte, const std::vector<unsigned>& p) {
        switch (final_byte) {
        case 'H':
            row = p[0] == 0 ? 0 : static_cast<int>(p[0]) - 1;
            column = p.size() < 2 || p[1] == 0 ? 0 : static_cast<int>(p[1]) - 1;
            break;
        case 'C':
        case 'D':
        case 'A':
        case 'B':
        case 'd':
            // Where the last character went into the last column, terminals differ in where
            // these start from.
            ASSERT_LT(column, columns) << "a move relative to a held cursor";
            if (final_byte == 'C' || final_byte == 'D') {
                const int by = static_cast<int>(std::max(p[0], 1u));
                column = std::clamp(column + (final_byte == 'C' ? by : -by), 0, columns - 1);
            } else if (final_byte == 'd') {
                row = std::clamp(static_cast<int>(std::max(p[0], 1u)) - 1, 0, rows - 1);
            } else {
                const int by = static_cast<int>(std::max(p[0], 1u));
                row = std::clamp(row + (final_byte == 'B' ? by : -by), 0, rows - 1);
            }
            break;
        case 'G':
            column = std::clamp(static_cast<int>(std::max(p[0], 1u)) - 1, 0, columns - 1);
            break;
        case 'J':
            ASSERT_EQ(p[0], 2u);
            cells.assign(cells.size(), Cell{});
            break;
        case 'm':
            for (std::size_t k = 0; k < p.size(); ++k) {
                if (p[k] == 0) {
                    fg = bg = 0xFFFFFFFF;
                } else if ((p[k] == 38 || p[k] == 48) && p[k + 1] == 2) {
                    (p[k] == 38 ? fg : bg) = p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4];
                    k += 4;
                } else if ((p[k] == 38 || p[k] == 48) && p[k + 1] == 5) {
                    (p[k] == 38 ? fg : bg) = p[k + 2];
                    k += 2;
                } else {
                    FAIL() << "unexpected SGR " << p[k];
                }
            }
            break;
        default:
            FAIL() << "unexpected control " << final_byte;
        }
    }
};

void expect_shows(ModelScreen& screen, const FrameLayout& layout,
                  const std::vector<std::uint32_t>& pixels, ColourMode mode) {
    for (int r = 0; r < screen.rows; ++r) {
        for (int c = 0; c < screen.columns; ++c) {
            const int pr = r - layout.top;
            const int pc = c - layout.left;
            ModelScreen::Cell want;
            if (pr >= 0 && pr < layout.pixels_high / 2 && pc >= 0 && pc < layout.pixels_wide) {
                std::uint32_t fg =
                    pixels[static_cast<std::size_t>(2 * pr) * layout.pixels_wide + pc];
                std::uint32_t bg =
                    pixels[static_cast<std::size_t>(2 * pr + 1) * layout.pixels_wide + pc];
                if (mode == ColourMode::palette256) {
                    fg = palette_index(fg);
                    bg = palette_index(bg);
                }
                want = {fg, bg, ""};
            }
            ModelScreen::Cell shown = screen.at(r, c);
            shown.text.clear(); // any of the characters that show the two colours
            ASSERT_EQ(shown, want) << "cell " << r << "," << c;
        }
    }
}

TEST(FrameEncoder, DrawsExactlyTheFrameAndThenOnlyWhatChanged) {
    for (const ColourMode mode : {ColourMode::truecolor, ColourMode::palette256}) {
        // 30 columns of a 2:1 picture need about 15 of the 18 pixel rows, so there are margins
        // above and below to check.
        const FrameLayout layout = fit_frame(30, 9, 64, 32);
        ASSERT_FALSE(layout.too_small);
        ModelScreen screen(30, 9);
        FrameEncoder encoder;
        std::mt19937 random(7);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(layout.pixels_wide) *
                                          layout.pixels_high);
        for (std::uint32_t& p : pixels) {
            // Full 24-bit values, finer than the automaton's 15-bit colours.
            p = random() & 0xFFFFFF;
        }
        std::string out;
        encoder.encode(layout, pixels, mode, out);
        screen.apply(out);
        expect_shows(screen, layout, pixels, mode);

        out.clear();
        encoder.encode(layout, pixels, mode, out);
        // The encoder compares with what it sent last, so the same frame again costs no bytes at
        // all.
        EXPECT_EQ(out, "") << "nothing changed";

        for (int change = 0; change < 5; ++change) {
            for (int k = 0; k < 20; ++k) {
                // The same pixel may come up twice, so 20 is the most that change.
                pixels[random() % pixels.size()] = random() & 0xFFFFFF;
            }
            out.clear();
            encoder.encode(layout, pixels, mode, out);
            // At most 20 cells differ. In truecolor one takes 7 bytes for a move such as ESC [
            // 9;30 H, up to 19 for each of two colours and 3 for the character, 48 in all, which
            // leaves some room below 60.
            EXPECT_LT(out.size(), 20u * 60);
            // Goes onto the same screen as before, so cells that were left out must still be
            // right, and the encoder must know where its last output left cursor and colours.
            screen.apply(out);
            expect_shows(screen, layout, pixels, mode);
        }

        // Something else wrote on the screen: everything is drawn again.
        encoder.forget();
        out.clear();
        encoder.encode(layout, pixels, mode, out);
        // A blank screen shows whether the output draws the whole picture without help from
        // earlier frames.
        ModelScreen fresh(30, 9);
        fresh.apply(out);
        expect_shows(fresh, layout, pixels, mode);
    }
}

// A picture mirrored both ways, as the automaton's is, in colours that neighbours never share:
// each cell's three mirror images are drawn in the colours just set for it, at the cost of a
// cursor move each, so at most a quarter of the cells set colours; changes that keep the
// symmetry are drawn the same way, and the screen shows exactly the picture.
TEST(FrameEncoder, DrawsAMirroredCellsMirrorImagesInTheSameColours) {
    for (const ColourMode mode : {ColourMode::truecolor, ColourMode::palette256}) {
        const FrameLayout layout = fit_frame(40, 12, 80, 48);
        ASSERT_FALSE(layout.too_small);
        const int wide = layout.pixels_wide;
        const int high = layout.pixels_high;
        std::mt19937 random(5);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(wide) * high);
        const auto set_mirrored = [&](int x, int y, std::uint32_t colour) {
            for (const auto& [px, py] :
                 {std::pair{x, y}, std::pair{wide - 1 - x, y}, std::pair{x, high - 1 - y},
                  std::pair{wide - 1 - x, high - 1 - y}}) {
                pixels[static_cast<std::size_t>(py) * wide + px] = colour;
            }
        };
        for (int y = 0; y < high / 2; ++y) {
            for (int x = 0; x < (wide + 1) / 2; ++x) {
                set_mirrored(x, y, random() & 0xFFFFFF);
            }
        }
        ModelScreen screen(40, 12);
        FrameEncoder encoder;
        for (int frame = 0; frame < 3; ++frame) {
            std::string out;
            encoder.encode(layout, pixels, mode, out);
            screen.apply(out);
            expect_shows(screen, layout, pixels, mode);
            std::size_t colour_changes = 0;
            for (std::size_t at = out.find("m"); at != std::string::npos;
                 at = out.find("m", at + 1)) {
                ++colour_changes;
            }
            const int cells = wide * high / 2;
            EXPECT_LE(colour_changes, static_cast<std::size_t>(cells / 4 + (wide + high) / 2))
                << "frame " << frame;
            for (int k = 0; k < 30; ++k) { // some mirrored changes for the next frame
                set_mirrored(static_cast<int>(random() % static_cast<unsigned>(wide)),
                             static_cast<int>(random() % static_cast<unsigned>(high)),
                             random() & 0xFFFFFF);
            }
        }
    }
}

// Each cell in the form that needs the fewest colour changes after the cell before: the upper
// half block, the lower one with the colours the other way round, a space or a full block for a
// cell of one colour; over cells that stay, the cursor moves forward.
TEST(FrameEncoder, TakesTheCellFormThatNeedsFewestColourChanges) {
    const FrameLayout layout = fit_frame(8, 2, 8, 4);
    ASSERT_EQ(layout.pixels_wide, 8);
    ASSERT_EQ(layout.pixels_high, 4);
    constexpr std::uint32_t a = 0x0A0B0C;
    constexpr std::uint32_t b = 0xFF0000;
    constexpr std::uint32_t c = 0x000102;
    constexpr std::uint32_t d = 0x102030;
    constexpr std::uint32_t e = 0x405060;
    constexpr std::uint32_t f = 0x708090;
    std::vector<std::uint32_t> pixels(32, a);
    const std::uint32_t upper[8] = {a, b, b, a, c, a, c, e};
    const std::uint32_t lower[8] = {b, a, b, a, c, c, d, f};
    for (int x = 0; x < 8; ++x) {
        pixels[static_cast<std::size_t>(x)] = upper[x];
        pixels[static_cast<std::size_t>(8 + x)] = lower[x];
    }
    FrameEncoder encoder;
    std::string out;
    encoder.encode(layout, pixels, ColourMode::truecolor, out);
    const std::string first_row = "\x1b[1;1H\x1b[38;2;10;11;12;48;2;255;0;0m\u2580" // a over b
                                  "\u2584"                    // b over a: swapped
                                  " "                         // b: the background
                                  "\u2588"                    // a: the foreground
                                  "\x1b[48;2;0;1;2m "         // c: a new background
                                  "\u2580"                    // a over c: as they are
                                  "\x1b[38;2;16;32;48m\u2584" // c over d: c kept
                                  "\x1b[38;2;64;80;96;48;2;112;128;144m\u2580"; // e over f
    ASSERT_EQ(out.substr(0, 8 + first_row.size()), "\x1b[0m\x1b[2J" + first_row);
    ModelScreen screen(8, 2);
    screen.apply(out);
    expect_shows(screen, layout, pixels, ColourMode::truecolor);

    pixels[3] = f; // column 3's upper pixel, and both of columns 6 and 7
    pixels[6] = e;
    pixels[8 + 6] = e;
    pixels[7] = d;
    out.clear();
    encoder.encode(layout, pixels, ColourMode::truecolor, out);
    // The pen is e on a after the first frame: its second row is spaces on a.
    EXPECT_EQ(out, "\x1b[1;4H\x1b[38;2;112;128;144m\u2580" // f over a: a kept
                   "\x1b[2C\x1b[48;2;64;80;96m "           // e, two columns on
                   "\x1b[48;2;16;32;48m\u2584");           // d over f: f kept
    screen.apply(out);
    expect_shows(screen, layout, pixels, ColourMode::truecolor);
}

// After the screen is cleared, which resets the colours, a space sets only the background: the
// foreground is still unknown for the next cell, whatever it was before the clear.
TEST(FrameEncoder, ASpaceAfterAClearLeavesTheForegroundUnknown) {
    const FrameLayout layout = fit_frame(8, 2, 8, 4);
    ASSERT_FALSE(layout.too_small);
    constexpr std::uint32_t x = 0x080800;
    constexpr std::uint32_t w = 0x102030;
    std::vector<std::uint32_t> pixels(32);
    for (int i = 0; i < 32; ++i) {
        pixels[static_cast<std::size_t>(i)] = (i / 8) % 2 == 0 ? x : w; // every cell x over w
    }
    FrameEncoder encoder;
    std::string out;
    encoder.encode(layout, pixels, ColourMode::truecolor, out); // leaves x as the foreground
    encoder.forget();
    pixels[0] = pixels[8] = 0x100000; // a cell of one colour first, then x over another
    pixels[9] = 0x000818;
    out.clear();
    encoder.encode(layout, pixels, ColourMode::truecolor, out);
    ModelScreen screen(8, 2);
    screen.apply(out);
    expect_shows(screen, layout, pixels, ColourMode::truecolor);
}

TEST(FrameEncoder, NewLayoutRedrawsAndTooSmallShowsANotice) {
    FrameEncoder encoder;
    std::string out;
    const FrameLayout tiny = fit_frame(5, 3, 320, 200);
    ASSERT_TRUE(tiny.too_small);
    encoder.encode_too_small(tiny, out);
    ModelScreen small(5, 3);
    small.apply(out);
    std::string first_row;
    for (int c = 0; c < 5; ++c) {
        // Joins the cells as drawn. A notice that ran past the fifth column would already have
        // failed in apply().
        first_row += small.at(0, c).text;
    }
    EXPECT_EQ(first_row, "Termi"); // as much of the notice as fits
    out.clear();
    encoder.encode_too_small(tiny, out);
    EXPECT_EQ(out, "") << "shown once";

    const FrameLayout layout = fit_frame(20, 6, 32, 16);
    const std::vector<std::uint32_t> pixels(
        static_cast<std::size_t>(layout.pixels_wide) * layout.pixels_high, 0x102030);
    out.clear();
    // The same encoder goes from the notice to a picture, which must come out complete on a blank
    // screen although the encoder has sent output before.
    encoder.encode(layout, pixels, ColourMode::truecolor, out);
    ModelScreen screen(20, 6);
    screen.apply(out);
    expect_shows(screen, layout, pixels, ColourMode::truecolor);
}

TEST(TerminalColours, PaletteKeepsGreysGreyAndHitsTheCube) {
    // Cube colours are 16 + 36r + 6g + b with steps from 0 to 5: 0x5F87AF is steps 1, 2, 3, so 16
    // + 36 + 12 + 3 = 67. The grey ramp runs from 232 to 255.
    const std::map<std::uint32_t, int> exact = {
        {0x000000, 16}, {0xFFFFFF, 231}, {0xFF0000, 196}, {0x00FF00, 46},
        {0x0000FF, 21}, {0x5F87AF, 67},  {0x080808, 232}, {0xEEEEEE, 255},
    };
    for (const auto& [rgb, index] : exact) {
        EXPECT_EQ(palette_index(rgb), index) << std::hex << rgb;
    }
    // Equal steps in all three channels: 16 + 43n for n from 0 to 5.
    const std::vector<int> cube_greys = {16, 59, 102, 145, 188, 231};
    for (std::uint32_t v = 0; v < 256; ++v) {
        const int index = palette_index(v << 16 | v << 8 | v);
        // Accepts any grey, near or not; what is ruled out is a tint.
        const bool grey = index >= 232 || std::find(cube_greys.begin(), cube_greys.end(), index) !=
                                              cube_greys.end();
        EXPECT_TRUE(grey) << "grey " << v << " became " << index;
    }
}

// The whole palette is used, and a dark colour keeps its hue (plain distances would give
// the dark greys of the ramp, as the cube has no dark saturated colours).
TEST(TerminalColours, PaletteUsesTheCubeAndTheRampAndKeepsDarkHues) {
    std::set<int> used;
    // Runs through all 32768 colours that the 15-bit framebuffer can hold.
    for (int v = 0; v < 1 << 15; ++v) {
        used.insert(palette_index(rgb888(static_cast<std::uint16_t>(v))));
    }
    // Together with the smallest index, 16, a count of 240 leaves no gap up to 255. The first 16
    // colours are left out; terminals let their users redefine them.
    EXPECT_EQ(used.size(), 240u) << "every colour from 16 to 255";
    EXPECT_EQ(*used.begin(), 16);
    for (int index = 16; index < 232; ++index) {
        if (!is_grey(palette_colour(index))) { // cube and ramp greys lie close: either will do
            EXPECT_EQ(palette_index(palette_colour(index)), index) << "palette colour " << index;
        }
    }
    // One cube step in the lit channels and none in the others: 16 + 36 = 52 for red, 16 + 6 = 22
    // for green, 16 + 1 = 17 for blue, 16 + 36 + 1 = 53 for red with blue.
    const struct {
        std::uint16_t colour;
        int index;
    } dark[] = {
        {colour_value(8, 0, 0), 52}, // 0x5F0000
        {colour_value(0, 8, 0), 22}, // 0x005F00
        {colour_value(0, 0, 9), 17}, // 0x00005F
        {colour_value(8, 0, 8), 53}, // 0x5F005F
    };
    for (const auto& [colour, index] : dark) {
        EXPECT_EQ(palette_index(rgb888(colour)), index) << std::hex << colour;
    }
}

TEST(TerminalColours, ModeFromTheEnvironment) {
    // The values of three settings, null for one that is not set, and the mode expected from them;
    // nullopt where the choice must be refused.
    struct Case {
        const char* ca32k_colors;
        const char* colorterm;
        const char* term;
        std::optional<ColourMode> mode;
    };
    // The first setting overrules the others: "256" wins over two hints at truecolor. Empty counts
    // as not set. An unknown value there is an error, and case matters, while an unknown value in
    // the second, such as "yes", just falls through to the palette.
    const Case table[] = {
        {nullptr, "truecolor", "xterm-256color", ColourMode::truecolor},
        {nullptr, "24bit", "xterm", ColourMode::truecolor},
        {nullptr, nullptr, "xterm-direct", ColourMode::truecolor},
        {nullptr, nullptr, "xterm-256color", ColourMode::palette256},
        {nullptr, "", nullptr, ColourMode::palette256},
        {nullptr, "yes", "screen", ColourMode::palette256},
        {"256", "truecolor", "xterm-direct", ColourMode::palette256},
        {"truecolor", nullptr, "vt100", ColourMode::truecolor},
        {"", nullptr, "xterm-direct", ColourMode::truecolor},
        {"16", nullptr, nullptr, std::nullopt},
        {"TRUECOLOR", nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : table) {
        std::string error;
        EXPECT_EQ(choose_colour_mode(c.ca32k_colors, c.colorterm, c.term, error), c.mode)
            << (c.ca32k_colors ? c.ca32k_colors : "-") << " " << (c.colorterm ? c.colorterm : "-")
            << " " << (c.term ? c.term : "-");
        // There is an error text exactly when there is no mode; the string is new for each case,
        // so none is carried over.
        EXPECT_EQ(error.empty(), c.mode.has_value());
    }
}

} // namespace
} // namespace ca32k
