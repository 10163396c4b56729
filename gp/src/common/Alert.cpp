/*
 * Sends each alert to one of three answerers: a hook installed for tests, whose answer is returned
 * unchanged; otherwise the installed provider; otherwise a line on standard error that names the
 * buttons and returns the default one. Before that, alertUnless fixes up the request: a layout
 * outside the enum becomes OK, an unknown icon becomes none, and a missing caption becomes the
 * application caption. The hook and provider live in one shared record guarded by a mutex. They
 * are read through current(), which returns a copy.
 */
#include "gp/src/common/Alert.h"

#include "gp/src/common/Foundation.h"

#include <cstdio>
#include <mutex>

namespace GP {
namespace {

struct tAlertHandlers {
    std::mutex mutex;
    AlertHandler hook;
    AlertHandler provider;
};

// A function-local static is built on first use, so alerts raised during static initialisation
// still find a constructed record.
tAlertHandlers& handlers() {
    static tAlertHandlers instance;
    return instance;
}

// Copies the selected member while holding the lock, and the caller runs the copy after the lock
// is released. A handler can therefore call setAlertHook or setAlertProvider without deadlocking
// on the non-recursive mutex.
AlertHandler current(AlertHandler tAlertHandlers::*which) {
    std::lock_guard<std::mutex> lock(handlers().mutex);
    return handlers().*which;
}

// Indexed by the eAlertAnswer value. The answers passed in come only from alertButtons, so the
// index stays within 0..6.
const char* buttonLabel(eAlertAnswer answer) {
    static const char* const labels[] = {"OK", "Cancel", "Yes", "No", "Abort", "Retry", "Ignore"};
    return labels[answer];
}

// For example, kLayoutYesNoCancel with default kAnswerNo has the buttons Yes, No, Cancel and index
// 1. It writes "caption: text [Yes No Cancel] -> No" and returns kAnswerNo.
int answerWithoutDialog(const tAlertRequest& request) {
    const std::vector<eAlertAnswer> buttons = alertButtons(request.layout);
    // For every layout, the index from defaultButtonIndex is below the size of the list from
    // alertButtons, so this lookup stays in range.
    const eAlertAnswer answer = buttons[defaultButtonIndex(request.layout, request.defaultButton)];
    std::string line = toUtf8(request.caption) + ": " + toUtf8(request.text) + " [";
    for (std::size_t i = 0; i < buttons.size(); ++i)
        line += std::string(i ? " " : "") + buttonLabel(buttons[i]);
    line += std::string("] -> ") + buttonLabel(answer) + "\n";
    std::fputs(line.c_str(), stderr);
    return answer;
}

} // namespace

std::vector<eAlertAnswer> alertButtons(int layout) {
    switch (layout) {
    case kLayoutOKCancel:
        return {kAnswerOK, kAnswerCancel};
    case kLayoutYesNo:
        return {kAnswerYes, kAnswerNo};
    case kLayoutYesNoCancel:
        return {kAnswerYes, kAnswerNo, kAnswerCancel};
    case kLayoutRetryCancel:
        return {kAnswerRetry, kAnswerCancel};
    case kLayoutAbortRetryIgnore:
        return {kAnswerAbort, kAnswerRetry, kAnswerIgnore};
    default:
        return {kAnswerOK};
    }
}

// An asked-for default that the layout lacks falls to the first button: kLayoutYesNo with
// kAnswerCancel gives index 0, which is Yes.
std::size_t defaultButtonIndex(int layout, int defaultButton) {
    switch (layout) {
    case kLayoutOKCancel:
    case kLayoutRetryCancel:
        return defaultButton == kAnswerCancel ? 1 : 0;
    case kLayoutYesNo:
        return defaultButton == kAnswerNo ? 1 : 0;
    case kLayoutYesNoCancel:
        return defaultButton == kAnswerNo ? 1 : defaultButton == kAnswerCancel ? 2 : 0;
    case kLayoutAbortRetryIgnore:
        return defaultButton == kAnswerRetry ? 1 : defaultButton == kAnswerIgnore ? 2 : 0;
    default:
        return 0;
    }
}

// Only 1..4 pass through as they are, so both 0 and 9 give kIconNone.
eAlertIcon alertIcon(int icon) {
    return icon >= kIconError && icon <= kIconInformation ? static_cast<eAlertIcon>(icon)
                                                          : kIconNone;
}

int alert(const String& text, int layout, int defaultButton, int icon,
          const std::optional<String>& caption) {
    return alertUnless({}, text, layout, defaultButton, icon, caption);
}

int alertUnless(const std::function<bool()>& withdrawn, const String& text, int layout,
                int defaultButton, int icon, const std::optional<String>& caption) {
    tAlertRequest request;
    request.withdrawn = withdrawn;
    request.text = text;
    // Clamping here means the hook and the provider see only layouts that alertButtons knows.
    request.layout = layout >= kLayoutOK && layout <= kLayoutAbortRetryIgnore ? layout : kLayoutOK;
    request.defaultButton = defaultButton;
    request.icon = alertIcon(icon);
    request.caption = caption ? *caption : applicationCaption();

    // The hook's answer skips the range check below.
    if (AlertHandler hook = current(&tAlertHandlers::hook))
        return hook(request);

    int answer = kAnswerOK;
    if (AlertHandler provider = current(&tAlertHandlers::provider))
        answer = provider(request);
    else
        answer = answerWithoutDialog(request);
    // A provider answer outside kAnswerOK..kAnswerIgnore, such as -1 or 7, is reported as OK.
    return answer >= kAnswerOK && answer <= kAnswerIgnore ? answer : kAnswerOK;
}

void setAlertHook(AlertHandler hook) {
    std::lock_guard<std::mutex> lock(handlers().mutex);
    handlers().hook = std::move(hook);
}

void setAlertProvider(AlertHandler provider) {
    std::lock_guard<std::mutex> lock(handlers().mutex);
    handlers().provider = std::move(provider);
}

bool hasAlertProvider() {
    return static_cast<bool>(current(&tAlertHandlers::provider));
}

} // namespace GP
