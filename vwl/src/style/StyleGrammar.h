#pragma once

#include <memory>
#include <string>

namespace VWL {

class StyleParser2;

// The grammar of the stylesheet language with the records under construction
// and the line counter, for one buffer. The rules themselves live in
// StyleGrammar.cpp only: Spirit is slow to compile, so one file compiles it.
class StyleGrammar {
public:
    StyleGrammar(StyleParser2& owner, std::string bufferName);
    ~StyleGrammar();
    StyleGrammar(const StyleGrammar&) = delete;
    StyleGrammar& operator=(const StyleGrammar&) = delete;

    // True when the start rule succeeded and consumed the whole text.
    bool parse(const char* begin, const char* end);
    int line() const;

private:
    struct tImpl;
    std::unique_ptr<tImpl> impl_;
};

} // namespace VWL
