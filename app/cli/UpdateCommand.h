#pragma once

#include <optional>
#include <string>

// Finds the keyboard and, when an update is due, runs it as the window does:
// update mode, the worker, the re-scan and the comparison of the revision
// texts. The exit code.
int runUpdateCommand(const std::optional<std::string>& serial, bool simulated);

struct tKeyboardEntry;

// The update of one keyboard found by the listing, the lock already taken:
// prints it, and updates it when it needs it. The exit code.
int updateChosenKeyboard(const tKeyboardEntry& keyboard, bool simulated);
