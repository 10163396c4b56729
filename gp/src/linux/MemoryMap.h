#pragma once

#include <cstddef>
#include <cstdint>

namespace GP {

// The process's memory map (/proc/self/maps), read into a static buffer so
// that a crash handler can read and walk it without allocating.
class MemoryMap {
public:
    struct tMapping {
        std::uint64_t start;
        std::uint64_t end;
        bool readable;
        bool kernelPages; // [vvar], [vsyscall]: reading them can fault
    };

    // Reads the map as it is now, replacing the last one read.
    static void read();
    static const char* text();
    static std::size_t size();
    // Walks the map one line at a time from `position` (0 first); false at the end.
    static bool next(std::size_t& position, tMapping& mapping);
    // The mapping that holds `address`.
    static bool find(std::uint64_t address, tMapping& found);
};

} // namespace GP
