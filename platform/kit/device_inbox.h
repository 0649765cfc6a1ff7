// What a device's own thread sends the sweep's thread: events (keystrokes and the like), in the
// order posted, and a close request. The sweep's thread takes them at its key polls and sleeps
// on them while the program waits. Either side holds the lock only to append or take.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace ca32k {

template <typename Event> class DeviceInbox {
  public:
    // --- The sweep's thread ---

    // Whether take would bring anything: one atomic load, for every poll.
    bool has_news() const { return news_.load(std::memory_order_relaxed); }

    // Appends what was posted since the last call, in the order posted.
    void take(std::vector<Event>& events) {
        const std::lock_guard lock(mutex_);
        events.insert(events.end(), posted_.begin(), posted_.end());
        posted_.clear();
        news_.store(false, std::memory_order_relaxed);
    }

    // Blocks until something is posted, a close is requested or the deadline passes.
    void wait(std::chrono::steady_clock::time_point deadline) {
        const auto news = [this] {
            return !posted_.empty() || closing_.load(std::memory_order_relaxed);
        };
        std::unique_lock lock(mutex_);
        if (deadline == std::chrono::steady_clock::time_point::max()) {
            arrived_.wait(lock, news);
        } else {
            arrived_.wait_until(lock, deadline, news);
        }
    }

    bool close_requested() const { return closing_.load(std::memory_order_acquire); }

    // --- The device's thread ---

    void post(const std::vector<Event>& events) {
        if (events.empty()) {
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            posted_.insert(posted_.end(), events.begin(), events.end());
            news_.store(true, std::memory_order_relaxed);
        }
        arrived_.notify_all();
    }

    void request_close() {
        {
            const std::lock_guard lock(mutex_);
            closing_.store(true, std::memory_order_release);
        }
        arrived_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Event> posted_;
    std::atomic<bool> news_{false};
    std::atomic<bool> closing_{false};
};

} // namespace ca32k
