/*
 * Takes a keyboard's update lock and turns the result into go or stop: a lock taken or impossible
 * to make lets the update go on, a busy one prints who holds it and refuses.
 */
#include "app/cli/UpdateLock.h"

#include "gp/src/common/PrintableText.h"
#include "updater/KeyboardLock.h"

#include <cstdio>

bool lockKeyboardForUpdate(KeyboardLock& lock, const std::string& serial,
                           const std::string& location, bool simulated) {
    const std::string key = KeyboardLock::keyFor(serial, location, simulated);
    switch (lock.acquire(key)) {
    case KeyboardLock::kLocked:
        return true;
    case KeyboardLock::kUnavailable:
        std::fprintf(stderr,
                     "tarn-firmware: warning: the keyboard cannot be locked against a second "
                     "update (%s)\n",
                     lock.error().c_str());
        return true;
    case KeyboardLock::kBusy:
        break;
    }
    const std::string which =
        serial.empty() ? "at USB " + location : "with serial number " + GP::printableText(serial);
    const std::string by = lock.holder() ? " (process " + std::to_string(lock.holder()) + ")" : "";
    std::printf("The TARN SERIES keyboard %s is already being updated by another program%s. "
                "Wait until that update has finished, then run this one again.\n",
                which.c_str(), by.c_str());
    std::fflush(stdout);
    return false;
}
