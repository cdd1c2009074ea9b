#include "engine/scratch_memory.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kvl {

namespace {

struct Kept {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};

// Never shared between threads: no lock, and memory that stays in this core's caches.
thread_local std::vector<Kept> kept;

}  // namespace

ScratchBuffer::ScratchBuffer(std::size_t bytes) {
    auto best = kept.end();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->size >= bytes && (best == kept.end() || it->size < best->size)) best = it;
    }
    if (best != kept.end()) {
        bytes_ = std::move(best->bytes);
        size_ = best->size;
        kept.erase(best);
        return;
    }
    size_ = std::max<std::size_t>(bytes, 1);
    bytes_.reset(new std::uint8_t[size_]);  // uninitialised: every user writes before it reads
}

ScratchBuffer::~ScratchBuffer() {
    if (kept.size() < static_cast<std::size_t>(ScratchBuffersKeptPerThread)) {
        kept.push_back({std::move(bytes_), size_});
        return;
    }
    // Full: keep the larger ones, which serve every smaller size too.
    auto smallest = std::min_element(kept.begin(), kept.end(),
                                     [](const Kept& a, const Kept& b) { return a.size < b.size; });
    if (smallest->size < size_) *smallest = {std::move(bytes_), size_};
}

}  // namespace kvl
