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

    std::size_t byteCount() const {
        return std::size_t{width} * height * bytesPerPixel;
    }
};

class Texture {
public:
    Texture() { reset(); }
    Texture(const Texture& source) : Texture() { assign(source); }
    Texture& operator=(const Texture& source) {
        assign(source);
        return *this;
    }
    virtual ~Texture() { clearLayers(); }

    // Destroys the layers and releases the pixel storage; always followed by reset or
    // destruction.
    void clearLayers();
    // Back to the created state: no layers, 256 x 256, black.
    void reset();
    // New side lengths and fresh zero pixel storage to match.
    void setSize(std::uint16_t width, std::uint16_t height);
    // Makes this an independent deep copy of the source (layers, size, id and pixels).
    void assign(const Texture& source);

    Layer& layer(int i) { return layers[static_cast<std::size_t>(i)]; }
    const Layer& layer(int i) const { return layers[static_cast<std::size_t>(i)]; }
    // Appends a default layer; layerCount follows the stack.
    Layer& appendLayer();

    // Regenerates the image from the layer stack.
    void generate();

    std::vector<Layer> layers;
    std::int32_t layerCount = 0;
    ImageBuffer image;
};

}  // namespace kvl
