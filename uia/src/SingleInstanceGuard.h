#pragma once

#include "gp/src/common/String.h"
#include "uia/src/Events.h"

#include <functional>
#include <string>
#include <vector>

namespace UIA {

class Application;
class MessageLoop;

// Lets one instance of the program run per user and instance name. A second
// start hands its file argument to the first, asks it to come to the front and
// is told to end.
class SingleInstanceGuard {
public:
    using CopyDataHandler = std::function<void(const tCopyDataEvent&)>;
    using RaiseHandler = std::function<void()>;

    explicit SingleInstanceGuard(GP::String instanceName);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // True: this is the one instance and now listens for later starts. False:
    // another instance of this user runs and has been given `arguments[0]` (when
    // it names an existing file, as copy data kOpenFileCopyDataId with the
    // UTF-16 path and its terminating zero) and a request to come to the front.
    bool acquire(const std::vector<std::string>& arguments);

    // Where the requests of later starts go; they are read on the loop's thread.
    void listen(MessageLoop& loop, CopyDataHandler onCopyData, RaiseHandler onRaise);
    // The usual wiring: copy data becomes a kCopyDataEvent of the application,
    // a raise request raises its main window.
    void listen(MessageLoop& loop, Application& application);

    // The user's own socket name for an instance name (no leading zero byte).
    static std::string socketName(const GP::String& instanceName, unsigned userId);

private:
    void acceptOne();

    GP::String instanceName_;
    int listener_ = -1;
    MessageLoop* loop_ = nullptr;
    int sourceId_ = 0;
    CopyDataHandler onCopyData_;
    RaiseHandler onRaise_;
};

} // namespace UIA
