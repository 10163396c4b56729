/*
 * Counts SIGINT and SIGTERM while an InterruptWatch lives, and a SIGHUP as at most one; the
 * destructor puts back the handlers it replaced.
 */
#include "app/cli/InterruptWatch.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> interrupts{0};
struct sigaction previousInt, previousTerm, previousHup;

void onInterrupt(int) {
    interrupts.fetch_add(1);
}

void onHangUp(int) {
    int none = 0;
    // A hang-up counts only while nothing is counted yet, so by itself it never reaches a count of
    // 2.
    interrupts.compare_exchange_strong(none, 1);
}

} // namespace

InterruptWatch::InterruptWatch() {
    // Each new watch starts the count again at 0.
    interrupts.store(0);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
    action.sa_handler = onHangUp;
    sigaction(SIGHUP, &action, &previousHup);
}

InterruptWatch::~InterruptWatch() {
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGHUP, &previousHup, nullptr);
}

int InterruptWatch::count() const {
    return interrupts.load();
}
