#pragma once

#include <string_view>

// True when the text is one well-formed JSON value (RFC 8259), surrounded by white space only.
bool isValidJson(std::string_view text);
