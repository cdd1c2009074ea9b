#pragma once
// A texture: an output size, a stack of layers and the RGB image last generated from them.
//
// Pixel layout, shared by every generator and filter: pixel (u, v) of a W x H image,
// 0 <= u < W (the line) and 0 <= v < H (the position within the line), is the three bytes
// red, green, blue at offset 3 * (u * H + v).

#include <cstdint>
#include <vector>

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
};

// The same size and layer stack: what a description holds, whatever the images.
inline bool sameDescription(const Texture& a, const Texture& b) {
    return a.image.width == b.image.width && a.image.height == b.image.height &&
           a.layers == b.layers;
}

}  // namespace kvl
