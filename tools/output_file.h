// Files of ca32k-render that appear whole or not at all. A regular file, or a path where nothing
// is yet, is written under a temporary name beside it -- created exclusively, under a name no
// one can predict, never through a symbolic link -- and renamed over it once complete, so that a
// write that fails (a full disk, a file size limit) leaves what was there untouched. Anything else
// at the path (a character device such as /dev/null, a FIFO, a symbolic link such as
// /dev/stdout) is written directly, and never renamed over or removed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>

namespace ca32k {

// An open file descriptor, closed with its owner.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    int release();
    void reset(int fd = -1);
    // Closes it; false (errno set) when the close reports an error.
    bool close_checked();

  private:
    int fd_ = -1;
};

// Temporary files are named ".NAME.RANDOM.part" for the file NAME they become.
bool is_temporary_name(const std::string& file_name, const std::string& name_prefix);

// A temporary file in a directory, removed with its owner unless it was renamed into place.
class TemporaryFile {
  public:
    TemporaryFile() = default;
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    TemporaryFile(const TemporaryFile&) = delete;
    ~TemporaryFile();

    // Creates it in `directory` (an open descriptor, which must outlive this) for the file
    // `name` there; `shown` is the final path as messages name it.
    bool create(int directory, const std::string& name, const std::string& shown,
                std::string& error);
    int fd() const { return fd_.get(); }
    // Created and neither renamed into place nor removed yet.
    bool pending() const { return !temporary_name_.empty(); }
    bool write(std::span<const unsigned char> bytes, std::string& error);
    // Closes it (a failed close is a failed write) and renames it to its name.
    bool commit(std::string& error);
    void remove();

  private:
    int directory_ = -1;
    std::string name_;
    std::string temporary_name_;
    std::string shown_;
    UniqueFd fd_;
};

// Where one output goes, found before the run.
class OutputPlace {
  public:
    // Checks that `path` can be written: a regular file there is writable and its directory
    // takes a new file (one is created and removed again), or the device, FIFO or link there is
    // writable. Creates nothing that stays.
    bool find(const std::string& path, std::string& error);

    const std::string& path() const { return path_; }
    bool direct() const { return direct_; }
    int directory() const { return directory_.get(); }
    const std::string& name() const { return name_; }

    // The bytes as the whole file, replacing what was there only once they are all written and
    // committed, so that several files can be put in place only once all are written: a direct
    // place is written now; a replaced one gets the bytes in `file`, a temporary beside it,
    // which its commit renames into place (and its owner removes otherwise).
    bool write_pending(std::span<const unsigned char> bytes, TemporaryFile& file,
                       std::string& error) const;
    // A temporary file beside the path, for a writer that fills it over time (replaced places
    // only).
    bool create_temporary(TemporaryFile& file, std::string& error) const;

  private:
    std::string path_;
    bool direct_ = false;
    mode_t mode_ = 0; // of the regular file replaced, kept for its replacement; 0 for a new one
    UniqueFd directory_;
    std::string name_;
};

// Writes all of `bytes` to `fd`, waiting while a pipe or FIFO is full; gives up when Ctrl+C or
// SIGTERM has asked to stop. `shown` names the file in the message.
bool write_all(int fd, std::span<const unsigned char> bytes, const std::string& shown,
               std::string& error);

} // namespace ca32k
