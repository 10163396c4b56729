#include "resources/tests/PictureUses.h"

#include <cstdlib>
#include <map>
#include <regex>

namespace TarnResourcesTest {
namespace {

std::string withoutComments(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "/*") == 0) {
            std::size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else if (text.compare(i, 2, "//") == 0) {
            i = text.find_first_of("\r\n", i);
            if (i == std::string_view::npos)
                break;
            out += '\n';
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string trimmed(const std::string& s) {
    std::size_t first = s.find_first_not_of(" \t\r\n");
    std::size_t last = s.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

} // namespace

std::vector<tPictureUse> pictureUses(std::string_view stylesheet) {
    const std::string text = withoutComments(stylesheet);
    const std::regex urlValue(R"re(^url\s*\(\s*"([^"]*)"\s*\)$)re");

    std::map<std::string, std::string> urlConstants;
    const std::regex define(R"re(@define\s+\$(\w+)\s+(url\s*\(\s*"[^"]*"\s*\))\s*;)re");
    for (std::sregex_iterator it(text.begin(), text.end(), define), end; it != end; ++it) {
        std::smatch url;
        std::string value = (*it)[2];
        if (std::regex_match(value, url, urlValue))
            urlConstants[(*it)[1]] = url[1];
    }

    std::vector<tPictureUse> uses;
    std::size_t pos = 0;
    for (std::size_t open; (open = text.find('{', pos)) != std::string::npos;) {
        std::size_t close = text.find('}', open);
        if (close == std::string::npos)
            break;
        // Selectors run from the end of the previous statement to the brace.
        std::string head = text.substr(pos, open - pos);
        std::size_t statementEnd = head.find_last_of(";}");
        tPictureUse use;
        use.selectors =
            trimmed(statementEnd == std::string::npos ? head : head.substr(statementEnd + 1));

        std::string body = text.substr(open + 1, close - open - 1);
        std::size_t start = 0;
        while (start < body.size()) {
            std::size_t semicolon = body.find(';', start);
            std::string declaration = body.substr(
                start, semicolon == std::string::npos ? std::string::npos : semicolon - start);
            start = semicolon == std::string::npos ? body.size() : semicolon + 1;
            std::size_t colon = declaration.find(':');
            if (colon == std::string::npos)
                continue;
            std::string name = trimmed(declaration.substr(0, colon));
            std::string value = trimmed(declaration.substr(colon + 1));
            std::smatch url;
            if (name == "image" && std::regex_match(value, url, urlValue))
                use.picture = url[1];
            else if (name == "image" && !value.empty() && value[0] == '$')
                use.picture = urlConstants[value.substr(1)];
            else if (name == "animations")
                use.animations = std::atoi(value.c_str());
            else if (name.rfind("fixed", 0) == 0) {
                int pixels = std::atoi(value.c_str()); // "6px" reads as 6
                use.stretched = true;
                if (name == "fixed" || name == "fixed-left")
                    use.fixedLeft = pixels;
                if (name == "fixed" || name == "fixed-right")
                    use.fixedRight = pixels;
                if (name == "fixed" || name == "fixed-top")
                    use.fixedTop = pixels;
                if (name == "fixed" || name == "fixed-bottom")
                    use.fixedBottom = pixels;
            }
        }
        if (!use.picture.empty())
            uses.push_back(use);
        pos = close + 1;
    }
    return uses;
}

} // namespace TarnResourcesTest
