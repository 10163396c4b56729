/*
 * Checks whether a text is a single JSON value, using a recursive-descent reader that only
 * validates and builds nothing. document() calls value(), which dispatches on the first character
 * to container, string, word or number. Each of these moves the shared cursor at_ past what it
 * accepted and returns false at the first error. The result is true only when, after trailing
 * white space, the value ends exactly at the end of the text.
 */
#include "tests/cli/JsonCheck.h"

#include <cctype>
#include <cstring>

namespace {

class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    bool document() {
        skipSpace();
        if (!value())
            return false;
        skipSpace();
        return at_ == text_.size();
    }

private:
    bool value() {
        skipSpace();
        if (at_ >= text_.size())
            return false;
        switch (text_[at_]) {
        case '{':
            // Objects and arrays share one loop; for objects, isObject adds the key string and
            // colon before each value.
            return container('}', true);
        case '[':
            return container(']', false);
        case '"':
            return string();
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default:
            return number();
        }
    }

    bool container(char close, bool isObject) {
        ++at_;
        skipSpace();
        // An empty container closes at once. After any member a close or a comma must follow, so
        // "[1,]" fails when value() meets ']' and hands it to number().
        if (peek(close))
            return ++at_, true;
        for (;;) {
            if (isObject) {
                skipSpace();
                if (!string())
                    return false;
                skipSpace();
                if (!peek(':'))
                    return false;
                ++at_;
            }
            if (!value())
                return false;
            skipSpace();
            if (peek(close))
                return ++at_, true;
            if (!peek(','))
                return false;
            ++at_;
        }
    }

    bool string() {
        if (!peek('"'))
            return false;
        for (++at_; at_ < text_.size(); ++at_) {
            const unsigned char c = static_cast<unsigned char>(text_[at_]);
            if (c == '"')
                return ++at_, true;
            // A raw control character below 0x20 cannot appear unescaped inside a string.
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (++at_ >= text_.size() || !std::strchr("\"\\/bfnrtu", text_[at_]))
                    return false;
                if (text_[at_] == 'u')
                    for (int i = 0; i < 4; ++i)
                        if (++at_ >= text_.size() ||
                            !std::isxdigit(static_cast<unsigned char>(text_[at_])))
                            return false;
            }
        }
        // The text ended without a closing quote.
        return false;
    }

    // Anything that starts with none of the other cases lands here, so "+1", ".5" and stray
    // characters fail because no digit follows.
    bool number() {
        const std::size_t start = at_;
        if (peek('-'))
            ++at_;
        if (!digits())
            return false;
        if (peek('.')) {
            ++at_;
            if (!digits())
                return false;
        }
        if (peek('e') || peek('E')) {
            ++at_;
            if (peek('+') || peek('-'))
                ++at_;
            if (!digits())
                return false;
        }
        return at_ > start;
    }

    bool digits() {
        const std::size_t start = at_;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])))
            ++at_;
        return at_ > start;
    }

    bool word(const char* w) {
        const std::size_t length = std::strlen(w);
        // value() has already checked that at_ is inside the text, and substr clamps the length at
        // the end. A truncated "tru" therefore compares unequal instead of throwing.
        if (text_.substr(at_, length) != w)
            return false;
        at_ += length;
        return true;
    }

    bool peek(char c) const { return at_ < text_.size() && text_[at_] == c; }
    void skipSpace() {
        // Only the four JSON white-space characters are skipped.
        while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]))
            ++at_;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

bool isValidJson(std::string_view text) {
    return JsonReader(text).document();
}
