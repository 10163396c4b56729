#pragma once

// Whether standard output goes to a person (a terminal) rather than a file or a pipe.
bool standardOutputIsTerminal();

// A closed pipe or a vanished terminal on standard output loses what is printed
// from then on, and nothing else: the update goes on.
void treatLostOutputAsHarmless();
