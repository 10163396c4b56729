#pragma once

// Whether standard output goes to a person (a terminal) rather than a file or a pipe.
bool standardOutputIsTerminal();
