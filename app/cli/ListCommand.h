#pragma once

// Prints every connected keyboard; the exit code.
int runListCommand(bool json, bool simulated);
