#include "editor/stop_requests.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace kvl {

namespace {

constexpr int Stops[] = {SIGINT, SIGTERM, SIGHUP};

int pipeEnds[2] = {-1, -1};
struct sigaction before[3];
std::atomic<int> stopsSeen{0};

// The lock path for the second signal, in a buffer of its own: the handler reads it without
// taking a lock. It is written before the handlers can need it, and rarely after.
char lockPath[4096] = "";
static_assert(std::atomic<int>::is_always_lock_free);

int indexOf(int signalNumber) {
    for (int i = 0; i < 3; ++i) {
        if (Stops[i] == signalNumber) return i;
    }
    return -1;
}

// Ends by the signal through the handler before ours (or the default action).
void endThroughBefore(int signalNumber) {
    const int i = indexOf(signalNumber);
    if (i < 0) return;
    sigaction(signalNumber, &before[i], nullptr);
    raise(signalNumber);
    // Raised inside a handler of a stop signal (they block each other): let it through.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

extern "C" void noteStopRequest(int signalNumber) {
    const int saved = errno;
    if (stopsSeen.fetch_add(1) > 0) {
        if (lockPath[0] != '\0') unlink(lockPath);
        endThroughBefore(signalNumber);
    } else {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
    }
    errno = saved;
}

}  // namespace

bool catchStopRequests() {
    if (pipeEnds[0] >= 0) return true;
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        struct sigaction current {};
        if (sigaction(Stops[i], nullptr, &current) != 0) continue;
        before[i] = current;
        // Ignored on purpose by whoever started us: leave it.
        if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) continue;
        struct sigaction handler {};
        handler.sa_handler = noteStopRequest;
        sigemptyset(&handler.sa_mask);
        for (int other : Stops) sigaddset(&handler.sa_mask, other);
        handler.sa_flags = SA_RESTART;
        sigaction(Stops[i], &handler, nullptr);
    }
    return true;
}

int stopRequestDescriptor() { return pipeEnds[0]; }

int takeStopRequest() {
    unsigned char byte = 0;
    if (pipeEnds[0] < 0) return 0;
    ssize_t n;
    do {
        n = read(pipeEnds[0], &byte, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1 ? byte : 0;
}

void setLockRemovedOnSecondStop(const std::string& path) {
    if (path.size() >= sizeof lockPath) {
        lockPath[0] = '\0';
        return;
    }
    // Emptied first and its first byte set last, so that a handler on this thread sees the
    // old name whole, no name, or the new name whole.
    lockPath[0] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (path.empty()) return;
    std::memcpy(lockPath + 1, path.c_str() + 1, path.size());  // the rest and its end
    std::atomic_signal_fence(std::memory_order_seq_cst);
    lockPath[0] = path[0];
}

void endByStopSignal(int signalNumber) {
    endThroughBefore(signalNumber);
    // The handler before ours may hold the signal while a step that must happen whole ends
    // on another thread: give it that time.
    for (int i = 0; i < 500; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace kvl
