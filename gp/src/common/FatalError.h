#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace GP {

// Thrown instead of the report when exception mode is on.
class AssertionException : public std::exception {
public:
    AssertionException(const char* file, int line, const char* text);
    const char* what() const noexcept override { return description_.c_str(); }

private:
    std::string description_;
};

constexpr std::size_t kFatalTextLimit = 1024;

// Reports an unrecoverable fault. In exception mode it throws AssertionException;
// otherwise it shows "Error file:line" as an alert and ends the process with
// exit code 1. A file name or text that is empty or kFatalTextLimit characters
// or longer is treated as absent. Callable from any thread.
[[noreturn]] void fatalReport(const char* file, int line, const char* text = nullptr);

void setFatalReportThrows(bool throws);
bool fatalReportThrows();

// Called around the report: before the alert, and after it just before the process ends.
void setFatalReportHooks(std::function<void()> before, std::function<void()> after);

} // namespace GP

#define GP_ASSERT(condition, text)                                                                 \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::GP::fatalReport(__FILE__, __LINE__, text);                                           \
    } while (false)
