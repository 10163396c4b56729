#include "uia/src/x11/X11Resources.h"

#include <gtest/gtest.h>

namespace {

TEST(X11Resources, XftDpiAsDesktopsAndXrdbWriteIt) {
    struct Case {
        const char* resources;
        double dpi;
    };
    for (const Case& c : {
             Case{"Xft.dpi:\t192\n", 192},
             Case{"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
             Case{"Xft.dpi: 120", 120},                  // no line end at the end
             Case{"  Xft.dpi :  96.5  \n", 96.5},        // blanks around name and value
             Case{"Xft.dpi:\t96\nXft.dpi:\t192\n", 192}, // the last one counts
             Case{"", 0}, Case{"Xft.antialias:\t1\n", 0}, Case{"Xft.dpi:\tlarge\n", 0},
             Case{"Xft.dpi:\t-96\n", 0}, Case{"Xft.dpi:\n", 0},
             Case{"*dpi:\t192\nXterm.Xft.dpi:\t192\n", 0}, // other names
         }) {
        EXPECT_EQ(UIA::xftDpi(c.resources), c.dpi) << c.resources;
    }
}

} // namespace
