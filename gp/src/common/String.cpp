/*
 * Converts between UTF-8 and the UTF-16 String, replacing malformed input with U+FFFD, and fills
 * numbered placeholders in UTF-16 patterns. Conversion goes one code point at a time: decodeUtf8
 * reads and checks a sequence, and appendUtf16 or appendUtf8 writes it out.
 */
#include "gp/src/common/String.h"

#include <cstdint>

namespace GP {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf16(String& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    // Example: U+1F600 minus 0x10000 is 0xF600; its top ten bits 0x3D give D83D and its low ten
    // bits 0x200 give DE00.
    codePoint -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}

void appendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        // Example: U+20AC gives E2, then 0x80 | 0x02 = 82, then 0x80 | 0x2C = AC.
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// Decodes one sequence at `pos` and advances past it. A malformed sequence
// consumes only its valid prefix, as the Unicode standard recommends, so the
// text that follows it is not swallowed.
char32_t decodeUtf8(std::string_view in, std::size_t& pos) {
    const auto lead = static_cast<std::uint8_t>(in[pos++]);
    if (lead < 0x80)
        return lead;

    // Valid lead bytes with their length and the range of the second byte,
    // which rules out overlong forms, surrogates and values above U+10FFFF.
    int length = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    // Leads C0 and C1, which could only start overlong forms, leads F5 to FF and stray
    // continuation bytes 80 to BF all fall to the final else and yield one U+FFFD for that one
    // byte.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 1;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 2, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 3, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else
        return kReplacement;

    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
    // continuation bytes. E2 82 AC gives 2, then 0x82, then 0x20AC.
    char32_t codePoint = lead & (0x3F >> length);
    for (int i = 0; i < length; ++i) {
        if (pos >= in.size())
            return kReplacement;
        const auto next = static_cast<std::uint8_t>(in[pos]);
        // A bad byte is not consumed: for E2 41, U+FFFD is returned with pos on 41, and the next
        // call decodes 'A'; a sequence cut off by the end yields U+FFFD with pos at the end.
        if (next < low || next > high)
            return kReplacement;
        low = 0x80, high = 0xBF;
        codePoint = (codePoint << 6) | (next & 0x3F);
        ++pos;
    }
    return codePoint;
}

} // namespace

String fromUtf8(std::string_view utf8) {
    String out;
    // Each UTF-16 unit comes from at least one input byte, so the byte count is an upper bound on
    // the length.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size())
        appendUtf16(out, decodeUtf8(utf8, pos));
    return out;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and both units
            // are consumed.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A surrogate without its partner becomes U+FFFD, written as EF BF BD.
            unit = kReplacement;
        }
        appendUtf8(out, unit);
    }
    return out;
}

String fromAscii(std::string_view ascii) {
    // Each char becomes one unit without decoding, so only ASCII text keeps its meaning.
    return String(ascii.begin(), ascii.end());
}

String toString(long long value) {
    return fromAscii(std::to_string(value));
}

String formatText(std::u16string_view pattern, const std::vector<String>& arguments) {
    String out;
    out.reserve(pattern.size());
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        const char16_t c = pattern[pos];
        if (c != u'%') {
            out.push_back(c);
            ++pos;
            continue;
        }
        if (pos + 1 < pattern.size() && pattern[pos + 1] == u'%') {
            out.push_back(u'%');
            pos += 2;
            continue;
        }
        std::size_t end = pos + 1;
        std::size_t number = 0;
        // At most nine digits are read, so number stays well inside the range of size_t.
        while (end < pattern.size() && pattern[end] >= u'0' && pattern[end] <= u'9' &&
               end - pos <= 9)
            number = number * 10 + (pattern[end++] - u'0');
        const bool isPlaceholder = end > pos + 1 && end < pattern.size() && pattern[end] == u'%';
        // Placeholders count from 1: with arguments "a" and "b", "%1% of %2%" gives "a of b".
        if (isPlaceholder && number >= 1 && number <= arguments.size()) {
            out += arguments[number - 1];
            pos = end + 1;
        } else if (isPlaceholder) {
            // A placeholder out of range, such as "%3%" with two arguments or "%0%", is copied
            // unchanged.
            out.append(pattern.substr(pos, end + 1 - pos));
            pos = end + 1;
        } else {
            // A "%" that starts no placeholder, as in "50%" or "%x", is copied alone and scanning
            // resumes at the next character, so any digits after it are copied as text.
            out.push_back(c);
            ++pos;
        }
    }
    return out;
}

} // namespace GP
