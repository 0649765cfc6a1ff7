/*
 * Runs programs as child processes for the tests and turns what they leave behind into values that
 * can be compared. A Process starts its child on construction, with output going to numbered files
 * in the given directory, and wait() reads those files once the child has ended, so the directory
 * must last until then. The run helpers, the video probe and the frame decoder are built on that
 * pair. Other functions inspect files, directories and processes directly, or compute from 16-bit
 * pixels the bytes an output should hold.
 */
#include "render_support.h"

#include "tools/program_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <openssl/evp.h>
#include <png.h>
#include <sstream>
#include <unistd.h>

namespace ca32k::testing {

TempDir::TempDir() {
    // mkdtemp() replaces the six X's in place, so the pattern has to be a string of its own that
    // can be written to.
    std::string pattern = (std::filesystem::temp_directory_path() / "ca32k-render-test-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary directory";
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code reports a failed removal there and does not throw it out of
    // the destructor.
    std::filesystem::remove_all(path_, ignored);
}

namespace {

// Numbers start at 1 and are not reused within the test program, so several Processes in one
// directory keep separate output files.
int next_process_number() {
    static int counter = 0;
    return ++counter;
}

ChildOptions process_options(const std::vector<std::string>& arguments, const std::string& dir,
                             const std::map<std::string, std::string>& environment,
                             const std::string& program, const std::string& out_path,
                             const std::string& err_path) {
    ChildOptions options;
    options.command = {program};
    options.command.insert(options.command.end(), arguments.begin(), arguments.end());
    options.set_env = environment;
    options.directory = dir;
    options.output_path = out_path;
    options.error_path = err_path;
    return options;
}

} // namespace

// Members are initialised in the order the class declares them. child_ must stay last, because
// making it starts the program with the paths built from number_; number 3 gives .stdout-3 and
// .stderr-3.
Process::Process(const std::vector<std::string>& arguments, const std::string& dir,
                 const std::map<std::string, std::string>& environment, const std::string& program)
    : number_(next_process_number()), out_path_(dir + "/.stdout-" + std::to_string(number_)),
      err_path_(dir + "/.stderr-" + std::to_string(number_)),
      child_(process_options(arguments, dir, environment, program, out_path_, err_path_)) {}

Finished Process::wait(std::chrono::seconds limit) {
    Finished finished;
    // A child that could not be started gives the defaults: exit code -1 and no text.
    if (!child_.started()) {
        return finished;
    }
    std::optional<int> code = child_.wait_for_exit(limit);
    if (!code) {
        ADD_FAILURE() << "the process did not end within " << limit.count() << " s";
        child_.kill_and_reap();
        // The process has just been killed, so a wait of zero is enough to fetch how it ended.
        code = child_.wait_for_exit(std::chrono::milliseconds(0));
    }
    // An end by signal is reported the way a shell does it: SIGKILL, which is 9, gives 137.
    finished.exit_code = child_.end_signal() != 0 ? 128 + child_.end_signal() : code.value_or(-1);
    finished.out = read_file(out_path_);
    finished.err = read_file(err_path_);
    return finished;
}

Finished run_render(const std::vector<std::string>& arguments, const std::string& dir,
                    const std::map<std::string, std::string>& environment) {
    Process process(arguments, dir, environment);
    return process.wait();
}

std::vector<std::string> through_shell(const std::string& script,
                                       const std::vector<std::string>& arguments) {
    // After -c and the script, sh takes the next argument as $0 and the rest as $1 onwards. They
    // are passed as separate arguments and not pasted into the script, so spaces and quotes in
    // them need no escaping.
    std::vector<std::string> all = {"-c", script, CA32K_RENDER};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}

Finished run_render_through_shell(const std::string& script,
                                  const std::vector<std::string>& arguments, const std::string& dir,
                                  const std::map<std::string, std::string>& environment) {
    Process process(through_shell(script, arguments), dir, environment, "/bin/sh");
    return process.wait();
}

std::string fake_program(const TempDir& dir, const std::string& name, const std::string& script) {
    const std::string bin = dir.file("bin");
    std::filesystem::create_directories(bin);
    // The stream is a temporary, closed at the end of this statement; Linux refuses to execute a
    // file that is still open for writing.
    std::ofstream(bin + "/" + name) << "#!/bin/sh\n" << script << "\n";
    // A newly written file has no execute permission, and without it the script could not be run
    // as a program.
    std::filesystem::permissions(bin + "/" + name, std::filesystem::perms::owner_all);
    return bin;
}

// Linux lists children for each thread separately, under /proc/PID/task/TID/children, so the lists
// of all the threads are joined. If the process is gone the directory cannot be opened and the
// result is empty.
std::vector<pid_t> children_of(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code ignored;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, ignored)) {
        std::istringstream list(read_file(task.path().string() + "/children"));
        for (pid_t child = 0; list >> child;) {
            children.push_back(child);
        }
    }
    return children;
}

bool process_exists(pid_t pid) {
    // Signal 0 delivers nothing and only checks for the process. One that has ended but has not
    // been reaped still counts as existing.
    return kill(pid, 0) == 0;
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(".stdout-") && !name.starts_with(".stderr-")) {
            names.push_back(name);
        }
    }
    // The order in which a directory is iterated is unspecified, so tests can compare the list
    // only once it is sorted.
    std::sort(names.begin(), names.end());
    return names;
}

bool file_exists(const std::string& path) {
    return std::filesystem::exists(path);
}

bool read_png(const std::string& path, RgbImage& image) {
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        return false;
    }
    // The format must be set before PNG_IMAGE_SIZE, which works out the buffer from it: with RGB,
    // 3 bytes for each pixel whatever the file stores.
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means rows packed without gaps, the layout expected_rgb() builds, so the
    // two images can be compared byte for byte.
    const bool ok = png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

RgbImage expected_rgb(int width, int height, const std::vector<std::uint16_t>& pixels, int scale) {
    RgbImage image;
    image.width = width * scale;
    image.height = height * scale;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Integer division maps each block of scale x scale output pixels to one source pixel:
            // with width 4 and scale 2, output (5, 3) reads source (2, 1), which is index 6.
            const std::uint16_t value =
                pixels[static_cast<std::size_t>(y / scale) * width + x / scale];
            for (const int shift : {10, 5, 0}) {
                const int channel = (value >> shift) & 31;
                // Widens 5 bits to 8 by repeating the top 3 bits at the bottom, so that both ends
                // of the range are reached: 0 stays 0, 16 becomes 132 and 31 becomes 255. A shift
                // alone would stop at 248.
                image.rgb.push_back(static_cast<unsigned char>((channel << 3) | (channel >> 2)));
            }
        }
    }
    return image;
}

std::vector<unsigned char> raw_bytes(const std::vector<std::uint16_t>& pixels) {
    std::vector<unsigned char> bytes;
    for (const std::uint16_t value : pixels) {
        // Taking the bytes out by value gives the same order on any host: 0x7C1F becomes 1F 7C.
        bytes.push_back(static_cast<unsigned char>(value & 0xFF));
        bytes.push_back(static_cast<unsigned char>(value >> 8));
    }
    return bytes;
}

std::string sha256_hex(const std::vector<unsigned char>& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    std::string text;
    char pair[3];
    for (unsigned int i = 0; i < size; ++i) {
        // Two digits and the closing zero fill pair exactly. The padding keeps the leading zero of
        // small bytes, so 10 is written "0a".
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        text += pair;
    }
    return text;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // A newline at the end does not start another line: "a\nb\n" gives two lines and an empty text
    // none, while an empty line in the middle is kept.
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string program(const std::string& name) {
    const std::string path = ca32k::find_program(name);
    EXPECT_FALSE(path.empty()) << name << " is not on PATH (Debian package ffmpeg)";
    return path;
}

// -count_frames makes ffprobe read through the stream, so nb_read_frames is a real count and not a
// figure from the header. Without the section wrappers each line is key=value, and it is split at
// the first equals sign.
std::map<std::string, std::string> probe_video(const std::string& path, const std::string& dir) {
    Process probe({"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                   "stream=codec_name,width,height,r_frame_rate,pix_fmt,nb_read_frames", "-of",
                   "default=noprint_wrappers=1", path},
                  dir, {}, program("ffprobe"));
    const Finished finished = probe.wait();
    EXPECT_EQ(finished.exit_code, 0) << finished.err;
    std::map<std::string, std::string> fields;
    for (const std::string& line : lines_of(finished.out)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) {
            fields[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return fields;
}

// The select filter passes only the frame whose number, counted from 0, equals index. The comma
// inside eq() needs a backslash, as a bare one would separate two filters. Each call overwrites
// .decoded.rgb in dir, and names_in() does list that file.
std::vector<unsigned char> decode_frame(const std::string& path, int index,
                                        const std::string& dir) {
    const std::string out = dir + "/.decoded.rgb";
    Process decode({"-v", "error", "-nostdin", "-y", "-i", path, "-vf",
                    "select=eq(n\\," + std::to_string(index) + ")", "-frames:v", "1", "-f",
                    "rawvideo", "-pix_fmt", "rgb24", out},
                   dir, {}, program("ffmpeg"));
    const Finished finished = decode.wait();
    EXPECT_EQ(finished.exit_code, 0) << finished.err;
    const std::string bytes = read_file(out);
    return {bytes.begin(), bytes.end()};
}

} // namespace ca32k::testing
