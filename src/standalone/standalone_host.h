#pragma once
// The standalone program from command line to exit status.

namespace orvella {

// Parses the command line, chooses the layout and the backend, runs EqPlugin with its editor window (or
// without one when no display can be had) until the window is closed or the process is told to stop, and
// returns the exit status: 0 after a clean stop, 1 when the layout or the backend cannot be had or the
// audio failed, 2 for a bad command line. [main thread]
int run_standalone(int argc, const char* const* argv);

}  // namespace orvella
