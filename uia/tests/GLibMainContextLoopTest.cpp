#include "uia/src/GLibMainContextLoop.h"

#include "tests/support/Watchdog.h"
#include "uia/src/linux/Poller.h"

#include <glib-unix.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace UIA;

namespace {

// GLib's default context served by the poller for the length of one test.
struct Served {
    Poller poller;
    std::unique_ptr<ForeignLoop> glib = createGLibMainContextLoop();
    Served() {
        EXPECT_TRUE(glib);
        EXPECT_TRUE(poller.setForeignLoop(glib.get()));
    }
    ~Served() { poller.setForeignLoop(nullptr); }
};

gboolean countCall(gpointer data) {
    ++*static_cast<int*>(data);
    return G_SOURCE_REMOVE;
}

gboolean countReadable(gint descriptor, GIOCondition, gpointer data) {
    char byte;
    EXPECT_EQ(read(descriptor, &byte, 1), 1);
    ++*static_cast<int*>(data);
    return G_SOURCE_CONTINUE;
}

} // namespace

// GLib's work runs in our wait, on our thread: its timeouts bound an endless
// wait, its descriptors wake it beside our own sources, and it stays quiet
// when nothing of it is due.
TEST(GLibMainContextLoopTest, GLibSourcesRunInsideThePollersWait) {
    Watchdog watchdog(std::chrono::seconds(10));
    Served served;

    int timeouts = 0;
    g_timeout_add(20, countCall, &timeouts);
    EXPECT_TRUE(served.poller.wait(-1));
    EXPECT_EQ(timeouts, 1);

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    int readable = 0, ours = 0;
    const guint watch = g_unix_fd_add(ends[0], G_IO_IN, countReadable, &readable);
    int own[2];
    ASSERT_EQ(pipe(own), 0);
    MessageWaiter& waiter = served.poller; // the default arguments are the interface's
    waiter.addSource(own[0], [&] {
        char byte;
        EXPECT_EQ(read(own[0], &byte, 1), 1);
        ++ours;
    });
    std::thread writer([&] {
        ASSERT_EQ(write(ends[1], "x", 1), 1);
        ASSERT_EQ(write(own[1], "x", 1), 1);
    });
    writer.join();
    // Both were ready before the wait began: one wait serves both.
    EXPECT_TRUE(served.poller.wait(-1));
    EXPECT_EQ(readable, 1);
    EXPECT_EQ(ours, 1);

    // Nothing due: no source runs again.
    served.poller.wait(30);
    EXPECT_EQ(readable, 1);
    EXPECT_EQ(ours, 1);

    // An idle source is due at once.
    int idles = 0;
    g_idle_add(countCall, &idles);
    EXPECT_TRUE(served.poller.wait(-1));
    EXPECT_EQ(idles, 1);

    g_source_remove(watch);
    for (int d : {ends[0], ends[1], own[0], own[1]})
        close(d);
}

// The context is the loop thread's: a second loop cannot take it while the first holds it.
TEST(GLibMainContextLoopTest, OnlyOneLoopOwnsTheContext) {
    auto first = createGLibMainContextLoop();
    ASSERT_TRUE(first);
    std::unique_ptr<ForeignLoop> other;
    std::thread([&] { other = createGLibMainContextLoop(); }).join();
    EXPECT_FALSE(other);
    first.reset();
    std::thread([] { EXPECT_TRUE(createGLibMainContextLoop()); }).join();
}
