#include "tools/frame_writer.h"

#include "platform/screen_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace ca32k {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "frame-";
constexpr std::string_view kSuffix = ".png";
constexpr std::string_view kPartSuffix = ".part";

// frame-NNNNNN.png with six digits or more, or the hidden name one is written under.
bool is_frame_name(std::string name) {
    if (name.size() > kPartSuffix.size() + 1 && name[0] == '.' && name.ends_with(kPartSuffix)) {
        name = name.substr(1, name.size() - 1 - kPartSuffix.size());
    }
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) {
        return false;
    }
    const std::string digits =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    return digits.size() >= 6 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string describe(const std::error_code& code) {
    return code.message();
}

} // namespace

std::string frame_file_name(std::uint64_t index) {
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(index));
    return name;
}

bool prepare_frame_directory(const std::string& directory, bool replace, std::string& error) {
    std::error_code code;
    const fs::path path(directory);
    if (!fs::exists(path, code)) {
        if (!fs::create_directories(path, code) && code) {
            error = "cannot create " + directory + ": " + describe(code);
            return false;
        }
    } else if (!fs::is_directory(path, code)) {
        error = "cannot write frames in " + directory + ": it is not a directory";
        return false;
    }
    std::vector<fs::path> frames;
    for (fs::directory_iterator it(path, code), end; !code && it != end; it.increment(code)) {
        if (is_frame_name(it->path().filename().string())) {
            frames.push_back(it->path());
        }
    }
    if (code) {
        error = "cannot read " + directory + ": " + describe(code);
        return false;
    }
    if (!frames.empty() && !replace) {
        std::sort(frames.begin(), frames.end());
        error = directory + " already holds frames (" + frames.front().filename().string() +
                (frames.size() > 1 ? " and " + std::to_string(frames.size() - 1) + " more" : "") +
                "); --force replaces them";
        return false;
    }
    for (const fs::path& frame : frames) {
        if (!fs::remove(frame, code) && code) {
            error = "cannot remove " + frame.string() + ": " + describe(code);
            return false;
        }
    }
    if (access(directory.c_str(), W_OK) != 0) {
        error = "cannot write frames in " + directory + ": " +
                describe(std::error_code(errno, std::generic_category()));
        return false;
    }
    return true;
}

bool write_frame_file(const std::string& directory, std::uint64_t index, const ScreenPixels& screen,
                      std::string& error) {
    const std::string name = frame_file_name(index);
    const std::string final_path = (fs::path(directory) / name).string();
    const std::string part_path =
        (fs::path(directory) / ("." + name + std::string(kPartSuffix))).string();
    const Screen picture{screen.width, screen.height, &screen.pixels};
    if (!write_png_screen(part_path, picture, error)) {
        std::remove(part_path.c_str());
        return false;
    }
    std::error_code code;
    fs::rename(part_path, final_path, code);
    if (code) {
        std::remove(part_path.c_str());
        error = "cannot write " + final_path + ": " + describe(code);
        return false;
    }
    return true;
}

} // namespace ca32k
