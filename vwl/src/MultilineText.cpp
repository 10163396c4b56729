/*
 * Holds a text and where its wrapped lines start. lineStarts_ holds the first index of every line
 * plus a final entry equal to the text size, so line i spans lineStarts_[i] up to
 * lineStarts_[i+1]. setText and applyStyle force a rewrap, while layout rewraps only when the
 * content width differs from wrappedWidth_. rewrap measures growing prefixes with the drawer's
 * font and breaks after spaces, tabs and hyphens, or at line feeds.
 */
#include "vwl/src/MultilineText.h"

#include "vwl/src/Font.h"
#include "vwl/src/TextLayout.h"

namespace VWL::DETAIL {

namespace {
bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c < 0xE000;
}
} // namespace

MultilineText::MultilineText() {
    // An empty text is one empty line: start 0 and end 0.
    lineStarts_ = {0, 0};
}

void MultilineText::setText(const GP::String& text) {
    // kContentSet lets the first call wrap even when the new text equals the initial empty text_.
    if (text == text_ && hasFlag(kContentSet))
        return;
    text_ = text;
    setFlag(kContentSet, true);
    // If there is no pane yet, rewrap returns before storing the width, so -1 stays and the next
    // layout wraps.
    wrappedWidth_ = -1;
    rewrap();
}

std::vector<GP::String> MultilineText::lines() const {
    std::vector<GP::String> result;
    // The last entry is only the end of the last line, never a line of its own.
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
    // The width check limits layout to rewrapping after a width change.
    if (contentWidth() != wrappedWidth_)
        rewrap();
}

void MultilineText::applyStyle() {
    if (const tPropertyValue* v = readProperty(Name("line-spacing")))
        lineSpacing_ = v->toInt(lineSpacing_);
    Widget::applyStyle();
    // Line spacing or the font may have changed, so the old wrap width cannot be trusted.
    wrappedWidth_ = -1;
    rewrap();
}

void MultilineText::rewrap() {
    // Without a pane nothing is measured, and lineStarts_ keeps its previous contents.
    if (!pane())
        return;
    const int available = contentWidth();
    wrappedWidth_ = available;
    const std::shared_ptr<const Font> font = drawer_.font(*this);
    // A line always starts at 0, even for empty text.
    lineStarts_.assign(1, 0);
    std::size_t lineStart = 0;
    std::size_t breakAfter = 0; // the break candidate: where the next line would start
    for (std::size_t i = 0; i < text_.size();) {
        // A valid surrogate pair is measured and stepped over as one unit. A lone surrogate is
        // treated as a single character.
        const std::size_t length =
            isHighSurrogate(text_[i]) && i + 1 < text_.size() && isLowSurrogate(text_[i + 1]) ? 2
                                                                                              : 1;
        const char16_t c = text_[i];
        if (c == u'\n') {
            // A line feed ends the line unconditionally and clears any earlier break candidate.
            lineStart = breakAfter = i + 1;
            lineStarts_.push_back(lineStart);
            i += 1;
            continue;
        }
        // The prefix from lineStart up to and including this character is measured. Because i must
        // be past lineStart, every line keeps at least one character, so a character wider than
        // the space cannot loop forever. With no font, only line feeds break lines.
        if (font &&
            TextLayout::width(text_.substr(lineStart, i + length - lineStart), *font) >
                available &&
            i > lineStart) {
            // If there is no space, tab or hyphen on the line, the break falls right before i.
            // Otherwise it falls after the last one. Example: if "ab cd" fits but "ab cde" does
            // not, the break at i 5 starts the line at 3, and i stays 5, so "cde" is measured
            // next.
            if (breakAfter == lineStart)
                lineStart = breakAfter = i; // the word is cut
            else
                lineStart = breakAfter;
            lineStarts_.push_back(lineStart);
            // The characters after the break are measured again on the new line.
            continue;
        }
        // The break comes after the separator, so a space or hyphen stays at the end of the
        // earlier line.
        if (c == u'\t' || c == u' ' || c == u'-')
            breakAfter = i + 1;
        i += length;
    }
    // The closing entry is the text size, so the last line ends at the end of the text.
    lineStarts_.push_back(text_.size());
    requestRepaint();
}

} // namespace VWL::DETAIL
