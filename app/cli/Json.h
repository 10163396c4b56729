#pragma once

#include <string>
#include <string_view>

// A JSON string literal, quotes included.
std::string jsonString(std::string_view utf8);
