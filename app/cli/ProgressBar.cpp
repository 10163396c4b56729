/*
 * Shows transfer progress on stdout: update records the latest report under the mutex, and draw
 * copies it under the lock and prints outside it. finish prints what is pending and closes the
 * line.
 */
#include "app/cli/ProgressBar.h"

#include <cstdio>

void ProgressBar::update(const VHL2::tTransferProgress& progress) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A kind change before the previous report was drawn keeps that report, so draw can still show
    // where the previous transfer ended.
    if (changed_ && latest_.kind != progress.kind) {
        ended_ = latest_;
        endedPending_ = true;
    }
    latest_ = progress;
    changed_ = true;
    reported_ = true;
}

bool ProgressBar::completed(VHL2::tTransferProgress::eKind kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    return reported_ && latest_.kind == kind && latest_.blocksSent == latest_.totalBlocks;
}

std::string ProgressBar::render(const VHL2::tTransferProgress& p) {
    constexpr int kWidth = 30;
    // Widened to 64 bits before multiplying; 512 of 2048 bytes fills 512*30/2048 = 7 of 30 cells,
    // and zero total bytes fills none.
    const int filled =
        p.totalBytes ? static_cast<int>(std::uint64_t(p.bytesSent) * kWidth / p.totalBytes) : 0;
    const char* image =
        p.kind == VHL2::tTransferProgress::kDfuDownload ? "main image     " : "auxiliary image";
    char line[160];
    std::snprintf(line, sizeof line, "%s [%s%s] %6u / %u bytes, %u / %u %s", image,
                  std::string(filled, '#').c_str(), std::string(kWidth - filled, '.').c_str(),
                  p.bytesSent, p.totalBytes, p.blocksSent, p.totalBlocks,
                  p.kind == VHL2::tTransferProgress::kDfuDownload ? "blocks" : "chunks");
    return line;
}

void ProgressBar::draw() {
    VHL2::tTransferProgress progress, ended;
    bool hadEnded = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!changed_)
            return;
        changed_ = false;
        progress = latest_;
        // Takes the pending flag and clears it in one step.
        std::swap(hadEnded, endedPending_);
        ended = ended_;
    }
    if (hadEnded)
        show(ended);
    show(progress);
}

void ProgressBar::show(const VHL2::tTransferProgress& progress) {
    if (progress.kind != lastKind_) {
        if (lineOpen_)
            std::printf("\n");
        lineOpen_ = false;
        lastQuarter_ = -1;
    }
    lastKind_ = progress.kind;
    if (interactive_) {
        std::printf("\r%s", render(progress).c_str());
        lineOpen_ = true;
    } else {
        // A log or a pipe gets one line per quarter, not a flood of carriage returns.
        const int quarter =
            progress.totalBlocks ? int(progress.blocksSent * 4 / progress.totalBlocks) : 4;
        if (quarter == lastQuarter_)
            return;
        lastQuarter_ = quarter;
        std::printf("%s\n", render(progress).c_str());
    }
    std::fflush(stdout);
}

void ProgressBar::finish() {
    draw();
    if (lineOpen_)
        std::printf("\n");
    lineOpen_ = false;
    // Resetting the quarter lets a later transfer of the same kind print its lines again.
    lastQuarter_ = -1;
}
