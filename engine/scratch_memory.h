#pragma once
// Work memory that is used over and over: the layer image blocks, the copies a filter reads
// and the images of a batch. Memory fresh from the system comes as pages that the kernel must
// zero and map on first touch, which costs as much as a cheap layer; a buffer taken here is,
// after the first texture, one that this thread has used before.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kvl {

// At least `bytes` bytes of uninitialised memory for as long as it lives, from the buffers
// this thread gave back before (the smallest that is large enough), or new. Going out of scope
// gives it back to the thread that drops it; each thread keeps a few, the largest.
class ScratchBuffer {
  public:
    explicit ScratchBuffer(std::size_t bytes);
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    ~ScratchBuffer();

    std::uint8_t* data() const { return bytes_.get(); }

  private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0;  // what bytes_ holds, at least what was asked for
};

// How many buffers each thread keeps for later; with the sizes of a picture (at most 512 x 512
// with a border), a few megabytes per thread.
inline constexpr int ScratchBuffersKeptPerThread = 3;

}  // namespace kvl
