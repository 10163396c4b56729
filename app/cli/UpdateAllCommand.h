#pragma once

// Updates every connected keyboard that needs it, one after another, and prints
// a summary table. The exit code of the worst outcome.
int runUpdateAllCommand(bool simulated);
