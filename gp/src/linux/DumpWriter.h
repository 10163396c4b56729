#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace GP {

// Writes a dump file straight to the kernel, without allocating: usable in a
// crash handler. The first failed write makes every later one a no-op.
class DumpWriter {
public:
    explicit DumpWriter(int fd) : fd_(fd) {}
    bool ok() const { return ok_; }

    void bytes(const void* data, std::size_t size);
    // Copies process memory; a page that cannot be read becomes zeros, so the
    // record keeps the length its header announced.
    void memory(std::uint64_t address, std::size_t size);
    template <typename T> void value(T v) { bytes(&v, sizeof v); }
    void recordHeader(const char (&tag)[5], std::uint64_t length);

    // write(2) itself: the kernel answers EFAULT for an unreadable page where
    // a copy in user space would fault again.
    static ssize_t rawWrite(int fd, const void* data, std::size_t size);

private:
    int fd_;
    bool ok_ = true;
};

} // namespace GP
