#include "updater/KeyboardLock.h"

#include "gp/src/common/Sha256.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kMaxPlainName = 128;

// /run/lock is where the system keeps device locks, writable by every user so
// that all of them meet on the same file; /tmp stands in where it is missing.
std::string lockDirectory() {
    for (const char* directory : {"/run/lock", "/tmp"}) {
        struct stat info;
        if (stat(directory, &info) == 0 && S_ISDIR(info.st_mode) && access(directory, W_OK) == 0)
            return directory;
    }
    return "/tmp";
}

// Serial numbers come from the device: anything but letters, digits, '-' and
// '.' is written as %XX, so that every key makes one plain file name.
std::string fileName(const std::string& key) {
    std::string name = "tarn-keyboard-";
    for (const unsigned char c : key) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.') {
            name += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            name += escaped;
        }
    }
    // A file name holds at most 255 bytes: a long key is named by its digest,
    // a fixed length whatever the device sends.
    if (name.size() + 5 > kMaxPlainName)
        name = "tarn-keyboard-sha256-" +
               GP::sha256Hex(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    return name + ".lock";
}

// Another user's lock file in a sticky directory may refuse O_CREAT and
// writing, but any readable descriptor can be locked: open what is there
// first, create only when nothing is.
int openLockFile(const std::string& path, bool& writable) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        writable = fd >= 0;
        if (fd < 0 && errno == EACCES)
            fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        writable = fd >= 0;
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

pid_t readHolder(int fd) {
    char text[32] = {};
    const ssize_t length = pread(fd, text, sizeof text - 1, 0);
    if (length <= 0)
        return 0;
    const long pid = std::strtol(text, nullptr, 10);
    return pid > 0 ? static_cast<pid_t>(pid) : 0;
}

} // namespace

KeyboardLock::~KeyboardLock() {
    release();
}

// The holder removes the file when it is done, so a process that opened the
// file before the removal may lock a file that no longer has a name: it checks
// that its locked file is still the one at the path, and starts again if not.
KeyboardLock::eResult KeyboardLock::acquire(const std::string& key) {
    release();
    holder_ = 0;
    error_.clear();
    const std::string path = lockDirectory() + "/" + fileName(key);
    for (int attempt = 0; attempt < 10; ++attempt) {
        bool writable = false;
        const int fd = openLockFile(path, writable);
        if (fd < 0) {
            error_ = path + ": " + std::strerror(errno);
            return kUnavailable;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int failure = errno;
            if (failure == EWOULDBLOCK)
                holder_ = readHolder(fd);
            close(fd);
            if (failure == EWOULDBLOCK)
                return kBusy;
            error_ = path + ": " + std::strerror(failure);
            return kUnavailable;
        }
        struct stat locked, named;
        if (fstat(fd, &locked) != 0 || stat(path.c_str(), &named) != 0 ||
            locked.st_ino != named.st_ino || locked.st_dev != named.st_dev) {
            close(fd);
            continue;
        }
        // The pid only improves the message of a process that is refused.
        if (writable && ftruncate(fd, 0) == 0) {
            const std::string pid = std::to_string(getpid()) + "\n";
            const ssize_t written = pwrite(fd, pid.data(), pid.size(), 0);
            (void)written;
        }
        fd_ = fd;
        path_ = path;
        return kLocked;
    }
    error_ = path + ": keeps being replaced";
    return kUnavailable;
}

void KeyboardLock::release() {
    if (fd_ < 0)
        return;
    // Another user's file in the sticky directory cannot be removed; it stays, harmless.
    unlink(path_.c_str());
    close(fd_);
    fd_ = -1;
    path_.clear();
}

std::string KeyboardLock::keyFor(const std::string& serial, const std::string& location,
                                 bool simulated) {
    std::string key = serial.empty() ? "at-" + location : serial;
    if (simulated)
        key = "simulated-" + std::to_string(getppid()) + "-" + key;
    return key;
}
