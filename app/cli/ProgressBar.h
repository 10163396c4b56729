#pragma once

#include "vhl2/src/TransferProgress.h"

#include <mutex>
#include <string>

// The download's progress, handed over from the worker thread and drawn by the
// main thread, so the worker never waits for the terminal.
class ProgressBar {
public:
    explicit ProgressBar(bool interactive) : interactive_(interactive) {}

    // Worker thread.
    void update(const VHL2::tTransferProgress& progress);
    // Main thread: draws what changed since the last call.
    void draw();
    // Main thread: ends the current line, if one is open.
    void finish();
    // Any thread: whether the last report was the final one of an image of this kind.
    bool completed(VHL2::tTransferProgress::eKind kind);

    static std::string render(const VHL2::tTransferProgress& progress);

private:
    void show(const VHL2::tTransferProgress& progress);

    std::mutex mutex_;
    VHL2::tTransferProgress latest_;
    // The last report of an image that ended between two draws, so each image's
    // line is shown complete even when the next one started meanwhile.
    VHL2::tTransferProgress ended_;
    bool endedPending_ = false;
    bool changed_ = false;
    bool reported_ = false;
    bool lineOpen_ = false;
    int lastQuarter_ = -1;
    VHL2::tTransferProgress::eKind lastKind_ = VHL2::tTransferProgress::kDfuDownload;
    const bool interactive_;
};
