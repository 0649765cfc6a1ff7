// ca32k-render's command line: the options, their help texts and the checks of their values and
// combinations.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace ca32k {

constexpr const char* kRenderVersion = "ca32k-render 1.0";

struct RenderOptions {
    // The run
    int mode = 1;
    std::string seed_text = "1";
    long seed = 1;           // the one seed, or the first of a batch
    std::vector<long> seeds; // every seed of --seed, in the order given
    bool batch = false;      // --seed gave a range or a list: one process a seed
    int jobs = 0;            // processes of a batch at once; 0: one a core
    int progress_fd = -1;    // a batch's child reports its generations here
    std::string window = "0";
    bool grey = false;
    std::uint64_t generations = 100;
    bool generations_given = false;
    std::string keys;
    // The final screen
    std::string raw_path;
    std::string png_path;
    bool checksum = false;
    // Frames along the way
    std::string video_path;
    int fps = 30;
    bool fps_given = false;
    std::uint64_t every = 1;
    bool every_given = false;
    int scale = 1;
    bool scale_given = false;
    bool lossless = false;
    std::string quality = "medium";
    bool quality_given = false;
    bool crop = false;
    std::string frames_dir;
    bool force = false;
    // Watching and measuring
    bool view = false;
    double rate = 30;
    bool bench = false;
    bool quiet = false;
};

void add_render_options(CLI::App& app, RenderOptions& options);

// Before parsing: an option that takes a file, a directory or a key list may not be followed by
// another option in its place ("--png --checksum"). Returns the message, empty when all is well.
std::string check_option_values(int argc, const char* const* argv);

// Whether the options ask for anything to be written or shown.
bool any_output(const RenderOptions& options);

// After parsing: the checks CLI11 does not make (values, combinations). Returns the message for
// the first problem, empty when there is none.
std::string check_render_options(const CLI::App& app, RenderOptions& options);

} // namespace ca32k
