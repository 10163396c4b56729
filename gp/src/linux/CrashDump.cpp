/*
 * Writes a dump of the process on a crash signal or on request. installCrashHandlers routes crash
 * signals to onCrash and a real-time signal to onSnapshotRequest, and setCrashDumpSettings copies
 * folder, paths and message into fixed buffers beforehand. The thread that claims dumpingThread
 * runs dumpProcess: it records its own registers, signals every other thread to record theirs into
 * the shared snapshots array and wait, reads the memory map, writes the selected dump files
 * through DumpWriter, then releases the waiting threads. After a crash the signal is raised again
 * with its default action.
 */
#include "gp/src/common/CrashDump.h"

#include "gp/src/linux/DumpWriter.h"
#include "gp/src/linux/MemoryMap.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

// Everything below the settings runs inside a signal handler: no allocation, no
// locks, no stdio; only system calls on static buffers. Writes go straight to
// the kernel, which answers EFAULT for an unreadable page where a copy in user
// space would fault again (and where a sanitizer's write() check would object
// to reading memory that the program does not own).

namespace GP {
namespace {

// After the dump, each of these signals gets its default action back and is raised again.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kMaxThreads = 256;
// At most 1 MiB of each thread's stack is copied, starting just below the stack pointer.
constexpr std::size_t kMaxStackBytes = 1 << 20;
// A full dump skips, rather than cuts, a readable mapping larger than 256 MiB.
constexpr std::size_t kMaxMappingBytes = std::size_t(256) << 20;
constexpr std::size_t kRedZone = 128;
// One second for the snapshots to arrive; a frozen thread waits ten times as long to be released.
constexpr long kSnapshotWaitNs = 1000L * 1000 * 1000;

// Filled before any crash so the handler reads them without allocating; each string is cut to 4095
// bytes and null-terminated.
struct tSettings {
    char folder[4096];
    char smallPath[4096];
    char fullPath[4096];
    unsigned selection;
    char message[4096];
};

// ready is stored after the other fields, and only slots whose ready is set are written out.
struct tThreadSnapshot {
    std::atomic<bool> ready;
    pid_t tid;
    bool crashed;
    ucontext_t context;
};

tSettings settings;
tThreadSnapshot snapshots[kMaxThreads];
// Counts every claim, even past kMaxThreads, so readers clamp it.
std::atomic<std::size_t> snapshotCount{0};
std::atomic<bool> releaseThreads{false};
// Tid of the thread doing a dump, or 0 when none; the compare-exchange on it lets only one dump
// run at a time.
std::atomic<pid_t> dumpingThread{0};
std::atomic<bool> lastResult{false};
std::atomic<bool> snapshotHandlerInstalled{false};
alignas(16) char alternateStack[1 << 16];

int snapshotSignal() {
    return SIGRTMAX - 3;
}

pid_t currentTid() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

std::uint64_t programCounter(const ucontext_t& context) {
#if defined(__x86_64__)
    return static_cast<std::uint64_t>(context.uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return context.uc_mcontext.pc;
#else
    (void)context;
    return 0;
#endif
}

std::uint64_t stackPointer(const ucontext_t& context) {
#if defined(__x86_64__)
    return static_cast<std::uint64_t>(context.uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return context.uc_mcontext.sp;
#else
    (void)context;
    return 0;
#endif
}

// Returns the saved general register array and its byte size, which enters the THRD record length;
// on other architectures the size is 0.
const void* generalRegisters(const ucontext_t& context, std::size_t& size) {
#if defined(__x86_64__)
    size = sizeof context.uc_mcontext.gregs;
    return context.uc_mcontext.gregs;
#elif defined(__aarch64__)
    size = sizeof context.uc_mcontext.regs;
    return context.uc_mcontext.regs;
#else
    size = 0;
    return &context;
#endif
}

void sleepBriefly() {
    const timespec pause{0, 1000 * 1000};
    nanosleep(&pause, nullptr);
}

long elapsedNs(const timespec& since) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - since.tv_sec) * 1000000000L + (now.tv_nsec - since.tv_nsec);
}

// fetch_add gives concurrent handlers distinct slots; the result is null once all 256 slots are
// taken.
tThreadSnapshot* claimSnapshot(pid_t tid, const ucontext_t* context, bool crashed) {
    const std::size_t index = snapshotCount.fetch_add(1);
    if (index >= kMaxThreads)
        return nullptr;
    tThreadSnapshot& slot = snapshots[index];
    slot.tid = tid;
    slot.crashed = crashed;
    std::memcpy(&slot.context, context, sizeof slot.context);
    slot.ready.store(true);
    return &slot;
}

// Other threads record their registers here and hold still, so their stacks
// are not rewritten while the dump copies them.
void onSnapshotRequest(int, siginfo_t*, void* context) {
    // errno is saved because the interrupted code may still read it.
    const int savedErrno = errno;
    claimSnapshot(currentTid(), static_cast<const ucontext_t*>(context), false);
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    // Capped at ten seconds so a thread is not held if the dump never finishes.
    while (!releaseThreads.load() && elapsedNs(start) < 10 * kSnapshotWaitNs)
        sleepBriefly();
    errno = savedErrno;
}

struct tLinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

// Signals each other thread listed in /proc/self/task, then waits up to one second until all
// signalled threads plus this one hold a slot; for example, with three other threads it waits for
// snapshotCount to reach 4.
void snapshotOtherThreads(pid_t self) {
    const int dir = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    std::size_t requested = 0;
    alignas(8) char buffer[4096];
    // Calls getdents64 directly, because opendir allocates.
    for (long n; (n = syscall(SYS_getdents64, dir, buffer, sizeof buffer)) > 0;) {
        for (long offset = 0; offset < n;) {
            const auto* entry = reinterpret_cast<const tLinuxDirent64*>(buffer + offset);
            offset += entry->d_reclen;
            pid_t tid = 0;
            // Parses the name as a decimal number; "." and ".." give 0 and are skipped.
            for (const char* c = entry->d_name; *c >= '0' && *c <= '9'; ++c)
                tid = tid * 10 + (*c - '0');
            if (tid > 0 && tid != self && syscall(SYS_tgkill, getpid(), tid, snapshotSignal()) == 0)
                ++requested;
        }
    }
    close(dir);

    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (snapshotCount.load() < requested + 1 && elapsedNs(start) < kSnapshotWaitNs)
        sleepBriefly();
}

// A THRD record holds the tid, the crashed flag, pc and sp (24 bytes) plus the raw registers; a
// STAK record follows only when sp lies in a known mapping.
void writeThread(DumpWriter& out, const tThreadSnapshot& thread) {
    std::size_t registersSize = 0;
    const void* registers = generalRegisters(thread.context, registersSize);
    out.recordHeader("THRD", 24 + registersSize);
    out.value<std::uint32_t>(static_cast<std::uint32_t>(thread.tid));
    out.value<std::uint32_t>(thread.crashed ? 1 : 0);
    out.value<std::uint64_t>(programCounter(thread.context));
    out.value<std::uint64_t>(stackPointer(thread.context));
    out.bytes(registers, registersSize);

    const std::uint64_t sp = stackPointer(thread.context);
    MemoryMap::tMapping stack;
    // The second lookup covers an sp exactly at a mapping's end, whose red zone still lies inside
    // that mapping.
    if (!MemoryMap::find(sp, stack) && !MemoryMap::find(sp - kRedZone, stack))
        return;
    // Starts 128 bytes below sp but not before the mapping; for example, sp 0x1040 in a mapping
    // starting at 0x1000 gives 0x1000.
    std::uint64_t first = sp - kRedZone < stack.start ? stack.start : sp - kRedZone;
    std::uint64_t length = stack.end - first;
    if (length > kMaxStackBytes)
        length = kMaxStackBytes;
    out.recordHeader("STAK", 16 + length);
    out.value<std::uint32_t>(static_cast<std::uint32_t>(thread.tid));
    out.value<std::uint32_t>(0);
    out.value<std::uint64_t>(first);
    out.memory(first, length);
}

// Only a file this call creates is written: never one reached through a
// symbolic link, never one that somebody else made. An old dump of our own is
// replaced; where we may not remove the name (another user's file in a shared
// folder), nothing is written.
int createDumpFile(const char* path) {
    // O_EXCL refuses any existing name, links included; O_SYNC pushes each write to disk before
    // the process ends.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_SYNC | O_CLOEXEC;
    int fd = open(path, kFlags, 0600);
    if (fd < 0 && errno == EEXIST && unlink(path) == 0)
        fd = open(path, kFlags, 0600);
    return fd;
}

// A real folder of ours that nobody else may enter.
bool isPrivateFolder(const char* path) {
    struct stat info {};
    return lstat(path, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

// The dump folder with its missing parents, made in place in the settings' buffer.
bool makeDumpFolder() {
    char* const path = settings.folder;
    if (path[0] == '\0')
        return true;
    // Cuts the string at each '/' to create that prefix, so "/a/b" makes "/a" and then "/a/b";
    // EEXIST counts as made.
    for (char* slash = path + 1;; ++slash) {
        const bool end = *slash == '\0';
        if (!end && *slash != '/')
            continue;
        *slash = '\0';
        const bool made = mkdir(path, 0700) == 0 || errno == EEXIST;
        *slash = end ? '\0' : '/';
        if (!made)
            return false;
        if (end)
            break;
    }
    // The last folder must be private even if it already existed.
    return isPrivateFolder(path);
}

// The header holds the magic, format 1, level, signal, pid, fault address, thread count and
// padding; returns false if the folder, the file, a write or the close fails.
bool writeDump(const char* path, unsigned level, int signal, std::uint64_t faultAddress) {
    if (!makeDumpFolder())
        return false;
    const int fd = createDumpFile(path);
    if (fd < 0)
        return false;
    DumpWriter out(fd);
    std::size_t threads = snapshotCount.load();
    if (threads > kMaxThreads)
        threads = kMaxThreads;

    out.bytes("TARNDUMP", 8);
    out.value<std::uint32_t>(1);
    out.value<std::uint32_t>(level);
    out.value<std::int32_t>(signal);
    out.value<std::int32_t>(getpid());
    out.value<std::uint64_t>(faultAddress);
    out.value<std::uint32_t>(static_cast<std::uint32_t>(threads));
    out.value<std::uint32_t>(0);

    for (std::size_t i = 0; i < threads; ++i)
        if (snapshots[i].ready.load())
            writeThread(out, snapshots[i]);

    out.recordHeader("MAPS", MemoryMap::size());
    out.bytes(MemoryMap::text(), MemoryMap::size());

    // Only a full dump copies memory: readable mappings up to 256 MiB, without [vvar] or
    // [vsyscall].
    if (level == kFullDump) {
        std::size_t position = 0;
        for (MemoryMap::tMapping m; MemoryMap::next(position, m);) {
            const std::uint64_t size = m.end - m.start;
            if (!m.readable || m.kernelPages || size > kMaxMappingBytes)
                continue;
            out.recordHeader("MEMR", 8 + size);
            out.value<std::uint64_t>(m.start);
            out.memory(m.start, size);
        }
    }
    const bool written = out.ok();
    return close(fd) == 0 && written;
}

// Retries on EINTR and resumes after short writes; any other error ends it silently.
void writeText(const char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t n = DumpWriter::rawWrite(STDERR_FILENO, text, length);
        if (n <= 0 && errno != EINTR)
            return;
        if (n > 0)
            text += n, length -= static_cast<std::size_t>(n);
    }
}

// Clears state left by a previous dump before claiming slot 0 for this thread, which is marked
// crashed only when a signal is given.
bool dumpProcess(const ucontext_t* context, int signal, std::uint64_t faultAddress) {
    const pid_t self = currentTid();
    snapshotCount.store(0);
    releaseThreads.store(false);
    for (tThreadSnapshot& slot : snapshots)
        slot.ready.store(false);
    claimSnapshot(self, context, signal != 0);
    // Without our handler the snapshot signal would end the process.
    if (snapshotHandlerInstalled.load())
        snapshotOtherThreads(self);
    MemoryMap::read();

    bool result = true;
    if (settings.selection & kFullDump)
        result = writeDump(settings.fullPath, kFullDump, signal, faultAddress) && result;
    if (settings.selection & kSmallDump)
        result = writeDump(settings.smallPath, kSmallDump, signal, faultAddress) && result;
    // Released only after both files are written, so the stacks stay as they were dumped.
    releaseThreads.store(true);
    lastResult.store(result);

    if (settings.message[0] != '\0')
        writeText(settings.message);
    return result;
}

void onCrash(int signal, siginfo_t* info, void* context) {
    const pid_t self = currentTid();
    pid_t expected = 0;
    if (!dumpingThread.compare_exchange_strong(expected, self)) {
        // A crash inside the dump itself ends at once; a second thread crashing
        // meanwhile waits for the first to finish the process.
        if (expected != self)
            for (;;)
                sleepBriefly();
    } else {
        dumpProcess(static_cast<const ucontext_t*>(context), signal,
                    reinterpret_cast<std::uint64_t>(info ? info->si_addr : nullptr));
    }
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigaction(signal, &defaultAction, nullptr);
    raise(signal);
}

// Copies at most capacity - 1 bytes and always terminates the string; for example, capacity 4 and
// "abcdef" give "abc".
void copyLimited(char* destination, std::size_t capacity, const std::string& source) {
    const std::size_t length = source.size() < capacity - 1 ? source.size() : capacity - 1;
    std::memcpy(destination, source.data(), length);
    destination[length] = '\0';
}

} // namespace

// Caption and text are joined in UTF-8 here, so the handler only copies bytes; an empty text means
// no message.
void setCrashDumpSettings(const tCrashDumpSettings& s) {
    copyLimited(settings.folder, sizeof settings.folder, s.folder);
    copyLimited(settings.smallPath, sizeof settings.smallPath, s.smallDumpPath);
    copyLimited(settings.fullPath, sizeof settings.fullPath, s.fullDumpPath);
    settings.selection = s.selection & (kSmallDump | kFullDump);
    std::string message;
    if (!s.messageText.empty())
        message = toUtf8(s.messageCaption) + ": " + toUtf8(s.messageText) + "\n";
    copyLimited(settings.message, sizeof settings.message, message);
}

// Crash signals run on the alternate stack; SA_RESTART lets the frozen threads' interrupted system
// calls resume.
void installCrashHandlers() {
    // A stack overflow leaves no stack to run the handler on.
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals)
        sigaction(signal, &action, nullptr);

    struct sigaction snapshot {};
    snapshot.sa_sigaction = onSnapshotRequest;
    snapshot.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&snapshot.sa_mask);
    snapshotHandlerInstalled.store(sigaction(snapshotSignal(), &snapshot, nullptr) == 0);
}

// Dumps without a crash, with signal and fault address 0, and returns false while another dump
// runs. Clearing dumpingThread afterwards allows later dumps.
bool writeCrashDumpNow() {
    pid_t expected = 0;
    if (!dumpingThread.compare_exchange_strong(expected, currentTid()))
        return false;
    ucontext_t context;
    getcontext(&context);
    const bool result = dumpProcess(&context, 0, 0);
    dumpingThread.store(0);
    return result;
}

bool lastCrashDumpSucceeded() {
    return lastResult.load();
}

namespace {

// An existing folder counts only when it is a real folder of ours that nobody
// else may enter; a missing one is made when a dump is written.
bool isMissingOrPrivate(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    return isPrivateFolder(path.c_str());
}

} // namespace

// Returns $XDG_STATE_HOME/name, else $HOME/.local/state/name. The result is empty when neither
// variable is an absolute path, when name is empty or holds a '/', or when the folder exists but
// is not private.
std::string crashDumpFolder(const std::string& name) {
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        base = state;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        base = std::string(home) + "/.local/state";
    else
        return {};
    const std::string folder = base + "/" + name;
    if (name.empty() || name.find('/') != std::string::npos || !isMissingOrPrivate(folder))
        return {};
    return folder;
}

} // namespace GP
