/*
 * Finds the recipe lines in a program's captured output, runs such a line's command through the
 * shell under a time limit, and decodes the PNG it leaves into packed RGB rows. The command is
 * kept as plain text and only its --png option is looked at here, to learn which file to read
 * back.
 */
#include "support/recipe_command.h"

#include "support/child_process.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <png.h>

namespace ca32k::testing {

namespace {
constexpr const char* kHead = ": to recreate generation ";
constexpr const char* kCommand = ": ca32k-render ";
} // namespace

std::vector<RecipeLine> recipe_lines(const std::string& output) {
    std::vector<RecipeLine> lines;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) {
            end = output.size();
        }
        std::string line = output.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t head = line.find(kHead);
        const std::size_t command = line.find(kCommand);
        // Both markers must be there in this order.
        if (head != std::string::npos && command != std::string::npos && command > head) {
            RecipeLine found;
            // strtoull stops at the colon after the number: "generation 120: ca32k-render" gives
            // 120. The command then starts 2 past its marker, after the colon and space.
            found.generation = std::strtoull(line.c_str() + head + std::strlen(kHead), nullptr, 10);
            found.command = line.substr(command + 2);
            lines.push_back(found);
        }
        start = end + 1;
    }
    return lines;
}

std::optional<RgbPicture> recreate(const RecipeLine& line, const std::string& render_binary,
                                   const std::string& directory, std::string& error) {
    // Everything after the last " --png " (7 characters) is taken as the file name, so the option
    // must end the command and the name must need no shell quoting.
    const std::size_t png_option = line.command.rfind(" --png ");
    if (png_option == std::string::npos) {
        error = "no --png in: " + line.command;
        return std::nullopt;
    }
    const std::string png = directory + "/" + line.command.substr(png_option + 7);
    ChildOptions options;
    options.command = {"/bin/sh", "-c", line.command};
    const char* path = std::getenv("PATH");
    // The shell looks up ca32k-render in this PATH; /bin/sh itself is named by its full path and
    // needs no search.
    options.set_env["PATH"] = std::filesystem::path(render_binary).parent_path().string() + ":" +
                              (path != nullptr ? path : "/usr/bin:/bin");
    options.directory = directory;
    const ProcessResult result = run_process(options, std::chrono::seconds(120));
    if (result.exit_code != 0) {
        error = "the command ended with " + std::to_string(result.exit_code) + ": " + result.err;
        return std::nullopt;
    }
    std::optional<RgbPicture> picture = read_png_rgb(png);
    if (!picture) {
        error = "cannot read " + png;
    }
    return picture;
}

std::optional<RgbPicture> read_png_rgb(const std::string& path) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;
    RgbPicture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    // PNG_IMAGE_SIZE depends on the format, which must be set first: 2 by 2 pixels in RGB take 12
    // bytes.
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, as RgbPicture::at expects.
    const bool read = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!read) {
        return std::nullopt;
    }
    return picture;
}

} // namespace ca32k::testing
