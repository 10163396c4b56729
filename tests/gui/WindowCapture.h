#pragma once

#include <X11/Xlib.h>
#include <string>

// Saves the pixels of a window's client area as an RGB PNG file.
bool captureWindow(::Display* display, ::Window window, const std::string& pngPath);
