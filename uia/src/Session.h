#pragma once

#include "gp/src/common/String.h"

#include <string>

namespace UIA {

// The user's graphical session the program runs in: the display server it
// shows its windows on, by its canonical name (below) of $DISPLAY; empty
// without one. One instance of a program per user means one per session, as
// each session has a desktop of its own.
GP::String sessionName();

// One name for each way of spelling the same X display: the screen number is
// dropped (":0.1" is ":0"), and every form that reaches a server on this
// machine ("unix:61", "unix/:61", "localhost:61", "127.0.0.1:61", this
// machine's name) is ":61". A display on another machine keeps its host,
// lower-cased. A name that is no display name at all is returned unchanged.
std::string canonicalDisplayName(const std::string& name);

} // namespace UIA
