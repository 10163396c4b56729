/*
 * Emits dump bytes with raw write system calls. bytes retries on EINTR and short writes and clears
 * ok_ on failure. memory copies process memory in 64 KiB chunks, and recordHeader writes a 16-byte
 * header of tag, padding and length.
 */
#include "gp/src/linux/DumpWriter.h"

#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

namespace GP {
namespace {

// Supplies the filler for unreadable chunks; its size also sets the chunk size used in memory.
const unsigned char zeros[1 << 16] = {};

} // namespace

ssize_t DumpWriter::rawWrite(int fd, const void* data, std::size_t size) {
    return syscall(SYS_write, fd, data, size);
}

void DumpWriter::bytes(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (ok_ && size > 0) {
        const ssize_t n = rawWrite(fd_, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok_ = false;
            return;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

void DumpWriter::memory(std::uint64_t address, std::size_t size) {
    while (ok_ && size > 0) {
        const std::size_t chunk = size < sizeof zeros ? size : sizeof zeros;
        const ssize_t n = rawWrite(fd_, reinterpret_cast<const void*>(address), chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // EFAULT means the chunk is unreadable, so it is written as zeros and skipped whole.
        if (n < 0 && errno == EFAULT)
            bytes(zeros, chunk);
        else if (n <= 0)
            ok_ = false;
        const std::size_t done = n > 0 ? static_cast<std::size_t>(n) : chunk;
        address += done;
        size -= done;
    }
}

void DumpWriter::recordHeader(const char (&tag)[5], std::uint64_t length) {
    bytes(tag, 4);
    value<std::uint32_t>(0);
    value<std::uint64_t>(length);
}

} // namespace GP
