#pragma once

#include <atomic>
#include <memory>

// The result of an update: 0 while the worker runs, 1 done, -1 not started or
// the model is not in the catalogue, -2 a download failed. The worker writes it
// once, at its end; the UI thread polls it on every tick.
//
// A handle: copies share one value. The worker keeps its own copy, so a worker
// that outlives its starter (the user quit during an update) never writes to
// freed memory.
class UpdateStatus {
public:
    static constexpr int kRunning = 0;
    static constexpr int kDone = 1;
    static constexpr int kNotStarted = -1;
    static constexpr int kDownloadFailed = -2;

    UpdateStatus() : value_(std::make_shared<std::atomic<int>>(kNotStarted)) {}

    int get() const { return value_->load(); }
    void set(int value) { value_->store(value); }

private:
    std::shared_ptr<std::atomic<int>> value_;
};
