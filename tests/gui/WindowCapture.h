#pragma once

#include <X11/Xlib.h>
#include <string>

// Saves the pixels of a window's client area as an opaque PNG file, whatever the screen's depth.
bool captureWindow(::Display* display, ::Window window, const std::string& pngPath);
