#include "files/stop_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "files/status.h"

namespace kvl {

namespace {

// The registry of temporary files being written, read by the stop handler. A slot is free (0),
// being filled (1), holding a name (2) or taken by the handler (3); only lock-free atomics and
// plain bytes are touched from the handler. A name is relative to its folder's descriptor,
// which stays open while any file of the folder is registered.
// Enough for a library render, which stages one picture per texture at once.
constexpr int RegistrySlots = MaxLibraryTextures + 1;
constexpr std::size_t RegistryNameBytes = 48;  // ".kvl-tmp-<process>-<n>" is at most 41
constexpr int SlotFree = 0, SlotFilling = 1, SlotHeld = 2, SlotRemoving = 3;
static_assert(std::atomic<int>::is_always_lock_free);

struct RegistrySlot {
    std::atomic<int> state{SlotFree};
    int folder = -1;
    char name[RegistryNameBytes];
};
RegistrySlot registry[RegistrySlots];

}  // namespace

int registerTemporary(int folder, const std::string& name) {
    if (name.empty() || name.size() >= RegistryNameBytes) return -1;
    for (int i = 0; i < RegistrySlots; ++i) {
        int expected = SlotFree;
        if (!registry[i].state.compare_exchange_strong(expected, SlotFilling)) continue;
        registry[i].folder = folder;
        std::memcpy(registry[i].name, name.c_str(), name.size() + 1);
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

namespace {

const int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// How many StopSignalsHeld exist, and a stop signal that came while one did.
std::atomic<int> stopsHeld{0};
std::atomic<int> heldSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Removes every registered file and ends the program as the signal would have ended it: its
// default action, raised again. It is blocked while the handler runs and is delivered as soon
// as the handler returns.
void removeTemporariesAndEnd(int signalNumber) {
    for (RegistrySlot& slot : registry) {
        int expected = SlotHeld;
        if (slot.state.compare_exchange_strong(expected, SlotRemoving)) {
            unlinkat(slot.folder, slot.name, 0);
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
