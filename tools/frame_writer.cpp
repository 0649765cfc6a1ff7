/*
 * Keeps a directory of numbered PNG frames for one run at a time. Opening it creates and locks the
 * directory, clears old temporaries, checks the frames found there, removes them if replacing is
 * allowed, and finally tries out a new file. Writing then encodes a screen in memory and commits
 * it through a temporary file. File operations after the lock go through the one open directory
 * descriptor, which must stay open because it also holds the lock. Failures return false with a
 * message in the error argument.
 */
#include "tools/frame_writer.h"

#include "tools/scaled_screen.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace ca32k {

namespace fs = std::filesystem;

namespace {

// Also passed to is_temporary_name, so temporaries are recognised by the same prefix as the
// frames.
constexpr std::string_view kPrefix = "frame-";
constexpr std::string_view kSuffix = ".png";

// frame-NNNNNN.png with six digits or more.
bool is_frame_name(const std::string& name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) {
        return false;
    }
    // The length cannot wrap around: the prefix ends in '-' and the suffix starts with '.', so the
    // two cannot overlap, and a name that passed both tests has at least ten characters.
    const std::string digits =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    // Six is a minimum since the number is padded, not cut: index 1000000 gives seven digits.
    return digits.size() >= 6 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string reason(int error_number) {
    return std::strerror(error_number);
}

// A symbolic link can be seen here because the caller takes the status without following links.
const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    if (S_ISLNK(mode)) {
        return "a symbolic link";
    }
    return "not a regular file";
}

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

// The names in the directory open as `fd`.
bool list_names(int fd, std::vector<std::string>& names, int& error_number) {
    // closedir closes the descriptor it was given, so the stream gets a duplicate. The lock
    // belongs to the open file description that both share, and it lasts while the original is
    // still open.
    const int copy = dup(fd);
    std::unique_ptr<DIR, DirectoryCloser> directory(copy >= 0 ? fdopendir(copy) : nullptr);
    if (directory == nullptr) {
        // Saved before close, which could change errno. When fdopendir fails it has not taken over
        // the duplicate, so that is closed here.
        error_number = errno;
        if (copy >= 0) {
            close(copy);
        }
        return false;
    }
    // readdir returns null both at the end and on failure; only errno tells them apart, so it has
    // to be zero beforehand.
    errno = 0;
    while (const dirent* entry = readdir(directory.get())) {
        names.emplace_back(entry->d_name);
    }
    error_number = errno;
    return error_number == 0;
}

// Whether this process may remove a file from the directory: the directory is writable, and
// in a sticky one (such as /tmp) the file or the directory is ours.
bool removable(int directory, const struct stat& directory_status, const struct stat& file) {
    // Removing an entry changes the directory, not the file, so write and search permission on the
    // directory are what counts.
    if (faccessat(directory, ".", W_OK | X_OK, 0) != 0) {
        return false;
    }
    const uid_t user = geteuid();
    return (directory_status.st_mode & S_ISVTX) == 0 || user == 0 || file.st_uid == user ||
           directory_status.st_uid == user;
}

} // namespace

std::string frame_file_name(std::uint64_t index) {
    // Large enough for the longest index: 6 characters, 20 digits, 4 characters and the terminator
    // make 31.
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(index));
    return name;
}

std::string FrameDirectory::shown(const std::string& name) const {
    return (fs::path(path_) / name).string();
}

bool FrameDirectory::create_and_lock(const std::string& directory, std::string& error) {
    std::error_code code;
    const fs::path path(directory);
    if (!fs::exists(path, code)) {
        // create_directories also returns false, without an error code, when the directory already
        // exists, for instance because another process has just made it. So the code is tested
        // too.
        if (!fs::create_directories(path, code) && code) {
            error = "cannot create " + directory + ": " + code.message();
            return false;
        }
    } else if (!fs::is_directory(path, code)) {
        error = "cannot write frames in " + directory + ": it is not a directory";
        return false;
    }
    // Close-on-exec keeps a program started by the tool from inheriting the descriptor, and with
    // it the lock.
    directory_.reset(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory_.get() < 0) {
        error = "cannot write frames in " + directory + ": " + reason(errno);
        return false;
    }
    // Does not wait: a lock held elsewhere fails at once with EWOULDBLOCK, which gets its own
    // message below.
    if (flock(directory_.get(), LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? "cannot write frames in " + directory +
                                           ": another ca32k-render is writing frames there"
                                     : "cannot lock " + directory + ": " + reason(errno);
        return false;
    }
    return true;
}

// Removes the temporaries an earlier run left, and lists the frames, each one checked.
bool FrameDirectory::clear_and_list(bool replace, std::vector<std::string>& frames,
                                    std::string& error) {
    std::vector<std::string> names;
    int error_number = 0;
    struct stat directory_status = {};
    if (!list_names(directory_.get(), names, error_number) ||
        fstat(directory_.get(), &directory_status) != 0) {
        error = "cannot read " + path_ + ": ";
        // error_number is still 0 when the listing succeeded and fstat failed; then errno has the
        // reason.
        error += reason(error_number != 0 ? error_number : errno);
        return false;
    }
    // readdir promises no order; sorting makes the name that a message picks predictable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const bool temporary = is_temporary_name(name, std::string(kPrefix));
        struct stat status = {};
        if ((!temporary && !is_frame_name(name)) ||
            fstatat(directory_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            continue; // not ours, or gone meanwhile
        }
        if (temporary) {
            // Something else under a temporary's name, such as a directory, is left alone and is
            // no error.
            if (S_ISREG(status.st_mode) && unlinkat(directory_.get(), name.c_str(), 0) != 0) {
                error =
                    "cannot remove " + shown(name) + ", left by an earlier run: " + reason(errno);
                return false;
            }
            continue;
        }
        if (!S_ISREG(status.st_mode)) {
            error = "cannot write frames in " + path_ + ": ";
            error.append(shown(name))
                .append(" is ")
                .append(kind_of(status.st_mode))
                .append(", not a frame");
            return false;
        }
        // Checked for the whole list before open removes the first frame, so one that cannot be
        // removed is found while the old sequence is still complete.
        if (replace && !removable(directory_.get(), directory_status, status)) {
            error = "cannot replace the frames in " + path_ + ": ";
            error.append(shown(name)).append(" cannot be removed");
            return false;
        }
        frames.push_back(name);
    }
    return true;
}

bool FrameDirectory::open(const std::string& directory, bool replace, std::string& error) {
    path_ = directory;
    std::vector<std::string> frames;
    if (!create_and_lock(directory, error) || !clear_and_list(replace, frames, error)) {
        return false;
    }
    if (!frames.empty() && !replace) {
        error = directory + " already holds frames (" + frames.front() +
                (frames.size() > 1 ? " and " + std::to_string(frames.size() - 1) + " more" : "") +
                "); --force replaces them";
        return false;
    }
    for (const std::string& frame : frames) {
        // A frame that has disappeared since the listing is as good as removed.
        if (unlinkat(directory_.get(), frame.c_str(), 0) != 0 && errno != ENOENT) {
            error = "cannot remove " + shown(frame) + ": " + reason(errno);
            return false;
        }
    }
    // Not committed, so frame 0 does not appear under its name; a directory that refuses new files
    // fails here and not after the first sweeps.
    TemporaryFile probe; // the directory takes new files
    return probe.create(directory_.get(), frame_file_name(0), shown(frame_file_name(0)), error);
}

bool FrameDirectory::write(std::uint64_t index, const FrameView& screen, int scale,
                           std::string& error) {
    const std::string name = frame_file_name(index);
    std::vector<unsigned char> bytes;
    // Encoding comes before the temporary is created, so a failure here leaves the directory
    // untouched.
    if (!encode_png_at_scale(screen, scale, bytes, error)) {
        error = "cannot write " + shown(name) + ": " + error;
        return false;
    }
    TemporaryFile file;
    // Each step runs only if the one before succeeded, and commit comes last, so a partly written
    // frame does not get its final name.
    return file.create(directory_.get(), name, shown(name), error) && file.write(bytes, error) &&
           file.commit(error);
}

} // namespace ca32k
