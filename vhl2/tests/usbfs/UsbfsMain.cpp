#include "vhl2/tests/usbfs/Preload.h"

#include <gtest/gtest.h>

// The tests of the system's bus run against an emulated usbfs, which needs
// the process to run under the umockdev preload library.
int main(int argc, char** argv) {
    VHL2::runUnderPreload(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
