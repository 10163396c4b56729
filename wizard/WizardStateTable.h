#pragma once

#include "updater/TARNUpdaterTexts.h"

// How the wizard looks in each of its states; one routine applies a row.
struct tWizardStateLook {
    enum eLook { kInfo, kOk, kError };
    enum eFocus { kFocusUnchanged, kFocusAction, kFocusQuit };

    int state;                  // eUpdaterState
    eLook look;                 // information panel background and icon
    const char16_t* actionText; // null: the action button is hidden
    bool quitVisible;
    const char16_t* quitText; // null: unchanged
    const char16_t*
        installedRevisionState; // "state" of the installed-revision value; null: unchanged
    bool hideDeviceImageOverlay;
    eFocus focus;
};

// The row of a state; the WaitingForDevice row for a number outside the states.
const tWizardStateLook& wizardStateLook(int state);
