#include "updater/UpdateOutcome.h"

#include "updater/TARNUpdaterTexts.h"

int exitCodeForState(int state) {
    switch (state) {
    case kStateUpToDate:
    case kStateFinished:
        return kExitOK;
    case kStateWaitingForDevice:
        return kExitNoKeyboard;
    case kStateBootFailed:
        return kExitBootFailed;
    default:
        // Still updating, or an update that is due was not made.
        return kExitUpdateFailed;
    }
}
