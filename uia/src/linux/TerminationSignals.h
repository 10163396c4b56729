#pragma once

namespace UIA {

class MessageLoop;

// SIGTERM, SIGINT and SIGHUP, caught while this lives and handed to the
// application on the UI thread as kTerminateRequestEvent, so that it decides
// how to end (an update may be running) instead of the process dying at once.
class TerminationSignals {
public:
    explicit TerminationSignals(MessageLoop& loop);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void deliver();

    MessageLoop& loop_;
    int sourceId_ = 0;
};

} // namespace UIA
