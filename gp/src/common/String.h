#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace GP {

// Every user-visible text and device string is UTF-16.
using String = std::u16string;

// Conversions never fail: an invalid UTF-8 sequence or an unpaired surrogate
// becomes U+FFFD, so text from a device or a file can always be shown.
String fromUtf8(std::string_view utf8);
std::string toUtf8(std::u16string_view text);

// ASCII only; for codes, tags and numbers that never leave the 7-bit range.
String fromAscii(std::string_view ascii);

String toString(long long value);

// Numbered placeholders: "%1%" is the first argument, "%2%" the second, and a
// placeholder may occur any number of times; "%%" is a single "%".
// Mismatched counts are not errors, because the texts come from data files:
// a placeholder without an argument stays in the result as written (so the gap
// is visible), and arguments without a placeholder are ignored.
String formatText(std::u16string_view pattern, const std::vector<String>& arguments);

inline String formatText(std::u16string_view pattern, std::initializer_list<String> arguments) {
    return formatText(pattern, std::vector<String>(arguments));
}

} // namespace GP
