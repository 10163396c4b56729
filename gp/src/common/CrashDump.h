#pragma once

#include "gp/src/common/String.h"

#include <string>

namespace GP {

enum eDumpSelection : unsigned { kSmallDump = 1u << 0, kFullDump = 1u << 1 };

struct tCrashDumpSettings {
    std::string smallDumpPath;
    std::string fullDumpPath;
    unsigned selection = kSmallDump; // bit 0 small, bit 1 full
    // Shown after the dumps are written; nothing is shown when the text is empty.
    String messageText;
    String messageCaption;
    // The folder of the dumps, made (mode 0700, with its parents) only when a
    // dump is written, and then used only when it is a folder of the user's
    // alone. Empty: the paths' folders must exist.
    std::string folder;
};

// The user's own folder for dumps: $XDG_STATE_HOME/<name>, else
// ~/.local/state/<name>. Nothing is made here: a program that never crashes
// writes nothing (tCrashDumpSettings::folder makes it). Empty when there is no
// such place, or when the folder exists and is not a folder of the user's alone
// (a symbolic link, another owner, open to others). Dumps are created there with mode 0600, never
// through a symbolic link and never into a file that already exists.
std::string crashDumpFolder(const std::string& name);

// Copies the settings to where the crash handler reaches them without allocating.
void setCrashDumpSettings(const tCrashDumpSettings& settings);

// Handles SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT: writes the selected dumps
// (full first, then small), shows the message, then lets the signal's default
// action end the process.
void installCrashHandlers();

// Writes the selected dumps of the process as it is now, without crashing.
// True only when every selected dump was written.
bool writeCrashDumpNow();

// The result of the most recent dump, written by a crash or by writeCrashDumpNow.
bool lastCrashDumpSucceeded();

// Dump file format (little-endian, this machine's word size):
//   header:  "TARNDUMP", u32 format (1), u32 selection bit of this file (1 small, 2 full),
//            i32 signal (0 when not crashing), i32 process id, u64 fault address,
//            u32 thread count, u32 reserved
//   records: char[4] tag, u32 reserved, u64 payload length, payload
//     "THRD"  u32 thread id, u32 crashed (1 for the thread that crashed), u64 pc, u64 sp,
//             then the thread's general registers as the kernel saved them
//     "STAK"  u32 thread id, u32 reserved, u64 first address, then the stack's bytes
//             from just below the stack pointer to the top of its mapping (at most 1 MiB)
//     "MAPS"  the process's memory map, as text
//     "MEMR"  full dump only: u64 first address, then the bytes of one readable mapping
//             (mappings over 256 MiB and the kernel's own pages are left out)
// A small dump holds every thread's registers and stack and the memory map; a
// full dump adds every readable mapping.

} // namespace GP
