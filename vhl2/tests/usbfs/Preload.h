#pragma once

namespace VHL2 {

// Runs the program again under the umockdev preload library unless it already
// runs under it; returns only when it does. Keeps TMPDIR short enough for the
// testbed's socket paths, and lets a sanitizer build take the preload.
void runUnderPreload(int argc, char** argv);

// Whether the preload library was loaded into this process.
bool preloaded();

// The preload library's name, for child processes that must reach the testbed.
constexpr const char* kPreloadLibrary = "libumockdev-preload.so.0";

} // namespace VHL2
