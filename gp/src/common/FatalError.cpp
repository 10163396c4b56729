/*
 * Turns an unrecoverable fault into either a thrown AssertionException or an alert followed by an
 * immediate exit with code 1. Both paths build their text through formatLimited, which drops a
 * file name or text that is empty or too long. The report path runs the before hook, shows the
 * alert, runs the after hook, flushes the C streams and exits. A shared counter stops reports
 * nested inside a report from recursing without end.
 */
#include "gp/src/common/FatalError.h"

#include "gp/src/common/Alert.h"
#include "gp/src/common/Foundation.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace GP {
namespace {

// Starts at 1: the first report takes it to 0, a nested second to -1, and a
// third nested inside both finds it negative and halts without a dialog.
std::atomic<int> reportGuard{1};
std::atomic<bool> throwsInstead{false};

struct tHooks {
    std::mutex mutex;
    std::function<void()> before;
    std::function<void()> after;
};

tHooks& hooks() {
    static tHooks instance;
    return instance;
}

// strnlen reads at most kFatalTextLimit bytes, so a huge or unterminated text is never scanned
// past the limit; a length of 0 or of 1024 and more gives null.
const char* presentOrNull(const char* text) {
    if (text == nullptr)
        return nullptr;
    const std::size_t length = strnlen(text, kFatalTextLimit);
    return length == 0 || length >= kFatalTextLimit ? nullptr : text;
}

std::string formatLimited(const char* withText, const char* withoutText, const char* file, int line,
                          const char* text) {
    char buffer[kFatalTextLimit];
    file = presentOrNull(file);
    text = presentOrNull(text);
    if (text != nullptr)
        std::snprintf(buffer, sizeof buffer, withText, file ? file : "", line, text);
    else
        std::snprintf(buffer, sizeof buffer, withoutText, file ? file : "", line);
    return buffer;
}

void callHook(std::function<void()> tHooks::*which) {
    // The hook is copied under the lock and called after it is released, so a hook may itself call
    // setFatalReportHooks without deadlocking on the non-recursive mutex.
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(hooks().mutex);
        hook = hooks().*which;
    }
    if (hook)
        hook();
}

} // namespace

AssertionException::AssertionException(const char* file, int line, const char* text)
    : description_(formatLimited("Assertion in %s:%d %s", "Assertion in %s:%d", file, line, text)) {
}

void fatalReport(const char* file, int line, const char* text) {
    // Exception mode is checked before the guard, so a thrown report never uses up the guard's
    // count.
    if (throwsInstead.load())
        throw AssertionException(file, line, text);

    if (reportGuard.fetch_sub(1) < 0) {
        reportGuard.fetch_add(1);
        // _Exit ends the process at once, running no atexit handlers or static destructors.
        std::_Exit(1);
    }

    callHook(&tHooks::before);
    const std::string message = formatLimited("Error %s:%d\n\n%s", "Error %s:%d", file, line, text);
    // The UTF-16 text is cut to kFatalTextLimit units before it reaches the alert.
    alert(fromUtf8(message).substr(0, kFatalTextLimit), kLayoutOK, kAnswerOK, kIconNone);
    callHook(&tHooks::after);

    std::fflush(nullptr); // the C runtime's files are not closed by _Exit
    std::_Exit(1);
}

void setFatalReportThrows(bool throws) {
    throwsInstead.store(throws);
}

bool fatalReportThrows() {
    return throwsInstead.load();
}

void setFatalReportHooks(std::function<void()> before, std::function<void()> after) {
    std::lock_guard<std::mutex> lock(hooks().mutex);
    hooks().before = std::move(before);
    hooks().after = std::move(after);
}

} // namespace GP
