#pragma once
// A generator prepared for one layer and one image size. What depends on the parameters alone
// (tables, lattice values, cell points) is computed once when it is prepared; after that any
// block of lines can be written, in any order and from any thread, and each line comes out the
// same as in a whole-image pass.

#include <cstdint>
#include <memory>

namespace kvl {

class LineGenerator {
  public:
    virtual ~LineGenerator() = default;
    // Writes lines first .. end-1 of the W x H layer image: the 3*H*(end-first) bytes at out,
    // which holds exactly those lines (out points at line `first`).
    virtual void lines(int first, int end, std::uint8_t* out) const = 0;
};

// A generator's whole W x H layer image at once, through its prepare function: the form the
// tests hold against the plain engine's generators.
template <typename Block, std::unique_ptr<LineGenerator> (*Prepare)(int, int, const Block&)>
void generateWholeLayer(int width, int height, const Block& block, std::uint8_t* out) {
    if (width <= 0 || height <= 0) return;
    Prepare(width, height, block)->lines(0, width, out);
}

}  // namespace kvl
