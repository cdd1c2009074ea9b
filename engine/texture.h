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

struct ImageBuffer {
    std::int32_t id = 0;  // the texture's position in the library, written by the editor
    std::uint16_t width = 256;
    std::uint16_t height = 256;
    std::vector<std::uint8_t> pixels;  // always width * height * bytesPerPixel bytes
    std::uint8_t bytesPerPixel = 3;
    std::uint32_t pixelFormat = PixelFormatRgb;

    std::size_t byteCount() const { return std::size_t{width} * height * bytesPerPixel; }
};

// Copies are deep (layers, size, id and pixels) and plain member-wise copies; a moved-from
// Texture is only assigned to or destroyed.
class Texture {
  public:
    Texture() { reset(); }
    Texture(const Texture&) = default;
    Texture(Texture&&) = default;
    Texture& operator=(const Texture&) = default;
    Texture& operator=(Texture&&) = default;
    virtual ~Texture() = default;

    // Back to the created state: no layers, 256 x 256, black.
    void reset();
    // New side lengths and fresh zero pixel storage to match.
    void setSize(std::uint16_t width, std::uint16_t height);

    Layer& layer(int i) { return layers[static_cast<std::size_t>(i)]; }
    const Layer& layer(int i) const { return layers[static_cast<std::size_t>(i)]; }
    // Appends a default layer; layerCount follows the stack.
    Layer& appendLayer();

    std::vector<Layer> layers;
    std::int32_t layerCount = 0;
    ImageBuffer image;
};

}  // namespace kvl
