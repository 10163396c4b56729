#pragma once

#include "gp/src/common/String.h"

namespace UIA {

// The user's graphical session the program runs in: the display server it
// shows its windows on (":0" for the X display ":0.0"); empty without one.
// One instance of a program per user means one per session, as each session
// has a desktop of its own.
GP::String sessionName();

} // namespace UIA
