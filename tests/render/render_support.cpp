#include "render_support.h"

#include "tools/program_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <openssl/evp.h>
#include <png.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace render_test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ca32k-render-test-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary directory";
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

Process::Process(const std::vector<std::string>& arguments, const std::string& dir,
                 const std::map<std::string, std::string>& environment,
                 const std::string& program) {
    static int counter = 0;
    ++counter;
    out_path_ = dir + "/.stdout-" + std::to_string(counter);
    err_path_ = dir + "/.stderr-" + std::to_string(counter);
    std::vector<std::string> argv_text = {program};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argv_text) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        variables[text.substr(0, equals)] =
            equals == std::string::npos ? "" : text.substr(equals + 1);
    }
    for (const auto& [name, value] : environment) {
        variables[name] = value;
    }
    std::vector<std::string> env_text;
    for (const auto& [name, value] : variables) {
        env_text.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& text : env_text) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const int status =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        pid_ = -1;
        ADD_FAILURE() << "cannot start " << program;
    }
}

Process::~Process() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

Finished Process::wait(std::chrono::seconds limit) {
    Finished finished;
    if (pid_ <= 0) {
        return finished;
    }
    int status = 0;
    const bool ended = wait_until([&] { return waitpid(pid_, &status, WNOHANG) == pid_; },
                                  std::chrono::duration_cast<std::chrono::milliseconds>(limit));
    if (!ended) {
        ADD_FAILURE() << "the process did not end within " << limit.count() << " s";
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    finished.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
    std::ofstream(bin + "/" + name) << "#!/bin/sh\n" << script << "\n";
    std::filesystem::permissions(bin + "/" + name, std::filesystem::perms::owner_all);
    return bin;
}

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
    std::sort(names.begin(), names.end());
    return names;
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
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
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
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
            const std::uint16_t value =
                pixels[static_cast<std::size_t>(y / scale) * width + x / scale];
            for (const int shift : {10, 5, 0}) {
                const int channel = (value >> shift) & 31;
                image.rgb.push_back(static_cast<unsigned char>((channel << 3) | (channel >> 2)));
            }
        }
    }
    return image;
}

std::vector<unsigned char> raw_bytes(const std::vector<std::uint16_t>& pixels) {
    std::vector<unsigned char> bytes;
    for (const std::uint16_t value : pixels) {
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
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        text += pair;
    }
    return text;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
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

} // namespace render_test
