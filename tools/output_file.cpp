/*
 * Writes outputs so that a regular file is replaced only by a finished one. OutputPlace::find
 * chooses for a path between writing directly and replacing, and keeps the directory open;
 * write_pending follows that choice. Replacement bytes go to a TemporaryFile, whose commit closes
 * and renames it, while one dropped without a commit is unlinked. The loops that may have to wait,
 * in open_direct and write_all, look at interrupt_signal so that a stalled FIFO does not hold up a
 * stop.
 */
#include "tools/output_file.h"

#include "tools/interrupt.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ca32k {

namespace {

constexpr std::string_view kTemporarySuffix = ".part";
constexpr std::size_t kRandomLetters = 12;
// At most 1 + 200 + 1 + 12 + 5 = 219 bytes with the dots, the random letters and the suffix;
// NAME_MAX is 255 on Linux.
constexpr std::size_t kLongestNamePart = 200; // the whole name stays within NAME_MAX
constexpr int kCreateAttempts = 100;
constexpr int kFullPipeWaitMs = 100;
constexpr auto kNoReaderWait = std::chrono::milliseconds(20);

std::string cannot_write(const std::string& shown, int error_number) {
    return "cannot write " + shown + ": " + std::strerror(error_number);
}

std::string random_letters() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device source; // the kernel's random numbers
    // Both bounds are inclusive and sizeof counts the closing NUL: 63 - 2 = 61 is the index of the
    // last of the 62 characters.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string letters;
    for (std::size_t i = 0; i < kRandomLetters; ++i) {
        letters += kLetters[pick(source)];
    }
    return letters;
}

// Opens a device, FIFO or link for writing without waiting for a FIFO's reader inside open(),
// so that Ctrl+C is looked at while there is none.
int open_direct(const std::string& path) {
    for (;;) {
        const int fd = open(path.c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        // ENXIO is what a FIFO without a reader gives here. It and EINTR are tried again; any
        // other error goes back to the caller in errno.
        if (fd >= 0 || (errno != ENXIO && errno != EINTR)) {
            return fd;
        }
        if (interrupt_signal() != 0) {
            errno = EINTR;
            return -1;
        }
        std::this_thread::sleep_for(kNoReaderWait);
    }
}

} // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        reset(other.release());
    }
    return *this;
}

int UniqueFd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) {
        close(fd_);
    }
    fd_ = fd;
}

bool UniqueFd::close_checked() {
    // Released before closing, so the destructor cannot close the same number a second time, even
    // after a failed close. Holding nothing counts as success.
    const int fd = release();
    return fd < 0 || close(fd) == 0;
}

// The prefix need not be the whole name: "out" matches ".out.X.part" and ".output.X.part" alike.
bool is_temporary_name(const std::string& file_name, const std::string& name_prefix) {
    return file_name.starts_with("." + name_prefix) && file_name.ends_with(kTemporarySuffix);
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : directory_(other.directory_), name_(std::move(other.name_)),
      temporary_name_(std::move(other.temporary_name_)), shown_(std::move(other.shown_)),
      fd_(std::move(other.fd_)) {
    // A moved-from string need not be empty, and a name left in other would make its destructor
    // unlink the file that now belongs here.
    other.temporary_name_.clear();
}

TemporaryFile::~TemporaryFile() {
    remove();
}

bool TemporaryFile::create(int directory, const std::string& name, const std::string& shown,
                           std::string& error) {
    // A file still pending from an earlier create is unlinked now, before its name and directory
    // are overwritten.
    remove();
    directory_ = directory;
    name_ = name;
    shown_ = shown;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string candidate = ".";
        // Only the temporary name is cut short; name_ keeps its full length for the rename.
        candidate.append(name, 0, kLongestNamePart)
            .append(".")
            .append(random_letters())
            .append(kTemporarySuffix);
        // O_EXCL: never an existing file, nor through a symbolic link, dangling or not.
        const int created = openat(directory, candidate.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (created >= 0) {
            fd_.reset(created);
            temporary_name_ = std::move(candidate);
            return true;
        }
        // Only a name already taken is worth another set of letters. On other errors, or after the
        // last attempt, errno still holds the reason for the message below.
        if (errno != EEXIST) {
            break;
        }
    }
    error = cannot_write(shown, errno);
    return false;
}

bool TemporaryFile::write(std::span<const unsigned char> bytes, std::string& error) {
    return write_all(fd_.get(), bytes, shown_, error);
}

bool TemporaryFile::commit(std::string& error) {
    // Closed before the rename, because some file systems report a failed write only at close, and
    // the old file is still in place then.
    if (!fd_.close_checked()) {
        error = cannot_write(shown_, errno);
        remove();
        return false;
    }
    if (renameat(directory_, temporary_name_.c_str(), directory_, name_.c_str()) != 0) {
        // The message is built before remove(), whose own calls may change errno.
        error = cannot_write(shown_, errno);
        remove();
        return false;
    }
    // The temporary name no longer exists; clearing it makes pending() false and leaves the
    // destructor nothing to unlink.
    temporary_name_.clear();
    return true;
}

void TemporaryFile::remove() {
    fd_.reset();
    if (!temporary_name_.empty()) {
        unlinkat(directory_, temporary_name_.c_str(), 0);
        temporary_name_.clear();
    }
}

bool OutputPlace::find(const std::string& path, std::string& error) {
    path_ = path;
    direct_ = false;
    mode_ = 0;
    struct stat status = {};
    // lstat looks at a symbolic link itself, not its target, so a link is not a regular file below
    // and takes the direct way.
    if (lstat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            error = cannot_write(path, EISDIR);
            return false;
        }
        if (access(path.c_str(), W_OK) != 0) {
            error = cannot_write(path, errno);
            return false;
        }
        if (!S_ISREG(status.st_mode)) {
            direct_ = true;
            return true;
        }
        mode_ = status.st_mode & 07777;
    } else if (errno != ENOENT) {
        error = cannot_write(path, errno);
        return false;
    }
    // "a/b" gives directory "a" and name "b", "/b" gives "/" and "b", and a bare "b" gives "." and
    // "b". A path ending in a slash leaves the name empty and is refused below.
    const std::size_t slash = path.find_last_of('/');
    const std::string directory_path = slash == std::string::npos ? "."
                                       : slash == 0               ? "/"
                                                                  : path.substr(0, slash);
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name_.empty()) {
        error = cannot_write(path, EISDIR);
        return false;
    }
    directory_.reset(open(directory_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory_.get() < 0) {
        error = cannot_write(path, errno);
        return false;
    }
    TemporaryFile probe;
    return create_temporary(probe, error); // removed again as it goes
}

bool OutputPlace::create_temporary(TemporaryFile& file, std::string& error) const {
    // The file keeps the bare number of directory_, so this OutputPlace must outlive it and must
    // not run find again while the file is pending.
    if (!file.create(directory_.get(), name_, path_, error)) {
        return false;
    }
    if (mode_ != 0) {
        // The 0666 given at creation is narrowed by the umask; this sets the replaced file's exact
        // mode. A new file keeps what the umask left.
        fchmod(file.fd(), mode_);
    }
    return true;
}

bool OutputPlace::write_pending(std::span<const unsigned char> bytes, TemporaryFile& file,
                                std::string& error) const {
    // A direct write does not touch `file`, so there is nothing in it to commit afterwards.
    if (direct_) {
        UniqueFd fd(open_direct(path_));
        if (fd.get() < 0) {
            error = cannot_write(path_, errno);
            return false;
        }
        if (!write_all(fd.get(), bytes, path_, error)) {
            return false;
        }
        if (!fd.close_checked()) {
            error = cannot_write(path_, errno);
            return false;
        }
        return true;
    }
    return create_temporary(file, error) && file.write(bytes, error);
}

bool write_all(int fd, std::span<const unsigned char> bytes, const std::string& shown,
               std::string& error) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(written));
            continue;
        }
        // A write that returns 0 sets no errno, so EIO is used and the loop ends instead of
        // spinning.
        const int reason = written == 0 ? EIO : errno;
        if (reason == EINTR || reason == EAGAIN) {
            if (interrupt_signal() != 0) {
                error = cannot_write(shown, EINTR);
                return false;
            }
            // open_direct leaves O_NONBLOCK on, so a full pipe shows up as EAGAIN. The wait is
            // limited to 100 ms so that the interrupt flag is looked at again even if no reader
            // makes room.
            if (reason == EAGAIN) {
                pollfd waiting = {fd, POLLOUT, 0};
                poll(&waiting, 1, kFullPipeWaitMs);
            }
            continue;
        }
        error = cannot_write(shown, reason);
        return false;
    }
    return true;
}

} // namespace ca32k
