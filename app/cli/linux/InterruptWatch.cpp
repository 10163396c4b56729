#include "app/cli/InterruptWatch.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> interrupts{0};
struct sigaction previousInt, previousTerm;

void onInterrupt(int) {
    interrupts.fetch_add(1);
}

} // namespace

InterruptWatch::InterruptWatch() {
    interrupts.store(0);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
}

InterruptWatch::~InterruptWatch() {
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
}

int InterruptWatch::count() const {
    return interrupts.load();
}
