/*
 * Gives each updater state its look as one constant row, kept in state order, and hands out the
 * row for a given state number.
 */
#include "wizard/WizardStateTable.h"

namespace {

using L = tWizardStateLook;

constexpr tWizardStateLook kLooks[kUpdaterStateCount] = {
    {kStateWaitingForDevice, L::kInfo, u"RESCAN", true, nullptr, nullptr, false, L::kFocusAction},
    {kStateUpToDate, L::kOk, nullptr, true, nullptr, u"success", true, L::kFocusQuit},
    {kStateUpdateAvailable, L::kInfo, u"UPDATE", true, nullptr, u"fail", true, L::kFocusAction},
    {kStateUpdating, L::kInfo, nullptr, false, nullptr, u"neutral", false, L::kFocusUnchanged},
    {kStateBootFailed, L::kError, u"RETRY", true, nullptr, u"neutral", false, L::kFocusAction},
    {kStateFinished, L::kOk, nullptr, true, u"FINISH", u"success", false, L::kFocusQuit},
    {kStateFailed, L::kError, nullptr, true, nullptr, nullptr, false, L::kFocusQuit},
};

} // namespace

const tWizardStateLook& wizardStateLook(int state) {
    // Indexes directly by the state number, so the rows must follow the state values; -1 or
    // kUpdaterStateCount gives the first, waiting row.
    return state >= 0 && state < kUpdaterStateCount ? kLooks[state] : kLooks[0];
}
