#pragma once

#include <string>

namespace UIA {

// The value of Xft.dpi in X resources as the server keeps them (the root
// window's RESOURCE_MANAGER: lines of "name:\tvalue", as xrdb and desktops
// write them); 0 when it is not there or not a positive number.
double xftDpi(const std::string& resources);

} // namespace UIA
