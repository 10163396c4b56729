/*
 * Tests SingleInstanceGuard across real processes. A forked child acquires the guard under a
 * per-test name and exits with whether it may go on. The first instance, which already holds the
 * name, listens on the message loop and records handed-over file data and raise requests. The
 * tests check that existing files arrive as absolute UTF-16 paths before the window is raised and
 * that other arguments are dropped. Slow or flooding raw socket clients must neither stall the
 * loop nor pass more than one file. Names are independent and freed when their holder ends, and a
 * socket another user binds under our name gets nothing.
 */
#include "uia/src/SingleInstanceGuard.h"

#include "tests/support/Watchdog.h"
#include "uia/src/Application.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/StandaloneWindow.h"
#include "uia/testing/HeadlessSession.h"
#include "uia/testing/TestApplication.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace UIA;
namespace fs = std::filesystem;

namespace {

// A fresh name per test, so runs in parallel never meet.
GP::String uniqueName() {
    // The current test's name plus the process id keeps names apart between tests and between
    // parallel runs.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return GP::fromUtf8(std::string("TARNUpdater-test-") + test->name() + "-" +
                        std::to_string(getpid()));
}

// A second start of the program, in a process of its own; its exit code says
// whether it may go on (1) or must end (0).
int secondStart(const GP::String& name, const std::vector<std::string>& arguments) {
    // The child leaves through _exit, so it runs none of the parent's destructors or gtest's exit
    // handlers. The result is 1 if acquire let it go on, 0 if it handed over and must end, and -1
    // if the child did not exit normally.
    const pid_t pid = fork();
    if (pid == 0) {
        SingleInstanceGuard guard(name);
        _exit(guard.acquire(arguments) ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Members are built in declaration order: the watchdog is armed first, and name exists before
// first is constructed from it. SetUp takes the name, then listens with callbacks that append
// copies and count raises.
struct SingleInstanceGuardTest : ::testing::Test {
    Watchdog watchdog{std::chrono::seconds(10)};
    MessageLoop loop;
    GP::String name = uniqueName();
    SingleInstanceGuard first{name};
    std::vector<tCopyDataEvent> copies;
    int raises = 0;

    void SetUp() override {
        ASSERT_TRUE(first.acquire({}));
        first.listen(
            loop, [this](const tCopyDataEvent& data) { copies.push_back(data); },
            [this] { ++raises; });
    }
};

// Builds the expected payload: each UTF-16 unit as two bytes, low byte first, including a
// terminating zero unit. For example "a" gives the bytes 0x61, 0, 0, 0.
std::vector<std::uint8_t> utf16WithZero(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    for (char16_t unit : GP::fromUtf8(text) + u'\0') {
        bytes.push_back(std::uint8_t(unit & 0xFF));
        bytes.push_back(std::uint8_t(unit >> 8));
    }
    return bytes;
}

// The second start runs from the file's directory with a relative name plus an extra argument. It
// must end, and the first instance gets one raise and exactly one copy: the open-file identifier
// with the full path.
TEST_F(SingleInstanceGuardTest, SecondStartHandsOverItsFileAsksToComeForwardAndEnds) {
    const fs::path file =
        fs::temp_directory_path() / ("uia-guard-" + std::to_string(getpid()) + ".bin");
    std::ofstream(file) << "image";
    const fs::path previous = fs::current_path();
    // A relative argument reaches the first instance as a full path.
    fs::current_path(file.parent_path());
    EXPECT_EQ(secondStart(name, {file.filename().string(), "ignored"}), 0);
    // The working directory is restored before any ASSERT below can end the test early.
    fs::current_path(previous);

    ASSERT_TRUE(loop.runUntil([&] { return raises == 1; }, std::chrono::seconds(3)));
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].identifier, kOpenFileCopyDataId);
    EXPECT_EQ(copies[0].bytes, utf16WithZero(file.string()));
    fs::remove(file);
}

// The application as the program wires it: the file reaches it before its window comes forward.
TEST(SingleInstanceGuardApplicationTest, FileReachesTheApplicationBeforeTheWindowIsRaised) {
    Watchdog watchdog{std::chrono::seconds(10)};
    HeadlessSession session;
    MessageLoop& loop = session.loop;
    HeadlessDisplay& display = session.display;
    // Stores the file bytes and the main window's raise count at the moment the copy event
    // arrives; -1 means no copy came. A value of 0 therefore shows the file came before the raise.
    struct FileApplication : Application {
        using Application::Application;
        std::vector<std::uint8_t> file;
        int raisesBeforeFile = -1;
        bool handleEvent(int code, void* data) override {
            if (code != kCopyDataEvent)
                return Application::handleEvent(code, data);
            file = static_cast<tCopyDataEvent*>(data)->bytes;
            raisesBeforeFile = display->window(mainWindow()->handle())->raiseCount();
            return true;
        }
        // Set after construction, because the inline object is built only from the loop and the
        // timer factory.
        HeadlessDisplay* display = nullptr;
    } application(loop, noSystemTimer());
    application.display = &display;
    StandaloneWindow window;
    ASSERT_TRUE(window.create({}, kNormalWindow, 0));
    application.setMainWindow(&window);

    const GP::String name = uniqueName();
    SingleInstanceGuard first(name);
    ASSERT_TRUE(first.acquire({}));
    // Listening with the application routes copy events to its handleEvent.
    first.listen(loop, application);
    const fs::path file =
        fs::temp_directory_path() / ("uia-guard-app-" + std::to_string(getpid()) + ".bin");
    std::ofstream(file) << "image";
    EXPECT_EQ(secondStart(name, {file.string()}), 0);

    HeadlessWindow* native = display.window(window.handle());
    ASSERT_TRUE(loop.runUntil([&] { return native->raiseCount() == 1; }, std::chrono::seconds(3)));
    EXPECT_EQ(application.file, utf16WithZero(file.string()));
    EXPECT_EQ(application.raisesBeforeFile, 0);
    fs::remove(file);
}

// An empty list, a missing file, a directory and a URL each still make the second start end and
// raise the first instance once, but none is sent as a copy. Capturing raises before each start
// makes every iteration wait for its own raise.
TEST_F(SingleInstanceGuardTest, ArgumentsThatAreNoExistingFileAreNotPassed) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                      {"no-such-file.bin"},
                                                      {fs::temp_directory_path().string()},
                                                      {"https://example.com/"}}) {
        const int before = raises;
        EXPECT_EQ(secondStart(name, arguments), 0);
        ASSERT_TRUE(loop.runUntil([&] { return raises == before + 1; }, std::chrono::seconds(3)));
    }
    EXPECT_TRUE(copies.empty());
}

// A raw client of the first instance's socket.
int connectTo(const GP::String& name) {
    // Uses an abstract-namespace address: sun_path[0] stays zero from the value-initialisation,
    // the name follows it, and the length counts only the bytes used, with no terminator. A failed
    // socket() is returned as-is (negative); a failed connect closes the socket and returns -1.
    const std::string socketName = SingleInstanceGuard::socketName(name, getuid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, socketName.data(), socketName.size());
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + socketName.size());
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client >= 0 && connect(client, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        close(client);
        return -1;
    }
    return client;
}

// A neighbour that trickles a byte now and then must not hold the loop: the
// next start is still answered at once.
TEST_F(SingleInstanceGuardTest, ATricklingConnectionDoesNotHoldTheLoop) {
    // The trickler sends an open-file header announcing a 60000-byte payload one byte every 100
    // ms, then single bytes, for up to 10 s. The payload never completes, yet a second start must
    // be raised within 3 s and no copy may appear.
    const int trickler = connectTo(name);
    ASSERT_GE(trickler, 0);
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        const std::uint32_t header[2] = {kOpenFileCopyDataId, 60000};
        const char* bytes = reinterpret_cast<const char*>(header);
        for (int i = 0; !stop && i < 100; ++i) {
            if (send(trickler, i < 8 ? bytes + i : "x", 1, MSG_NOSIGNAL) != 1)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Gives the trickling connection time to be accepted and send its first byte before the second
    // start connects.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(secondStart(name, {}), 0);
    EXPECT_TRUE(loop.runUntil([&] { return raises == 1; }, std::chrono::seconds(3)));
    stop = true;
    trickle.join();
    close(trickler);
    EXPECT_TRUE(copies.empty());
}

// One connection hands over one file at most, however many it sends.
TEST_F(SingleInstanceGuardTest, AFloodOfFilesFromOneConnectionIsCutToOne) {
    // Fifty complete open-file messages go out on one connection, followed by a header with
    // identifier 1 and no payload. After a second start, at least one raise is awaited and exactly
    // one copy must have been kept.
    const int flooder = connectTo(name);
    ASSERT_GE(flooder, 0);
    const std::vector<std::uint8_t> path = utf16WithZero("/tmp/x");
    for (int i = 0; i < 50; ++i) {
        const std::uint32_t header[2] = {kOpenFileCopyDataId, std::uint32_t(path.size())};
        ASSERT_EQ(send(flooder, header, sizeof header, MSG_NOSIGNAL), ssize_t(sizeof header));
        ASSERT_EQ(send(flooder, path.data(), path.size(), MSG_NOSIGNAL), ssize_t(path.size()));
    }
    const std::uint32_t raise[2] = {1, 0};
    send(flooder, raise, sizeof raise, MSG_NOSIGNAL);
    close(flooder);
    EXPECT_EQ(secondStart(name, {}), 0);
    ASSERT_TRUE(loop.runUntil([&] { return raises >= 1; }, std::chrono::seconds(3)));
    EXPECT_EQ(copies.size(), 1u);
}

// A different name does not block (1). A held name makes the second start end (0). Once the
// holding guard is destroyed the same name is free again (1).
TEST_F(SingleInstanceGuardTest, OtherNamesAndTheEndOfTheFirstFreeTheWay) {
    EXPECT_EQ(secondStart(name + u"-other", {}), 1);
    auto gone = std::make_unique<SingleInstanceGuard>(name + u"-gone");
    ASSERT_TRUE(gone->acquire({}));
    EXPECT_EQ(secondStart(name + u"-gone", {}), 0);
    gone.reset();
    EXPECT_EQ(secondStart(name + u"-gone", {}), 1);
}

// Needs root to change user. A forked child takes another uid and gid and binds the exact abstract
// name our user's instance would use, then reports ready. Our acquire must not treat it as our
// instance: it returns true, and the child, reading until the connection closes, must report that
// it received zero bytes.
TEST(SingleInstanceGuardTrustTest, AnotherUsersSocketUnderOurNameGetsNothing) {
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to run a process as another user";
    Watchdog watchdog{std::chrono::seconds(10)};
    const GP::String name = uniqueName();
    int ready[2], report[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(report), 0);
    // Computed in the parent with our uid before the fork, so the child squats on our user's name
    // rather than its own.
    const std::string socketName = SingleInstanceGuard::socketName(name, getuid());
    const pid_t intruder = fork();
    if (intruder == 0) {
        // Another user squats on the name our user's instance would have.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, socketName.data(), socketName.size());
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + socketName.size());
        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener, 1) != 0)
            _exit(3);
        // Readiness is signalled only after listen, so the parent's acquire cannot run before the
        // socket exists.
        [[maybe_unused]] auto w = write(ready[1], "r", 1);
        const int connection = accept(listener, nullptr, nullptr);
        char buffer[256];
        ssize_t total = 0, got;
        while ((got = read(connection, buffer, sizeof buffer)) > 0)
            total += got;
        const char answer = total == 0 ? 'n' : 'y';
        w = write(report[1], &answer, 1);
        _exit(0);
    }
    char c = 0;
    // Blocks until the intruder is listening.
    ASSERT_EQ(read(ready[0], &c, 1), 1);

    const fs::path file = fs::temp_directory_path() / ("uia-trust-" + std::to_string(getpid()));
    std::ofstream(file) << "x";
    SingleInstanceGuard guard(name);
    // Not the running instance of ours: this start goes on, and hands over nothing.
    EXPECT_TRUE(guard.acquire({file.string()}));
    // Blocks until the intruder has read to the end of the connection and reported what it got.
    ASSERT_EQ(read(report[0], &c, 1), 1);
    EXPECT_EQ(c, 'n');
    int status = 0;
    waitpid(intruder, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    fs::remove(file);
    for (int fd : {ready[0], ready[1], report[0], report[1]})
        close(fd);
}

} // namespace
