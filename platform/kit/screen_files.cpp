/*
 * Encodes a screen in memory, as raw 16-bit values or as a PNG, and writes the PNG to disk.
 * write_png_screen has encode_png_screen build the complete file in a vector and only then calls
 * write_file, so a failed encoding leaves a file already at that path untouched. libpng hands its
 * output to append_to_buffer and reports errors by longjmp, which shapes the order of declarations
 * in the encoder.
 */
#include "platform/kit/screen_files.h"

#include "platform/kit/rgb888.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <png.h>
#include <zlib.h>

namespace ca32k {

namespace {

// The header gives these settings as plain numbers; the build stops here if a library's constants
// differ from them.
static_assert(Z_DEFAULT_STRATEGY == 0 && Z_FILTERED == 1 && Z_HUFFMAN_ONLY == 2 && Z_RLE == 3);
static_assert(PNG_FILTER_NONE == 0x08 && PNG_FILTER_SUB == 0x10 && PNG_FILTER_UP == 0x20 &&
              PNG_FILTER_AVG == 0x40 && PNG_FILTER_PAETH == 0x80 && PNG_ALL_FILTERS == 0xF8);

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool write_file(const std::string& path, const std::vector<unsigned char>& bytes,
                std::string& error) {
    File file(std::fopen(path.c_str(), "wb"));
    if (file == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // The flush pushes out what stdio still buffers, so a full disk can show up here and not only
    // at the close.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
                         std::fflush(file.get()) == 0;
    // Saved now because closing the file could overwrite errno.
    const int write_errno = errno;
    // release() gives up ownership so the file is not closed twice. After a failed write the close
    // is skipped here and left to File's destructor.
    if (!written || std::fclose(file.release()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : write_errno);
        return false;
    }
    return true;
}

struct PngBuffer {
    std::vector<unsigned char>* bytes;
    // volatile because a local changed between setjmp and longjmp otherwise has an indeterminate
    // value.
    volatile bool out_of_memory = false; // read after the longjmp
};

void append_to_buffer(png_structp png, png_bytep data, png_size_t size) {
    auto* buffer = static_cast<PngBuffer*>(png_get_io_ptr(png));
    // An exception must not pass through libpng's C frames, so it is turned into a flag here.
    try {
        buffer->bytes->insert(buffer->bytes->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        buffer->out_of_memory = true;
    }
    if (buffer->out_of_memory) {
        png_error(png, "out of memory"); // leaves through libpng's longjmp, outside the catch
    }
}

void flush_nothing(png_structp) {}

} // namespace

std::vector<unsigned char> raw_screen_bytes(const FrameView& screen) {
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<std::size_t>(screen.width) * screen.height * 2);
    for (int y = 0; y < screen.height; ++y) {
        const std::uint16_t* row = screen.row(y);
        for (int x = 0; x < screen.width; ++x) {
            // Low byte first whatever the host's byte order: 0x7C1F is stored as 1F 7C.
            bytes.push_back(static_cast<unsigned char>(row[x] & 0xFF));
            bytes.push_back(static_cast<unsigned char>(row[x] >> 8));
        }
    }
    return bytes;
}

bool encode_png_screen(const FrameView& screen, std::vector<unsigned char>& bytes,
                       std::string& error, const PngSettings& settings) {
    bytes.clear();
    PngBuffer buffer{&bytes};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        // Serves both failures, since libpng accepts a null png here.
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    // Built before setjmp, so that a jump back does not skip its destructor.
    std::vector<png_byte> row(static_cast<std::size_t>(screen.width) * 3);
    // Zero on the direct call; a libpng error in the calls below returns here with a nonzero
    // value, when bytes may already hold part of a file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = buffer.out_of_memory ? "out of memory" : "PNG encoding failed";
        return false;
    }
    png_set_write_fn(png, &buffer, append_to_buffer, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(screen.width),
                 static_cast<png_uint_32>(screen.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, settings.level);
    png_set_compression_strategy(png, settings.strategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, settings.filters);
    png_write_info(png, info);
    for (int y = 0; y < screen.height; ++y) {
        const std::uint16_t* source = screen.row(y);
        for (int x = 0; x < screen.width; ++x) {
            const Rgb888 c = widen_colour(source[x]);
            row[3 * x + 0] = c.red;
            row[3 * x + 1] = c.green;
            row[3 * x + 2] = c.blue;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool write_png_screen(const std::string& path, const FrameView& screen, std::string& error) {
    std::vector<unsigned char> bytes;
    if (!encode_png_screen(screen, bytes, error)) {
        error = "cannot write " + path + ": " + error;
        return false;
    }
    return write_file(path, bytes, error);
}

} // namespace ca32k
