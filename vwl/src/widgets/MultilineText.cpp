#include "vwl/src/widgets/MultilineText.h"

#include "vwl/src/gfx/Font.h"
#include "vwl/src/gfx/TextLayout.h"

namespace VWL::DETAIL {

namespace {
const Name kLineSpacing("line-spacing");
bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c < 0xE000;
}
} // namespace

MultilineText::MultilineText() {
    lineStarts_ = {0, 0};
}

void MultilineText::setText(const GP::String& text) {
    if (text == text_ && hasFlag(kContentSet))
        return;
    text_ = text;
    setFlag(kContentSet, true);
    wrappedWidth_ = -1;
    rewrap();
}

std::vector<GP::String> MultilineText::lines() const {
    std::vector<GP::String> result;
    for (std::size_t i = 0; i + 1 < lineStarts_.size(); ++i) {
        std::size_t end = lineStarts_[i + 1];
        // The line feed that ended the line is not part of it.
        if (end > lineStarts_[i] && text_[end - 1] == u'\n')
            --end;
        result.push_back(text_.substr(lineStarts_[i], end - lineStarts_[i]));
    }
    return result;
}

int MultilineText::contentWidth() const {
    return width() - margins().left - margins().right;
}

void MultilineText::layout() {
    if (contentWidth() != wrappedWidth_)
        rewrap();
}

void MultilineText::applyStyle() {
    if (const tPropertyValue* v = readProperty(kLineSpacing))
        lineSpacing_ = v->toInt(lineSpacing_);
    Widget::applyStyle();
    wrappedWidth_ = -1;
    rewrap();
}

void MultilineText::rewrap() {
    if (!pane())
        return;
    const int available = contentWidth();
    wrappedWidth_ = available;
    const std::shared_ptr<const Font> font = drawer_.font(*this);
    lineStarts_.assign(1, 0);
    // Character by character this is: a line feed ends the line; a character
    // that makes the line wider than the content breaks it after the last
    // tab, blank or hyphen of the line, or before itself when there is none.
    // The font's fitting length finds that character without measuring every
    // prefix of the line.
    std::size_t lineStart = 0;
    while (lineStart < text_.size()) {
        std::size_t lineFeed = text_.find(u'\n', lineStart);
        if (lineFeed == GP::String::npos)
            lineFeed = text_.size();
        const GP::String segment = text_.substr(lineStart, lineFeed - lineStart);
        const std::size_t fit =
            font ? TextLayout::fittingLength(segment, *font, available) : segment.size();
        if (fit >= segment.size()) {
            if (lineFeed == text_.size())
                break;
            lineStart = lineFeed + 1;
            lineStarts_.push_back(lineStart);
            continue;
        }
        const std::size_t overflow = lineStart + fit;
        std::size_t next = overflow;
        // A break character at the line's start is no break point: the line
        // would hold nothing else.
        for (std::size_t i = overflow; i > lineStart + 1; --i) {
            const char16_t c = text_[i - 1];
            if (c == u'\t' || c == u' ' || c == u'-') {
                next = i;
                break;
            }
        }
        if (next == lineStart) {
            // Not even one character fits: it stands alone on its line.
            next += isHighSurrogate(text_[lineStart]) && lineStart + 1 < text_.size() &&
                            isLowSurrogate(text_[lineStart + 1])
                        ? 2
                        : 1;
            if (next >= lineFeed) {
                if (lineFeed == text_.size())
                    break;
                next = lineFeed + 1;
            }
        }
        lineStart = next;
        lineStarts_.push_back(lineStart);
    }
    lineStarts_.push_back(text_.size());
    requestRepaint();
}

} // namespace VWL::DETAIL
