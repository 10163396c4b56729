#include "uia/src/WebAddress.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Puts a directory first on PATH for the life of the object.
struct ScopedPath {
    explicit ScopedPath(const fs::path& directory)
        : previous(std::getenv("PATH") ? std::getenv("PATH") : "") {
        setenv("PATH", directory.c_str(), 1);
    }
    ~ScopedPath() { setenv("PATH", previous.c_str(), 1); }
    std::string previous;
};

TEST(WebAddressTest, AddressGoesToXdgOpenWhichRunsDetached) {
    const fs::path directory = fs::temp_directory_path() / ("uia-web-" + std::to_string(getpid()));
    fs::create_directories(directory);
    const fs::path record = directory / "opened";
    {
        // The opener stands in for the desktop's: it records what it was asked
        // and takes its time, which must not hold up the caller.
        std::ofstream script(directory / "xdg-open");
        script << "#!/bin/sh\nsleep 1\nprintf '%s' \"$1\" > '" << record.string() << ".tmp'\nmv '"
               << record.string() << ".tmp' '" << record.string() << "'\n";
    }
    fs::permissions(directory / "xdg-open", fs::perms::owner_all);
    {
        ScopedPath path(directory.string() + ":/usr/bin:/bin");
        UIA::openWebAddress(u"https://example.com/kb?q=\u00e9");
        // Returned while the opener still sleeps.
        EXPECT_FALSE(fs::exists(record));
    }
    for (int i = 0; i < 300 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "https://example.com/kb?q=\xc3\xa9");
    fs::remove_all(directory);
}

// The processes whose parent is this one, zombies included.
int childCount() {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (comm) state ppid ...: the name may hold spaces and brackets.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        long parent = 0;
        rest >> state >> parent;
        count += parent == getpid();
    }
    return count;
}

// No opener on PATH: the call returns, and leaves neither a zombie nor a copy
// of this process behind (the child that finds no opener ends at once).
TEST(WebAddressTest, MissingOpenerIsIgnored) {
    const fs::path empty = fs::temp_directory_path() / ("uia-web-none-" + std::to_string(getpid()));
    fs::create_directories(empty);
    const int before = childCount();
    {
        ScopedPath path(empty);
        UIA::openWebAddress(u"https://example.com/");
    }
    EXPECT_EQ(childCount(), before);
    fs::remove_all(empty);
}

} // namespace
