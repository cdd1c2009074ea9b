#include "files/texture_file.h"

#include <algorithm>
#include <utility>

#include "engine/format_version.h"
#include "engine/layer_fields.h"
#include "files/byte_io.h"
#include "files/whole_file.h"

namespace kvl {

std::uint16_t sideForCode(std::uint8_t code) {
    switch (code) {
        case 5:
            return 32;
        case 6:
            return 64;
        case 7:
            return 128;
        case 8:
            return 256;
        case 9:
            return 512;
        default:
            return 256;
    }
}

std::uint8_t codeForSide(std::uint16_t side) {
    switch (side) {
        case 32:
            return 5;
        case 64:
            return 6;
        case 128:
            return 7;
        case 256:
            return 8;
        case 512:
            return 9;
        default:
            return 8;
    }
}

namespace {

constexpr std::size_t MaxDescribedLayers = 255;

// The block's fields come and go byte for byte in record order; names play no part.
struct BlockReader {
    const std::uint8_t* data;
    std::size_t length;
    std::size_t& cursor;

    bool field(const char*, std::uint8_t& f) { return getByte(data, length, cursor, f); }
    bool word(const char*, std::uint16_t& f) { return getU16LE(data, length, cursor, f); }
    bool weights(const char*, std::int8_t (&kernel)[9]) {
        for (std::int8_t& weight : kernel) {
            std::uint8_t raw = 0;
            if (!getByte(data, length, cursor, raw)) return false;
            weight = static_cast<std::int8_t>(raw);
        }
        return true;
    }
};

struct BlockWriter {
    std::vector<std::uint8_t>& buffer;
    std::size_t& cursor;

    bool field(const char*, std::uint8_t f) {
        putByte(buffer, cursor, f);
        return true;
    }
    bool word(const char*, std::uint16_t f) {
        putU16LE(buffer, cursor, f);
        return true;
    }
    bool weights(const char*, const std::int8_t (&kernel)[9]) {
        for (std::int8_t weight : kernel)
            putByte(buffer, cursor, static_cast<std::uint8_t>(weight));
        return true;
    }
};

// Whether a layer's record carries its kind's block: always, but for a kind that only version
// 16 assigns when the description is a version-15 one (there the kind has no block).
bool recordHasBlock(LayerKind kind, bool baseCodes) { return !(baseCodes && isExtendedKind(kind)); }

// Reads one layer record into a default `layer`, the codes as a description of `version` gives
// them. False when the data ends inside it.
bool readLayer(const std::uint8_t* data, std::size_t length, std::size_t& cursor, Layer& layer,
               std::uint8_t version) {
    std::uint8_t kind = 0;
    if (!getByte(data, length, cursor, kind)) return false;
    layer.kind = static_cast<LayerKind>(kind);
    if (!isFilter(layer.kind)) {
        std::uint8_t intensity = 0;
        std::uint8_t blend = 0;
        if (!getByte(data, length, cursor, intensity)) return false;
        if (!getByte(data, length, cursor, blend)) return false;
        layer.intensity = intensity;
        layer.blendMode = static_cast<BlendMode>(blend);
    }
    if (!recordHasBlock(layer.kind, version == BaseFormatVersion)) return true;
    BlockReader reader{data, length, cursor};
    if (!visitBlockFields(layer, reader)) return false;
    if (layer.kind == LayerKind::Text) {
        // At most 254 bytes, so the terminator always fits the 256-byte string.
        const std::size_t count = textByteCount(layer.text.textLength);
        if (!getBytes(data, length, cursor, layer.text.textString, count)) return false;
        layer.text.textString[count] = 0;
    }
    return true;
}

// Writes one layer record; a marked texture's layers are written with their codes as they are.
void writeLayer(std::vector<std::uint8_t>& buffer, std::size_t& cursor, const Layer& layer,
                bool baseCodes) {
    const std::uint8_t kind = static_cast<std::uint8_t>(layer.kind);
    putByte(buffer, cursor, kind);
    if (!isFilter(layer.kind)) {
        putByte(buffer, cursor, layer.intensity);
        putByte(buffer, cursor, static_cast<std::uint8_t>(layer.blendMode));
    }
    if (!recordHasBlock(layer.kind, baseCodes)) return;
    BlockWriter writer{buffer, cursor};
    visitBlockFields(layer, writer);
    if (layer.kind == LayerKind::Text) {
        // The stored bytes as they are; the string is not measured, textLength alone counts.
        putBytes(buffer, cursor, layer.text.textString, textByteCount(layer.text.textLength));
    }
}

}  // namespace

std::string formatVersionText(const Texture& texture) {
    const std::vector<int> layers = layersNeeding16(texture);
    if (layers.empty()) return "format " + std::to_string(BaseFormatVersion);
    std::string text = "format " + std::to_string(ExtendedFormatVersion) +
                       (layers.size() == 1 ? ": layer " : ": layers ");
    std::string names;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = texture.layer(layers[i]);
        text += (i ? ", " : "") + std::to_string(layers[i]);
        // The kind when it is new, else the blend mode that is.
        names += (i ? ", " : "");
        names +=
            isExtendedKind(layer.kind) ? layerKindName(layer.kind) : blendModeName(layer.blendMode);
    }
    return text + " (" + names + ")";
}

TextureFile::TextureFile(const std::string& fileName, Texture& texture)
    : fileName_(fileName), texture_(texture) {}

DecodeStatus TextureFile::load() {
    const std::int32_t length = readWholeFile(fileName_, buffer_);
    if (length < 0) return readFailureStatus(length);
    return decode(buffer_);
}

DecodeStatus TextureFile::decode(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* data = bytes.data();
    const std::size_t length = bytes.size();
    cursor = 0;

    std::uint8_t byte = 0;
    if (hasHeader != 0) {
        if (!getByte(data, length, cursor, byte) || byte != TextureSignature) {
            return StatusBadSignature;
        }
        if (!getByte(data, length, cursor, byte)) return StatusBadSignature;
        if (byte != BaseFormatVersion && byte != ExtendedFormatVersion) return StatusBadVersion;
        version = byte;
    }

    std::uint8_t widthCode = 0;
    std::uint8_t heightCode = 0;
    std::uint8_t count = 0;
    if (!getByte(data, length, cursor, widthCode)) return StatusBadSignature;
    if (!getByte(data, length, cursor, heightCode)) return StatusBadSignature;
    if (!getByte(data, length, cursor, count)) return StatusBadSignature;

    // The layers are read aside and handed over only when the whole description has been read.
    std::vector<Layer> layers(count);
    bool baseCodes = false;
    for (Layer& layer : layers) {
        if (!readLayer(data, length, cursor, layer, version)) return StatusBadSignature;
        baseCodes = baseCodes || (version == BaseFormatVersion && usesExtendedCode(layer));
    }

    texture_.reset();
    texture_.layers = std::move(layers);
    texture_.baseCodes = baseCodes;
    texture_.setSize(sideForCode(widthCode), sideForCode(heightCode));
    return StatusOk;
}

void TextureFile::encode() {
    buffer_.assign(EncodeBufferSize, 0);
    cursor = 0;
    const std::size_t count = std::min(texture_.layers.size(), MaxDescribedLayers);

    version = versionNeeded(texture_);
    putByte(buffer_, cursor, TextureSignature);
    putByte(buffer_, cursor, version);
    putByte(buffer_, cursor, codeForSide(texture_.image.width));
    putByte(buffer_, cursor, codeForSide(texture_.image.height));
    putByte(buffer_, cursor, static_cast<std::uint8_t>(count));
    for (std::size_t i = 0; i < count; ++i)
        writeLayer(buffer_, cursor, texture_.layers[i], texture_.baseCodes);
    buffer_.resize(cursor);
}

}  // namespace kvl
