#include "platform/terminal/image_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ca32k {

namespace {

// The files a signal handler removes: a path is written while its slot is `filling`, and the
// handler waits (a bounded while) for a slot that is, so that a file made at that moment is not
// missed; it marks a slot whose file it removes, and only the slot's owner frees it. Lock-free
// atomics, poll and unlink only: async-signal-safe.
enum SlotState : int { kFree, kFilling, kMade, kRemoving, kRemoved };
constexpr int kSlots = 4;
constexpr std::size_t kLongestPath = 256;
constexpr int kFillingWaitMs = 1000;
struct Slot {
    std::atomic<int> state{kFree};
    char path[kLongestPath] = {};
};
Slot slots[kSlots];
static_assert(std::atomic<int>::is_always_lock_free);

int take_slot() {
    for (int i = 0; i < kSlots; ++i) {
        int free = kFree;
        if (slots[i].state.compare_exchange_strong(free, kFilling)) {
            return i;
        }
    }
    return -1;
}

// Where the file goes: shared memory where the system has it, else the temporary directory.
std::string directory() {
    struct stat info {};
    if (stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && access("/dev/shm", W_OK) == 0) {
        return "/dev/shm";
    }
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir != nullptr && *tmpdir == '/' ? tmpdir : "/tmp";
}

std::string unpredictable_name() {
    std::random_device source; // the kernel's random numbers
    char name[64];
    std::snprintf(name, sizeof name, "ca32k-image-%08x%08x%08x", source(), source(), source());
    return name;
}

} // namespace

bool ImageFile::open_new() {
    slot_ = take_slot();
    if (slot_ < 0) {
        return false;
    }
    Slot& slot = slots[slot_];
    const std::string folder = directory();
    for (int attempt = 0; attempt < 4 && fd_ < 0; ++attempt) {
        path_ = folder + "/" + unpredictable_name();
        if (path_.size() >= kLongestPath) {
            break;
        }
        std::memcpy(slot.path, path_.c_str(), path_.size() + 1);
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno != EEXIST) {
            break;
        }
    }
    slot.state.store(fd_ >= 0 ? kMade : kFree);
    if (fd_ < 0) {
        slot_ = -1;
        path_.clear();
        return false;
    }
    return true;
}

bool ImageFile::resize(std::size_t size) {
    if (data_ != nullptr) {
        munmap(data_, size_);
        data_ = nullptr;
    }
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        return false;
    }
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (mapped == MAP_FAILED) {
        return false;
    }
    data_ = static_cast<std::uint8_t*>(mapped);
    size_ = size;
    return true;
}

bool ImageFile::make(std::size_t size) {
    if (size == 0) {
        return false;
    }
    if (data_ != nullptr && size == size_) {
        return true;
    }
    if ((fd_ < 0 && !open_new()) || !resize(size)) {
        remove();
        return false;
    }
    return true;
}

void ImageFile::remove() {
    if (data_ != nullptr) {
        munmap(data_, size_);
        data_ = nullptr;
        size_ = 0;
    }
    if (fd_ >= 0) {
        ::unlink(path_.c_str());
        ::close(fd_);
        fd_ = -1;
        path_.clear();
    }
    if (slot_ >= 0) {
        Slot& slot = slots[slot_];
        for (int waited = 0; slot.state.load() == kRemoving && waited < kFillingWaitMs; ++waited) {
            poll(nullptr, 0, 1);
        }
        slot.state.store(kFree);
        slot_ = -1;
    }
}

void remove_image_files_now() {
    for (Slot& slot : slots) {
        for (int waited = 0; slot.state.load() == kFilling && waited < kFillingWaitMs; ++waited) {
            poll(nullptr, 0, 1);
        }
        int made = kMade;
        if (slot.state.compare_exchange_strong(made, kRemoving)) {
            ::unlink(slot.path);
            slot.state.store(kRemoved);
        }
    }
}

} // namespace ca32k
