#pragma once
// The editor's stop signals (SIGINT, SIGTERM, SIGHUP) as requests its window thread answers.
// A signal handler may do next to nothing safely, and the editor has things to do before it
// ends: write the newest recovery copy, remove its lock. So the handler only writes the
// signal's number into a pipe (the self-pipe: write() is safe in a handler); the window's event
// loop watches the pipe's other end, does the work in ordinary code, and then ends the program
// by the signal through the handler that was there before (which removes the temporary files
// being written, files/stop_signals.h), so that whoever stopped it sees it ended by that signal.
//
// A second stop signal before the first is answered (a window thread stuck in a blocking call)
// does not wait: the handler removes the lock itself and ends the program at once.

#include <string>

namespace kvl {

// Installs the handlers, keeping the ones there before to end with; call it after
// removeTemporaryFilesWhenStopped. A signal the program was started with set to be ignored
// stays ignored. False when the pipe could not be made (the signals then keep their handlers).
bool catchStopRequests();

// The descriptor that becomes readable when a stop signal came; -1 before catchStopRequests.
int stopRequestDescriptor();

// The signal that came, read from the pipe; 0 when none waits.
int takeStopRequest();

// The lock file the second signal removes on its own; empty: none.
void setLockRemovedOnSecondStop(const std::string& path);

// Ends the program by `signalNumber` as the handler before ours would have (temporary files
// removed, then the signal's default action). Returns only if the program could not be ended
// that way within a few seconds, never in practice.
void endByStopSignal(int signalNumber);

}  // namespace kvl
