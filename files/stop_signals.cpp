#include "files/stop_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "files/status.h"
#include "files/stop_registry.h"

namespace kvl {

namespace {

// The registry of temporary files being written, read by the stop handler. A slot is free (0),
// being filled (1), holding a name (2) or taken by the handler (3); only lock-free atomics and
// plain bytes are touched from the handler. A name is relative to its folder's descriptor,
// which stays open while any file of the folder is registered.
// Enough for a library render, which stages one picture per texture at once.
constexpr int RegistrySlots = MaxLibraryTextures + 1;
constexpr int SlotFree = 0, SlotFilling = 1, SlotHeld = 2, SlotRemoving = 3;
static_assert(std::atomic<int>::is_always_lock_free);

struct RegistrySlot {
    std::atomic<int> state{SlotFree};
    int folder = -1;
    char name[RegistryNameBytes];
};
RegistrySlot registry[RegistrySlots];

const int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The folders a command made and has not kept yet, read by the stop handler like the files: a
// folder open as `parent` and the names made in it, outermost first, as one relative path
// ("a/b/out"). The handler removes the innermost first, and each only when it is empty.
constexpr int FolderSlots = 8;
constexpr std::size_t FolderPathBytes = PATH_MAX;

struct FolderSlot {
    std::atomic<int> state{SlotFree};
    int parent = -1;
    char path[FolderPathBytes];
};
FolderSlot folderRegistry[FolderSlots];

// How many StopSignalsHeld exist, and a stop signal that came while one did.
std::atomic<int> stopsHeld{0};
std::atomic<int> heldSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Set once the handler has begun to remove the files: no temporary file is created after it.
// `creating` counts the threads between the registration of a new file's name and its
// creation; the handler waits for them, so a file created at the same moment as the stop is
// registered by the time it sweeps, and removed.
std::atomic<bool> ending{false};
std::atomic<int> creating{0};
static_assert(std::atomic<bool>::is_always_lock_free);

// Removes every registered file and every registered folder that is empty, innermost first,
// and ends the program as the signal would have ended it: its default action, raised again. It
// is blocked while the handler runs and is delivered as soon as the handler returns.
void removeTemporariesAndEnd(int signalNumber) {
    ending.store(true);
    // A thread creating a file has the stop signals blocked, so this is another thread; the
    // creation takes one system call, and nothing it does waits for this one.
    while (creating.load() > 0) {
        const timespec pause{0, 20000};
        nanosleep(&pause, nullptr);
    }
    for (RegistrySlot& slot : registry) {
        int expected = SlotHeld;
        if (slot.state.compare_exchange_strong(expected, SlotRemoving)) {
            unlinkat(slot.folder, slot.name, 0);
        }
    }
    for (FolderSlot& slot : folderRegistry) {
        int expected = SlotHeld;
        if (!slot.state.compare_exchange_strong(expected, SlotRemoving)) continue;
        for (std::size_t end = std::strlen(slot.path); end > 0;) {
            slot.path[end] = 0;
            // One not made yet is passed over; one that holds anything stays, and so do the
            // folders that hold it.
            if (unlinkat(slot.parent, slot.path, AT_REMOVEDIR) != 0 && errno != ENOENT) break;
            while (end > 0 && slot.path[end - 1] != '/') --end;
            while (end > 0 && slot.path[end - 1] == '/') --end;
        }
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signalNumber, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    raise(signalNumber);
    // Where the signal is blocked in this thread (a handler of another stop signal, or a
    // held section ending), let it through now.
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

extern "C" void removeTemporariesAndStop(int signalNumber) {
    // Noted first and looked at after: a held section that ends in between sees it.
    heldSignal.store(signalNumber);
    if (stopsHeld.load() > 0) return;
    const int noted = heldSignal.exchange(0);
    if (noted != 0) removeTemporariesAndEnd(noted);
}

}  // namespace

int registerTemporary(int folder, const char* name) {
    const std::size_t length = std::strlen(name);
    if (length == 0 || length >= RegistryNameBytes) return -1;
    for (int i = 0; i < RegistrySlots; ++i) {
        int expected = SlotFree;
        if (!registry[i].state.compare_exchange_strong(expected, SlotFilling)) continue;
        registry[i].folder = folder;
        std::memcpy(registry[i].name, name, length + 1);
        registry[i].state.store(SlotHeld, std::memory_order_release);
        return i;
    }
    return -1;
}

void unregisterTemporary(int slot) {
    if (slot < 0) return;
    // A slot the handler has taken stays taken: the process is about to end.
    int expected = SlotHeld;
    registry[slot].state.compare_exchange_strong(expected, SlotFree);
}

int registerFolders(int parent, const std::string& path) {
    if (path.size() >= FolderPathBytes) return -1;
    for (int i = 0; i < FolderSlots; ++i) {
        int expected = SlotFree;
        if (!folderRegistry[i].state.compare_exchange_strong(expected, SlotFilling)) continue;
        folderRegistry[i].parent = parent;
        std::memcpy(folderRegistry[i].path, path.c_str(), path.size() + 1);
        folderRegistry[i].state.store(SlotHeld, std::memory_order_release);
        return i;
    }
    return -1;
}

void unregisterFolders(int slot) {
    if (slot < 0) return;
    int expected = SlotHeld;
    folderRegistry[slot].state.compare_exchange_strong(expected, SlotFree);
}

StopSafeCreation::StopSafeCreation() {
    sigset_t stops;
    sigemptyset(&stops);
    for (int signalNumber : StopSignals) sigaddset(&stops, signalNumber);
    pthread_sigmask(SIG_BLOCK, &stops, &previous_);
    creating.fetch_add(1);
    if (ending.load()) {
        creating.fetch_sub(1);
        // The program is ending: wait for it rather than make anything.
        for (;;) pause();
    }
}

StopSafeCreation::~StopSafeCreation() {
    creating.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void removeTemporaryFilesWhenStopped() {
    for (int signalNumber : StopSignals) {
        struct sigaction current {};
        if (sigaction(signalNumber, nullptr, &current) != 0) continue;
        // Ignored on purpose by whoever started us, or already ours: leave it.
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction handler {};
        handler.sa_handler = removeTemporariesAndStop;
        sigemptyset(&handler.sa_mask);
        // The other stop signals wait while one is being handled.
        for (int other : StopSignals) sigaddset(&handler.sa_mask, other);
        handler.sa_flags = SA_RESTART;
        sigaction(signalNumber, &handler, nullptr);
    }
}

StopSignalsHeld::StopSignalsHeld() {
    // Blocked on this thread, so that none interrupts the steps here; held for the others by
    // the count, which the handler reads wherever it runs.
    stopsHeld.fetch_add(1);
    sigset_t stops;
    sigemptyset(&stops);
    for (int signalNumber : StopSignals) sigaddset(&stops, signalNumber);
    pthread_sigmask(SIG_BLOCK, &stops, &previous_);
}

StopSignalsHeld::~StopSignalsHeld() {
    stopsHeld.fetch_sub(1);
    // A signal sent to this thread meanwhile is delivered here, and the handler sees no hold.
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    if (stopsHeld.load() > 0) return;
    const int noted = heldSignal.exchange(0);
    if (noted != 0) removeTemporariesAndEnd(noted);
}

}  // namespace kvl
