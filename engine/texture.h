#pragma once
// A texture: an output size, a stack of layers and the RGB image last generated from them.
//
// Pixel layout, shared by every generator and filter: pixel (u, v) of a W x H image,
// 0 <= u < W (the line) and 0 <= v < H (the position within the line), is the three bytes
// red, green, blue at offset 3 * (u * H + v).

#include <cstdint>
#include <vector>

#include "engine/format_version.h"
#include "engine/layer.h"

namespace kvl {

inline constexpr std::uint32_t PixelFormatRgb = 0x1907;  // the OpenGL code of 8-bit RGB

// The image of a texture. Pixel storage exists only for a generated image: `pixels` is either
// empty (never generated, or the size changed since) or exactly byteCount() bytes, made by
// generate(). A texture that is only described (decoded, listed, packed, encoded) costs no
// pixel memory, whatever its size; readers of `pixels` treat an empty one as "no image".
struct ImageBuffer {
    std::int32_t id = 0;  // the texture's position in the library, written by the editor
    std::uint16_t width = 256;
    std::uint16_t height = 256;
    std::vector<std::uint8_t> pixels;  // empty, or width * height * bytesPerPixel bytes
    std::uint8_t bytesPerPixel = 3;
    std::uint32_t pixelFormat = PixelFormatRgb;

    std::size_t byteCount() const { return std::size_t{width} * height * bytesPerPixel; }
    // Gives the pixel storage back to the system; the image reads as not generated.
    void releasePixels() { std::vector<std::uint8_t>().swap(pixels); }
};

// Copies are deep (layers, size, id and pixels, or the absence of pixels) and plain
// member-wise copies; a moved-from Texture is only assigned to or destroyed.
class Texture {
  public:
    Texture() { reset(); }
    Texture(const Texture&) = default;
    Texture(Texture&&) = default;
    Texture& operator=(const Texture&) = default;
    Texture& operator=(Texture&&) = default;
    virtual ~Texture() = default;

    // Back to the created state: no layers, 256 x 256, no image.
    void reset();
    // New side lengths; the image, which no longer fits them, is released.
    void setSize(std::uint16_t width, std::uint16_t height);

    Layer& layer(int i) { return layers[static_cast<std::size_t>(i)]; }
    const Layer& layer(int i) const { return layers[static_cast<std::size_t>(i)]; }
    // Appends a default layer.
    Layer& appendLayer();
    // The number of layers: the stack's own size, never kept beside it.
    std::int32_t layerCount() const { return static_cast<std::int32_t>(layers.size()); }

    std::vector<Layer> layers;
    ImageBuffer image;
    // Set for a texture read from a version-15 description that uses codes version 16 assigns
    // (an extended kind, or an extended blend mode on a generator layer): in this texture those
    // codes keep their base meaning (a generator without operation draws a zero layer, a filter
    // without effect does nothing, the blend gives 0), so it draws what the base format drew.
    // Every other texture, whatever it holds, reads its codes with their version-16 meaning;
    // a base texture read from a 15 file is unmarked and equals one made in memory. A marked
    // texture never holds one of the new operators: it first moves into version 16
    // (moveIntoVersion16), and generation, costs and every copy into another texture treat
    // it as it would be after that move.
    bool baseCodes = false;
};

// True when the layer's kind, or its blend as a generator layer, is a code that version 16
// assigns and version 15 does not.
constexpr bool usesExtendedCode(const Layer& layer) {
    return isExtendedKind(layer.kind) ||
           (!isFilter(layer.kind) && isExtendedBlendMode(layer.blendMode));
}

// The codes a marked texture's layer moves to: ones version 16 leaves unassigned, which do in
// 16 what the rewritten codes did in 15.
inline constexpr LayerKind UnassignedGeneratorKind = static_cast<LayerKind>(99);
inline constexpr LayerKind UnassignedFilterKind = static_cast<LayerKind>(255);
inline constexpr BlendMode UnassignedBlendMode = static_cast<BlendMode>(255);
static_assert(!isNamedKind(UnassignedGeneratorKind) && !isFilter(UnassignedGeneratorKind),
              "generator code 99 stays without operation in every version");
static_assert(!isNamedKind(UnassignedFilterKind) && isFilter(UnassignedFilterKind),
              "filter code 255 stays without effect in every version");
static_assert(!isNamedBlendMode(UnassignedBlendMode), "blend code 255 stays a blend to 0");

// The rewriting into version 16, the one place it is done: a layer of a marked texture as it
// is written in version 16 with the same picture. A code 16 assigns becomes an unassigned code
// of its range (generators 99, filters 255, blends of generator layers 255); the blocks and
// every other field stay. A layer without such codes comes back as it was.
Layer layerInVersion16(const Layer& layer);
// The texture's layers with their version-16 meaning: rewritten when it is marked, as they are
// otherwise. Generation and the cost model read these.
std::vector<Layer> layersInVersion16(const Texture& texture);
// Moves a marked texture into version 16: its layers are rewritten and the mark cleared. Does
// nothing to an unmarked texture. The picture is the same before and after.
void moveIntoVersion16(Texture& texture);

// The version a description of the texture needs: 16 when it is unmarked and holds an extended
// kind or an extended blend mode on a generator layer, else 15.
std::uint8_t versionNeeded(const Texture& texture);
// The positions (0-based) of the layers that make the texture need version 16, in stack order;
// empty when it needs only 15.
std::vector<int> layersNeeding16(const Texture& texture);

// The same size, layer stack and meaning of its codes: what a description holds, whatever
// the images.
inline bool sameDescription(const Texture& a, const Texture& b) {
    return a.image.width == b.image.width && a.image.height == b.image.height &&
           a.baseCodes == b.baseCodes && a.layers == b.layers;
}

}  // namespace kvl
