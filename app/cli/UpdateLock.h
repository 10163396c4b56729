#pragma once

#include <string>

class KeyboardLock;

// Takes the lock of the keyboard with this serial number (its USB location when
// it has none) for an update. False, with the reason printed, when another
// process is updating it. When no lock can be made at all the update goes on
// with a warning: the lock guards against a mistake, it is not needed for the update.
bool lockKeyboardForUpdate(KeyboardLock& lock, const std::string& serial,
                           const std::string& location, bool simulated);
