#pragma once
// Inside files/ only: the registry that the stop handler (files/stop_signals.cpp) reads, for
// the code that makes what a stop removes: temporary files (files/temporary_file.cpp) and the
// folders made for an output (files/folder.cpp). Everything the handler touches is a lock-free
// atomic or plain bytes, so a stop handled on any thread, at any moment, finds it whole.

#include <signal.h>

#include <cstddef>
#include <string>

namespace kvl {

// The longest name of a temporary file the registry holds, its terminating zero included.
inline constexpr std::size_t RegistryNameBytes = 48;  // ".kvl-tmp-<process>-<n>" is at most 41

// Registers a name in a folder; -1 when it cannot be (too long, every slot taken). The name is
// relative to the folder's descriptor, which must stay open while the name is registered.
int registerTemporary(int folder, const char* name);
// Unregistering -1 does nothing.
void unregisterTemporary(int slot);

// Registers folders made one inside the other in the open folder `parent`, as one relative
// path ("a/b/out"), outermost first; a stop removes the innermost first, and each only when it
// is empty. -1 when they cannot be registered (too long, every slot taken); unregistering -1
// does nothing.
int registerFolders(int parent, const std::string& path);
void unregisterFolders(int slot);

// Held around the creation of a file or folder that is registered: the stop signals are
// blocked on this thread and the creation is counted for the others, so a stop that comes
// meanwhile is handled after it and then removes what was made; once a stop is being handled,
// the constructor waits for the program to end rather than let anything more be made. Nothing
// here takes a lock or memory, which the handler's thread might hold.
class StopSafeCreation {
  public:
    StopSafeCreation();
    ~StopSafeCreation();
    StopSafeCreation(const StopSafeCreation&) = delete;
    StopSafeCreation& operator=(const StopSafeCreation&) = delete;

  private:
    sigset_t previous_;
};

}  // namespace kvl
