/*
 * Checks that every host-local spelling of a display maps to one name: screen suffixes, unix
 * transports, localhost, the loopback addresses, this host's own name and leading zeros all map to
 * ":61". Remote hosts are lowercased and lose any transport prefix and screen number, and names
 * that do not parse are returned unchanged.
 */
#include "uia/src/Session.h"

#include <gtest/gtest.h>
#include <unistd.h>

using UIA::canonicalDisplayName;

// Every host-local spelling of a display is one session, so one instance.
TEST(CanonicalDisplayNameTest, LocalSpellingsOfOneDisplayAreOneName) {
    // The buffer is zeroed and gethostname gets one byte less than its size, so the name stays
    // terminated even if it is truncated.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::string local[] = {":61",          ":61.0",    "unix:61",
                                 "unix:61.1",    "unix/:61", "localhost:61",
                                 "127.0.0.1:61", "[::1]:61", std::string(host) + ":61",
                                 ":061"};
    for (const std::string& name : local)
        EXPECT_EQ(canonicalDisplayName(name), ":61") << name;
    EXPECT_NE(canonicalDisplayName(":62"), ":61");
}

TEST(CanonicalDisplayNameTest, OtherMachinesKeepTheirHostAndOddNamesStayAsTheyAre) {
    EXPECT_EQ(canonicalDisplayName("Server.Example:3.1"), "server.example:3");
    EXPECT_EQ(canonicalDisplayName("tcp/server.example:3"), "server.example:3");
    EXPECT_EQ(canonicalDisplayName("wayland-0"), "wayland-0");
    EXPECT_EQ(canonicalDisplayName("host:"), "host:");
    EXPECT_EQ(canonicalDisplayName(":x"), ":x");
}
