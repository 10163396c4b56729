#pragma once

#include <X11/Xlib.h>
#include <cstdint>
#include <string>
#include <vector>

// The pixels of a window's client area as 0xRRGGBB, 8 bits a channel whatever
// the depth of the screen; empty when the window cannot be read.
std::vector<std::uint32_t> windowPixels(::Display* display, ::Window window, int& width,
                                        int& height);
// Saves the pixels of a window's client area as an opaque PNG file, whatever the screen's depth.
bool captureWindow(::Display* display, ::Window window, const std::string& pngPath);
