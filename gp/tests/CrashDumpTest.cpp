/*
 * Tests the crash dump writer end to end: a forked child installs the handlers and crashes, and
 * the parent parses the files it left and the message written to standard error. readDump walks
 * the dump format just far enough to count thread records and gather stack, map and memory bytes,
 * so each test checks content rather than raw offsets. Other tests call writeCrashDumpNow directly
 * to check how a failed file creation is reported, that a planted link is replaced, and how the
 * dump folder under XDG_STATE_HOME is chosen and guarded. Each test gets its own temporary
 * directory, which is removed afterwards.
 */
#include "gp/src/common/CrashDump.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Distinct byte patterns searched for in the dumps; one is put on the crashing thread's stack and
// the other in heap memory, so a match shows which region a dump captured.
const char kStackMarker[] = "STACK-MARKER-5f3a";
const char kHeapMarker[] = "HEAP-MARKER-91c7";

// Summary of one parsed dump; the counters stay zero and the strings empty when the file is
// missing or lacks the header.
struct tDump {
    std::uint32_t level = 0;
    std::int32_t signal = 0;
    int threads = 0;
    int crashedThreads = 0;
    std::string stacks;
    std::string maps;
    std::string memory;
};

// Reads the whole file, checks the 8-byte tag and a 40-byte header, then steps through records
// made of a 4-byte tag, a 64-bit length at offset 8 and the payload after 16 bytes. Numbers are
// copied in host byte order. A record whose stated length runs past the end stops the walk and
// keeps what was already gathered. A thread record counts as crashed when payload byte 4 is 1;
// stack and memory payloads drop a leading 16- and 8-byte header before their bytes are appended.
tDump readDump(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string bytes = buffer.str();
    tDump dump;
    if (bytes.size() < 40 || bytes.compare(0, 8, "TARNDUMP") != 0)
        return dump;
    std::memcpy(&dump.level, bytes.data() + 12, 4);
    std::memcpy(&dump.signal, bytes.data() + 16, 4);
    for (std::size_t at = 40; at + 16 <= bytes.size();) {
        const std::string tag = bytes.substr(at, 4);
        std::uint64_t length;
        std::memcpy(&length, bytes.data() + at + 8, 8);
        const std::string payload = bytes.substr(at + 16, length);
        if (payload.size() != length)
            break;
        if (tag == "THRD") {
            ++dump.threads;
            dump.crashedThreads += payload[4] == 1;
        } else if (tag == "STAK") {
            dump.stacks += payload.substr(16);
        } else if (tag == "MAPS") {
            dump.maps += payload;
        } else if (tag == "MEMR") {
            dump.memory += payload.substr(8);
        }
        at += 16 + length;
    }
    return dump;
}

// Kept out of line so the marker sits in this frame; volatile keeps both the stack copy and the
// store from being dropped, and writing to address 16 raises SIGSEGV while the marker is still on
// the stack.
[[gnu::noinline]] void crashWithMarkerOnStack() {
    volatile char onStack[sizeof kStackMarker];
    for (std::size_t i = 0; i < sizeof kStackMarker; ++i)
        onStack[i] = kStackMarker[i];
    volatile std::uintptr_t bad = 16;
    *reinterpret_cast<volatile int*>(bad) = onStack[0];
}

class CrashDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the array must be writable and afterwards holds
        // the created path.
        char pattern[] = "/tmp/tarn-dump-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string dir_;
};

TEST_F(CrashDumpTest, CrashWritesSmallAndFullDumpsThenTheMessage) {
    const std::string small = dir_ + "/small.dmp", full = dir_ + "/full.dmp",
                      err = dir_ + "/stderr";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child does everything the crash will end; it first points standard error at a file so
    // the parent can read the message afterwards.
    if (child == 0) {
        const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        GP::tCrashDumpSettings settings;
        settings.smallDumpPath = small;
        settings.fullDumpPath = full;
        settings.selection = GP::kSmallDump | GP::kFullDump;
        settings.messageText = u"The updater stopped unexpectedly.";
        settings.messageCaption = u"TRN Firmware Updater";
        GP::setCrashDumpSettings(settings);
        GP::installCrashHandlers();
        char* heap = static_cast<char*>(std::malloc(4096));
        std::strcpy(heap, kHeapMarker);
        // A second thread parked in pause gives the dumps more than one thread record; the short
        // sleep lets it start before the crash.
        std::thread idle([] { pause(); });
        idle.detach();
        usleep(20000);
        crashWithMarkerOnStack();
        // Reached only if the crash did not happen, in which case the parent's WIFSIGNALED check
        // fails.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    // The small dump holds stacks and mappings but no memory records, so the heap marker must be
    // absent from it.
    const tDump smallDump = readDump(small);
    EXPECT_EQ(smallDump.level, GP::kSmallDump);
    EXPECT_EQ(smallDump.signal, SIGSEGV);
    EXPECT_GE(smallDump.threads, 2);
    EXPECT_EQ(smallDump.crashedThreads, 1);
    EXPECT_NE(smallDump.stacks.find(kStackMarker), std::string::npos);
    EXPECT_NE(smallDump.maps.find("[stack]"), std::string::npos);
    EXPECT_TRUE(smallDump.memory.empty());
    EXPECT_EQ(smallDump.stacks.find(kHeapMarker), std::string::npos);

    // The full dump's memory records cover both heap and stack, so both markers appear there.
    const tDump fullDump = readDump(full);
    EXPECT_EQ(fullDump.level, GP::kFullDump);
    EXPECT_GE(fullDump.threads, 2);
    EXPECT_NE(fullDump.memory.find(kHeapMarker), std::string::npos);
    EXPECT_NE(fullDump.memory.find(kStackMarker), std::string::npos);

    std::ifstream errFile(err);
    std::stringstream errText;
    errText << errFile.rdbuf();
    EXPECT_NE(errText.str().find("TRN Firmware Updater: The updater stopped unexpectedly."),
              std::string::npos)
        << errText.str();
}

TEST_F(CrashDumpTest, AFileThatCannotBeCreatedMakesTheResultFalse) {
    GP::tCrashDumpSettings settings;
    settings.smallDumpPath = dir_ + "/missing/folder/small.dmp";
    settings.selection = GP::kSmallDump;
    GP::setCrashDumpSettings(settings);
    // The folder does not exist, so the file cannot be created, and both the return value and
    // lastCrashDumpSucceeded report the failure.
    EXPECT_FALSE(GP::writeCrashDumpNow());
    EXPECT_FALSE(GP::lastCrashDumpSucceeded());

    settings.smallDumpPath = dir_ + "/small.dmp";
    GP::setCrashDumpSettings(settings);
    EXPECT_TRUE(GP::writeCrashDumpNow());
    EXPECT_TRUE(GP::lastCrashDumpSucceeded());
    const tDump dump = readDump(settings.smallDumpPath);
    // A dump taken on request, outside any signal, records signal 0 and a single thread.
    EXPECT_EQ(dump.signal, 0);
    EXPECT_EQ(dump.threads, 1);
}

// A name planted in the dump's place, pointing at another file: the dump
// replaces the link and leaves the file it pointed at alone.
TEST_F(CrashDumpTest, APlantedSymbolicLinkIsNotFollowed) {
    const std::string victim = dir_ + "/victim.txt";
    std::ofstream(victim) << "untouched";
    GP::tCrashDumpSettings settings;
    settings.smallDumpPath = dir_ + "/small.dmp";
    settings.selection = GP::kSmallDump;
    ASSERT_EQ(symlink(victim.c_str(), settings.smallDumpPath.c_str()), 0);
    GP::setCrashDumpSettings(settings);
    GP::writeCrashDumpNow();

    std::ifstream file(victim);
    std::string text;
    std::getline(file, text);
    EXPECT_EQ(text, "untouched");
    struct stat info {};
    // lstat looks at the name itself, so a link still in place would fail the regular-file check.
    ASSERT_EQ(lstat(settings.smallDumpPath.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(readDump(settings.smallDumpPath).threads, 1);
}

TEST_F(CrashDumpTest, TheFolderIsTheUsersAlone) {
    const char* saved = std::getenv("XDG_STATE_HOME");
    const std::string savedValue = saved ? saved : "";
    // Points the state folder into the test directory; the previous value is put back at the end.
    setenv("XDG_STATE_HOME", (dir_ + "/state").c_str(), 1);

    // Nothing is made until a dump is written; then the folder and its parents.
    const std::string folder = GP::crashDumpFolder("tarn");
    // The folder is XDG_STATE_HOME joined with the given name, computed without being created.
    EXPECT_EQ(folder, dir_ + "/state/tarn");
    struct stat info {};
    EXPECT_NE(lstat((dir_ + "/state").c_str(), &info), 0);
    GP::tCrashDumpSettings settings;
    settings.folder = folder;
    settings.smallDumpPath = folder + "/small.dmp";
    settings.selection = GP::kSmallDump;
    GP::setCrashDumpSettings(settings);
    EXPECT_TRUE(GP::writeCrashDumpNow());
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(readDump(settings.smallDumpPath).threads, 1);
    EXPECT_EQ(GP::crashDumpFolder("tarn"), folder); // found again as it is

    // Opened to others after the start: the dump is not written into it.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    // The folder's permissions are checked again when writing, so widening them after setup stops
    // the write.
    EXPECT_FALSE(GP::writeCrashDumpNow());
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);

    // Open to others, or a link to somewhere else: not used.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(GP::crashDumpFolder("tarn"), "");
    ASSERT_EQ(mkdir((dir_ + "/elsewhere").c_str(), 0700), 0);
    ASSERT_EQ(symlink((dir_ + "/elsewhere").c_str(), (dir_ + "/state/linked").c_str()), 0);
    EXPECT_EQ(GP::crashDumpFolder("linked"), "");
    // A name that climbs out of the state folder is refused as well.
    EXPECT_EQ(GP::crashDumpFolder("../escape"), "");

    if (saved)
        setenv("XDG_STATE_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}

} // namespace
