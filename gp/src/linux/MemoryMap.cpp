/*
 * Reads /proc/self/maps into a 1 MiB static buffer and parses it on demand. read fills the buffer,
 * and next parses one line into start, end, the read permission and a kernel-page flag. find scans
 * the lines with next for the mapping that holds an address. Both next and find see only what the
 * last read captured.
 */
#include "gp/src/linux/MemoryMap.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace GP {
namespace {

char mapsText[1 << 20];
std::size_t mapsLength = 0;

} // namespace

const char* MemoryMap::text() {
    return mapsText;
}

std::size_t MemoryMap::size() {
    return mapsLength;
}

void MemoryMap::read() {
    mapsLength = 0;
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Stops at end of file, at a read error, or when the buffer is full; a longer map is cut.
    for (ssize_t n; mapsLength < sizeof mapsText &&
                    (n = ::read(fd, mapsText + mapsLength, sizeof mapsText - mapsLength)) > 0;)
        mapsLength += static_cast<std::size_t>(n);
    close(fd);
}

bool MemoryMap::next(std::size_t& position, tMapping& mapping) {
    if (position >= mapsLength)
        return false;
    const char* line = mapsText + position;
    const char* lineEnd = static_cast<const char*>(std::memchr(line, '\n', mapsLength - position));
    if (!lineEnd)
        lineEnd = mapsText + mapsLength;
    position = static_cast<std::size_t>(lineEnd - mapsText) + 1;

    // Parses lowercase hex up to the first other character, so "7f00-7f80" gives 0x7f00 and stops
    // at '-'; the ++c after each call skips the separator.
    auto hex = [&](const char*& c) {
        std::uint64_t value = 0;
        for (;; ++c) {
            const char d = *c;
            const int digit = d >= '0' && d <= '9'   ? d - '0'
                              : d >= 'a' && d <= 'f' ? d - 'a' + 10
                                                     : -1;
            if (digit < 0 || c >= lineEnd)
                return value;
            value = value * 16 + static_cast<std::uint64_t>(digit);
        }
    };
    const char* c = line;
    mapping.start = hex(c);
    ++c;
    mapping.end = hex(c);
    ++c;
    mapping.readable = c < lineEnd && *c == 'r';
    const std::size_t length = static_cast<std::size_t>(lineEnd - line);
    mapping.kernelPages =
        memmem(line, length, "[vvar]", 6) || memmem(line, length, "[vsyscall]", 10);
    return true;
}

bool MemoryMap::find(std::uint64_t address, tMapping& found) {
    std::size_t position = 0;
    for (tMapping mapping; next(position, mapping);)
        if (address >= mapping.start && address < mapping.end) {
            found = mapping;
            return true;
        }
    return false;
}

} // namespace GP
