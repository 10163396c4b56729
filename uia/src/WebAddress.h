#pragma once

#include "gp/src/common/String.h"

namespace UIA {

// Opens the address in the user's default browser, detached from this
// process. A failure to start the browser is ignored.
void openWebAddress(const GP::String& address);

} // namespace UIA
