#include "uia/src/SingleInstanceGuard.h"

#include "gp/src/common/Log.h"
#include "uia/src/Application.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/WindowBase.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace UIA {

namespace {

// One frame: kind and length (32 bits each, host order: both ends are this
// program on this machine), then the bytes.
constexpr std::uint32_t kRaiseRequest = 1;
constexpr std::size_t kMaxFrameBytes = 64 * 1024;
// For the whole connection: the loop waits no longer for any neighbour.
constexpr std::chrono::milliseconds kConnectionDeadline(500);

using Deadline = std::chrono::steady_clock::time_point;

sockaddr_un addressOf(const std::string& name, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The abstract namespace: a leading zero byte, no file, gone with the process.
    const std::size_t size = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), size);
    length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size);
    return address;
}

bool peerIsUs(int socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == getuid();
}

bool writeAll(int socket, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = send(socket, bytes, size, MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

// False when the peer ends, fails or has not sent it all by the deadline.
bool readAll(int socket, void* data, std::size_t size, Deadline deadline) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{socket, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return false;
        const ssize_t got = recv(socket, bytes, size, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= std::size_t(got);
    }
    return true;
}

bool sendFrame(int socket, std::uint32_t kind, const std::vector<std::uint8_t>& bytes) {
    const std::uint32_t header[2] = {kind, std::uint32_t(bytes.size())};
    return writeAll(socket, header, sizeof header) && writeAll(socket, bytes.data(), bytes.size());
}

// The path of the first argument when it names an existing file, as UTF-16 with its zero.
std::vector<std::uint8_t> fileArgument(const std::vector<std::string>& arguments) {
    std::error_code error;
    if (arguments.empty() || arguments[0].empty() ||
        !std::filesystem::is_regular_file(arguments[0], error))
        return {};
    // The running instance has a working directory of its own.
    std::filesystem::path path = std::filesystem::absolute(arguments[0], error);
    if (error)
        return {};
    GP::String text = GP::fromUtf8(path.string());
    text.push_back(u'\0');
    std::vector<std::uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(std::uint8_t(unit & 0xFF));
        bytes.push_back(std::uint8_t(unit >> 8));
    }
    return bytes;
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(GP::String instanceName)
    : instanceName_(std::move(instanceName)) {}

SingleInstanceGuard::~SingleInstanceGuard() {
    if (loop_)
        loop_->waiter().removeSource(sourceId_);
    if (listener_ >= 0)
        close(listener_);
}

std::string SingleInstanceGuard::socketName(const GP::String& instanceName, unsigned userId) {
    return GP::toUtf8(instanceName) + "." + std::to_string(userId);
}

bool SingleInstanceGuard::acquire(const std::vector<std::string>& arguments) {
    if (listener_ >= 0)
        return true;
    socklen_t length;
    const sockaddr_un address = addressOf(socketName(instanceName_, getuid()), length);
    // Twice: a first instance may end between our bind and our connect.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listener < 0)
            return true; // no guard is better than no program
        if (bind(listener, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
            ::listen(listener, 8) == 0) {
            listener_ = listener;
            return true;
        }
        close(listener);

        const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (client < 0)
            return true;
        if (connect(client, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
            close(client);
            continue;
        }
        if (!peerIsUs(client)) {
            // Someone else holds our name: hand them nothing and run unguarded.
            GP::log("UIA.SingleInstance",
                    u"the instance socket belongs to another user; it is not used");
            close(client);
            return true;
        }
        const std::vector<std::uint8_t> path = fileArgument(arguments);
        if (!path.empty())
            sendFrame(client, kOpenFileCopyDataId, path);
        sendFrame(client, kRaiseRequest, {});
        close(client);
        return false;
    }
    return true;
}

void SingleInstanceGuard::listen(MessageLoop& loop, CopyDataHandler onCopyData,
                                 RaiseHandler onRaise) {
    onCopyData_ = std::move(onCopyData);
    onRaise_ = std::move(onRaise);
    if (listener_ < 0 || loop_)
        return;
    loop_ = &loop;
    sourceId_ = loop.waiter().addSource(listener_, [this] { acceptOne(); });
}

void SingleInstanceGuard::listen(MessageLoop& loop, Application& application) {
    listen(
        loop,
        [&loop, &application](const tCopyDataEvent& data) {
            tMessage message;
            message.target = &application;
            message.eventCode = kCopyDataEvent;
            message.data = std::make_shared<tCopyDataEvent>(data);
            loop.post(std::move(message));
        },
        [&loop, &application] {
            // Queued behind the copy data, so the file arrives before the window comes forward.
            loop.postCall([&application] {
                if (WindowBase* window = application.mainWindow())
                    window->raise();
            });
        });
}

void SingleInstanceGuard::acceptOne() {
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
        return;
    if (!peerIsUs(connection)) {
        close(connection);
        return;
    }
    // A second start writes its few bytes at once: at most one file and the
    // raise request, within one deadline. What trickles or floods is dropped.
    const Deadline deadline = std::chrono::steady_clock::now() + kConnectionDeadline;
    bool fileSeen = false;
    std::uint32_t header[2];
    while (readAll(connection, header, sizeof header, deadline) && header[1] <= kMaxFrameBytes) {
        const bool raise = header[0] == kRaiseRequest;
        if (!raise && fileSeen)
            break;
        tCopyDataEvent frame;
        frame.identifier = header[0];
        frame.bytes.resize(header[1]);
        if (!readAll(connection, frame.bytes.data(), frame.bytes.size(), deadline))
            break;
        if (raise) {
            if (onRaise_)
                onRaise_();
            break;
        }
        fileSeen = true;
        if (onCopyData_)
            onCopyData_(frame);
    }
    close(connection);
}

} // namespace UIA
