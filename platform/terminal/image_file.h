// A private file for a terminal on the same machine to read the picture's pixels from (the kitty
// graphics protocol's t=f): in /dev/shm, the shared memory the system keeps in memory (else in
// TMPDIR or /tmp), made anew with an unpredictable name, readable and writable only by its owner,
// mapped so that each frame is written straight into it. It is removed when the object goes, and
// when a signal ends the program (remove_image_files_now, which the terminal session calls as it
// gives the terminal back).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ca32k {

class ImageFile {
  public:
    ImageFile() = default;
    ~ImageFile() { remove(); }
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // Makes the file (`size` bytes) if there is none yet, or sizes it anew; false when it cannot
    // be made (nothing is left behind then).
    bool make(std::size_t size);
    bool made() const { return data_ != nullptr; }

    // The mapped bytes, `size` of them as last made.
    std::uint8_t* data() { return data_; }
    std::size_t size() const { return size_; }
    const std::string& path() const { return path_; }

    // Unmaps and removes the file, if there is one.
    void remove();

  private:
    bool open_new();
    bool resize(std::size_t size);

    int fd_ = -1;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::string path_;
    int slot_ = -1; // in the list the signal path removes
};

// Removes every image file still there. Async-signal-safe: for the handlers that give the
// terminal back before the program ends.
void remove_image_files_now();

} // namespace ca32k
