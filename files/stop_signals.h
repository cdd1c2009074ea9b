#pragma once
// A stop by SIGINT, SIGTERM or SIGHUP removes the temporary files being written (once
// removeTemporaryFilesWhenStopped has been called), also one that another thread creates at
// the moment of the stop, and no file is created after it; it removes the folders made for
// outputs that are not kept yet (FolderChain, files/folder.h) while they are empty. Steps that
// must happen whole can hold the stop until they are done.

#include <signal.h>

namespace kvl {

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary files being written before the
// program ends as the signal would have ended it. A signal the program was started with set
// to be ignored stays ignored. Programs call it once at the start of main.
void removeTemporaryFilesWhenStopped();

// While one of these exists, SIGINT, SIGTERM and SIGHUP are held: one that arrives meanwhile,
// on any thread, takes effect when the last of them ends (the temporary files are removed and
// the program ends by the signal, as it would have). Steps that must happen whole, such as
// putting a folder of pictures in place, run under one, so a stop comes before them or after.
// SIGKILL cannot be held.
class StopSignalsHeld {
  public:
    StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;
    ~StopSignalsHeld();

  private:
    sigset_t previous_;
};

}  // namespace kvl
