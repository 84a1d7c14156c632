// A job on a thread of its own, with a cancel flag the job reads between its steps. The
// destructor cancels and waits, so the job never outlives what it works on.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace trevix {

class CCancellableThread {
public:
    using Job = std::function<void(const std::atomic<bool>& cancel)>;

    explicit CCancellableThread(Job job)
        : thread_([this, job = std::move(job)] { job(cancel_); }) {}
    ~CCancellableThread() {
        Cancel();
        Wait();
    }
    CCancellableThread(const CCancellableThread&) = delete;
    CCancellableThread& operator=(const CCancellableThread&) = delete;

    void Cancel() { cancel_.store(true); }
    // Waits for the thread; does nothing when called from the job itself (its last report).
    void Wait() {
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
            thread_.join();
    }

private:
    std::atomic<bool> cancel_{false};
    std::thread thread_; // last: the job starts once the flag exists
};

} // namespace trevix
