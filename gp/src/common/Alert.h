#pragma once

#include "gp/src/common/String.h"

#include <functional>
#include <optional>
#include <vector>

namespace GP {

enum eAlertAnswer {
    kAnswerOK = 0,
    kAnswerCancel,
    kAnswerYes,
    kAnswerNo,
    kAnswerAbort,
    kAnswerRetry,
    kAnswerIgnore
};

enum eAlertLayout {
    kLayoutOK = 0,
    kLayoutOKCancel,
    kLayoutYesNo,
    kLayoutYesNoCancel,
    kLayoutRetryCancel,
    kLayoutAbortRetryIgnore,
};

enum eAlertIcon { kIconNone = 0, kIconError, kIconWarning, kIconQuestion, kIconInformation };

struct tAlertRequest {
    String text;
    int layout = kLayoutOK; // outside 0..5 behaves as OK
    int defaultButton = kAnswerOK;
    int icon = kIconNone; // outside 1..4 means none
    String caption;       // already resolved: the application caption when none was given
    // When set, the alert is looked at while it waits and closes by itself,
    // answering the default button, once this says its question is moot.
    std::function<bool()> withdrawn;
};

// The buttons of a layout, in order; an unknown layout is OK alone.
std::vector<eAlertAnswer> alertButtons(int layout);
// Which of those buttons is the default (0-based) for the answer asked for.
std::size_t defaultButtonIndex(int layout, int defaultButton);
eAlertIcon alertIcon(int icon);

// Shows an alert and returns the answer. Never fails: an answer outside the
// table is reported as OK.
int alert(const String& text, int layout = kLayoutOK, int defaultButton = kAnswerOK,
          int icon = kIconNone, const std::optional<String>& caption = std::nullopt);

// As alert(), for a question that events may overtake: once `withdrawn` says
// so, the alert closes without the user and returns the default answer.
int alertUnless(const std::function<bool()>& withdrawn, const String& text, int layout,
                int defaultButton, int icon, const std::optional<String>& caption = std::nullopt);

using AlertHandler = std::function<int(const tAlertRequest&)>;

// Replaces every alert, for tests and automation; its answer is returned unchanged.
void setAlertHook(AlertHandler hook);
// The real dialog, installed by the UI layer. Without one, the text goes to
// standard error and the default button's answer is returned.
void setAlertProvider(AlertHandler provider);
bool hasAlertProvider();

} // namespace GP
