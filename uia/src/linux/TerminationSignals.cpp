/*
 * Routes SIGTERM, SIGINT and SIGHUP through a nonblocking self-pipe. The handler writes the signal
 * number as one byte, and the loop's source reads each byte and posts a kTerminateRequestEvent to
 * the current application. Previous actions are saved on install and restored on destruction.
 */
#include "uia/src/linux/TerminationSignals.h"

#include "uia/src/Application.h"
#include "uia/src/Events.h"
#include "uia/src/MessageLoop.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace UIA {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may only write: the signal number goes through a pipe to the loop.
int gPipe[2] = {-1, -1};
struct sigaction gPrevious[3];

void onSignal(int number) {
    // write may change errno, and the interrupted code may still be reading it.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    const ssize_t written = write(gPipe[1], &byte, 1);
    (void)written;
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(MessageLoop& loop) : loop_(loop) {
    // While one instance holds the pipe, another installs nothing and keeps sourceId_ zero, so its
    // destructor leaves the first one's pipe alone.
    if (gPipe[0] >= 0 || pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    sourceId_ = loop_.waiter().addSource(gPipe[0], [this] { deliver(); });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &action, &gPrevious[i]);
}

TerminationSignals::~TerminationSignals() {
    if (!sourceId_)
        return;
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &gPrevious[i], nullptr);
    loop_.waiter().removeSource(sourceId_);
    close(gPipe[0]);
    close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
}

void TerminationSignals::deliver() {
    unsigned char byte;
    // Drains every queued signal. The nonblocking read fails once the pipe is empty, and a signal
    // arriving with no application is dropped.
    while (read(gPipe[0], &byte, 1) == 1) {
        Application* application = Application::current();
        if (!application)
            continue;
        tMessage message;
        message.target = application;
        message.eventCode = kTerminateRequestEvent;
        message.data = std::make_shared<int>(byte);
        loop_.post(std::move(message));
    }
}

} // namespace UIA
