#pragma once

// Exit codes of tarn-firmware, stable for scripts; the window ends with the
// same code when it ends by itself after an update (its display was lost,
// its window destroyed, or it was told to end while the update ran).
enum eExitCode {
    kExitOK = 0,            // updated and verified, or already up to date
    kExitNoKeyboard = 2,    // no keyboard found, or not a known model
    kExitBootFailed = 3,    // the keyboard did not come up in update mode
    kExitUpdateFailed = 4,  // the update failed
    kExitUsage = 64,        // a usage error
    kExitBusy = 75,         // another process is updating the keyboard; try again later
    kExitInterrupted = 130, // stopped by the user (second Ctrl-C)
};

// The exit code of a run that ended in `state` (eUpdaterState).
int exitCodeForState(int state);
