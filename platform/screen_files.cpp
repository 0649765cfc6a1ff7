/*
 * Takes a snapshot of the framebuffer as 16-bit pixels and writes such pixels to a file, either as
 * raw bytes or as an RGB PNG. Both writers open the file first and finish through close_checked,
 * so a write that fails late still gives false and an error text. The file handle closes itself on
 * the early returns.
 */
#include "platform/screen_files.h"

#include "platform/graphics.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <png.h>

namespace ca32k {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File open_for_writing(const std::string& path, std::string& error) {
    File file(std::fopen(path.c_str(), "wb"));
    if (file == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
    }
    return file;
}

bool close_checked(File file, const std::string& path, std::string& error) {
    // fclose flushes what is still buffered, so its result counts as much as ferror's. release()
    // gives up ownership first, so the file is not closed twice; when ferror already reports an
    // error, release() is skipped and the handle's destructor closes it.
    const bool ok = std::ferror(file.get()) == 0 && std::fclose(file.release()) == 0;
    if (!ok) {
        error = "cannot write " + path + ": " + std::strerror(errno);
    }
    return ok;
}

} // namespace

void read_screen(int& width, int& height, std::vector<std::uint16_t>& pixels) {
    width = kernel::width;
    height = kernel::height;
    // Drops the old pixels but keeps their storage, so a vector used again need not allocate.
    pixels.clear();
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const std::uint16_t* row = framebuffer_row(y);
        pixels.insert(pixels.end(), row, row + width);
    }
}

bool write_raw_screen(const std::string& path, const Screen& screen, std::string& error) {
    File file = open_for_writing(path, error);
    if (file == nullptr) {
        return false;
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(screen.pixels->size() * 2);
    for (const std::uint16_t value : *screen.pixels) {
        // Low byte first whatever the machine's own order: 0x1234 is written as 34 12.
        bytes.push_back(static_cast<unsigned char>(value & 0xFF));
        bytes.push_back(static_cast<unsigned char>(value >> 8));
    }
    // A short write sets the stream's error flag, which close_checked tests.
    std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    return close_checked(std::move(file), path, error);
}

bool write_png_screen(const std::string& path, const Screen& screen, std::string& error) {
    File file = open_for_writing(path, error);
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Catches a failure of either allocation, as info stays null when png is.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "cannot write " + path + ": out of memory";
        return false;
    }
    // Made before setjmp, so a jump back does not skip its destructor.
    std::vector<png_byte> row(static_cast<std::size_t>(screen.width) * 3);
    // With no error handler given, libpng reports a failure by jumping back here, where setjmp
    // then returns nonzero. It must be set before the first call that can fail in this way.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "cannot write " + path + ": PNG encoding failed";
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(screen.width),
                 static_cast<png_uint_32>(screen.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < screen.height; ++y) {
        const std::uint16_t* source =
            screen.pixels->data() + static_cast<std::size_t>(y) * screen.width;
        for (int x = 0; x < screen.width; ++x) {
            const std::uint16_t value = source[x];
            // The three channels start at bits 10, 5 and 0: 0x7C00 shifted by 10 gives 31. Higher
            // channels' bits are still present in the other two arguments.
            row[3 * x + 0] = widen_channel(value >> 10);
            row[3 * x + 1] = widen_channel(value >> 5);
            row[3 * x + 2] = widen_channel(value);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return close_checked(std::move(file), path, error);
}

} // namespace ca32k
