#pragma once
// KVT: the byte encoding of one texture description.
//
// A description stores a texture's output size and its layer stack, never pixels. The same
// bytes serve two settings: a standalone KVT file begins with a two-byte header (signature and
// version); an entry of a KVL library (library_file.h) is the same record without those two
// bytes, beginning directly with the width code. The program reads KVT files but never writes
// one; encode() always emits the header, and the library drops it.
//
// Every field is one unsigned byte unless stated; 16-bit fields are little-endian (low byte
// first); nothing is aligned or padded; there is no total length, checksum or end mark.
//
//   offset  width  field
//   0       1      signature 'K' (0x4B)          } standalone files only
//   1       1      version 15 (0x0F) or 16 (0x10) }
//   2       1      width code  (size code of W)
//   3       1      height code (size code of H)
//   4       1      layer count N, 0..255
//   5       ...    N layer records, layer 0 (the bottom of the stack, applied first) first
//
// Size codes: 5 = 32, 6 = 64, 7 = 128, 8 = 256, 9 = 512. Any other code reads as 256; any
// other side length is written as 8.
//
// A layer record:
//   kind        1 byte, the LayerKind code 0..255
//   intensity   1 byte, only for kinds 0..99 (note: before blend mode)
//   blend mode  1 byte, only for kinds 0..99
//   block       the parameter block of the kind, field by field in the order of the Layer's
//               block (engine/layer.h), byte for byte. Kinds 9..12 and 113..120 have their
//               blocks in version 16 only (see below); in a version-15 description they are
//               records without a block, as the codes of the last rows are:
//
//   kind      block        bytes  fields in order
//   0         solidColor     3    solidRed solidGreen solidBlue
//   1         hashNoise      3    hashStepRed hashStepGreen hashStepBlue
//   2         valueNoise     6    noiseOctavesRed/Green/Blue, noiseSeedRed/Green/Blue
//   3         cellNoise      7    cellMetric, cellSizeRed/Green/Blue, cellSeedRed/Green/Blue
//   4         plasma        21    seven 16-bit LE: plasmaPhaseA plasmaPhaseB plasmaSineA
//                                 plasmaSineB plasmaCosineA plasmaCosineB plasmaOffset; then
//                                 seven bytes: plasmaPeriods, plasmaStartRed/Green/Blue,
//                                 plasmaEndRed/Green/Blue
//   5         radialGlow     7    glowRed glowGreen glowBlue glowInvert glowReciprocal
//                                 glowFalloff glowNumerator
//   6         cosineBands   10    bandsRedA bandsGreenA bandsBlueA bandsRedB bandsGreenB
//                                 bandsBlueB bandsAlongB bandsAlongA bandsFrequencyA
//                                 bandsFrequencyB
//   7         text        8+L-1   textRed textGreen textBlue textX textY textFont textHeight
//                                 textLength (= L); then L-1 bytes of textString when L >= 2,
//                                 none when L is 0 or 1; no terminator
//   8         xorPattern     3    xorRed xorGreen xorBlue
//   9         bricks        12    bricksAcross bricksRows bricksMortarWidth bricksOffset,
//                                 bricksRed/Green/Blue, bricksMortarRed/Green/Blue,
//                                 bricksVariation bricksSeed
//   10        tilingNoise    6    tilingNoiseCells tilingNoiseOctaves tilingNoiseRoughness,
//                                 tilingNoiseSeedRed/Green/Blue
//   11        tilingCells    5    tilingCellsAcross tilingCellsMetric tilingCellsDraw
//                                 tilingCellsContrast tilingCellsSeed
//   12        gradient      10    gradientShape gradientMirror gradientAcross gradientDown
//                                 gradientRedA gradientGreenA gradientBlueA gradientRedB
//                                 gradientGreenB gradientBlueB
//   113       warp           4    warpAmount warpCells warpOctaves warpSeed
//   114       levels         5    levelsInBlack levelsInWhite levelsMidtone levelsOutBlack
//                                 levelsOutWhite
//   116       threshold      2    thresholdLevel thresholdSoftness
//   117       colorize      11    colorizeDarkRed/Green/Blue, colorizeMiddleRed/Green/Blue,
//                                 colorizeLightRed/Green/Blue, colorizeMiddleOn
//                                 colorizeMiddleAt
//   118       transform      8    two 16-bit LE: transformShiftX transformShiftY; then four
//                                 bytes: transformRepeatAcross transformRepeatDown
//                                 transformTurn transformMirror
//   119       normalMap      1    normalStrength
//   120       wrappedKernel 12    wrapKernel, wrapWeights (nine signed bytes, row by row),
//                                 wrapDivisor, wrapBias
//   150       convolution   11    convKernel (nine signed bytes, row by row), convDivisor,
//                                 convBias
//   13..99    -              0    the record is kind, intensity, blend mode (3 bytes)
//   100..112,
//   115,
//   121..149,
//   151..255  -              0    the record is the kind byte alone (1 byte)
//
// So a whole record is 6 bytes for kinds 0, 1 and 8, 9 for kinds 2 and 10, 10 for kinds 3 and
// 5, 24 for kind 4, 13 for kinds 6, 12 and 120, 11 + (L-1) for kind 7 (11 when L is 0 or 1),
// 15 for kind 9, 8 for kind 11, 3 for kinds 13..99 and 116, 5 for kind 113, 6 for kind 114,
// 12 for kinds 117 and 150, 9 for kind 118, 2 for kind 119 and 1 for the other filters. In a
// version-15 description kinds 9..12 take 3 bytes and kinds 113..120 one, as the codes without
// a block do. The layer's name is in no encoding.
//
// Example: a 64 x 64 texture with one solid colour layer, intensity 255, blend mode 0 (Add),
// colour (10, 20, 30):   4B 0F 06 06 01 00 FF 00 0A 14 1E
//
// Version 16 (docs/format-16.md, section 1) keeps every record above as it is and gives codes
// that 15 leaves without operation a meaning of their own: further generators (9..99), filters
// (100..149, 151..255) and blend modes (10..255) of the list of kinds (engine/kind_list.h) and of
// blend modes (engine/blend_list.h), engine/format_version.h telling which. A record of such a
// kind is laid out as the others: kind; intensity and blend mode for a generator; then its block,
// field by field in the order of its field rows (bytes, and 16-bit words little-endian), no
// block for a filter without one. Every code 16 leaves unassigned keeps its base meaning.
//   - Reading a 15 description, a kind that 16 assigns has no block (as above), and the
//     texture is marked (Texture::baseCodes) when a layer uses such a kind or such a blend
//     mode on a generator: its codes then keep their base meaning. A 16 description gives an
//     unmarked texture.
//   - Writing: version 16 when the texture needs it (engine/texture.h versionNeeded: unmarked,
//     with a kind or a generator's blend mode that only 16 has), else 15, and then the bytes
//     are exactly those a base description has; a marked texture writes its codes as they are.
//   - A library entry carries no version: it is of its library's (library_file.h); set
//     `version` before decoding one.
//
// What the reader checks, in this order (status values in status.h):
//   - with a header: first byte 'K', else StatusBadSignature (cursor 1); second byte 15 or 16,
//     else StatusBadVersion (cursor 2);
//   - that every field lies within the bytes given; a description that ends early, the header
//     included, is StatusBadSignature.
// Kinds and size codes outside the tables are not errors. Bytes after the last record are
// ignored; cursor then tells how many bytes the description occupied.
//
// The Texture bound to a TextureFile changes only when a decode returns StatusOk: it is then
// reset, given the decoded layers and set to the decoded size, with no pixel storage: decoding
// costs memory in proportion to the bytes read, never to the image size, and the image is made
// when the texture is generated. Any other status leaves it exactly as it was, so no caller
// ever sees a half-read texture.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/format_version.h"
#include "engine/texture.h"
#include "files/status.h"

namespace kvl {

inline constexpr std::uint8_t TextureSignature = 'K';  // 0x4B
// The version of the base format, which every description of base textures is written in.
inline constexpr std::uint8_t FormatVersion = BaseFormatVersion;
inline constexpr std::size_t EncodeBufferSize = 2048;  // initial capacity; grows as needed

// Side length of a size code (codes outside 5..9 read as 256), and the code of a side length
// (lengths other than 32..512 write as 8).
std::uint16_t sideForCode(std::uint8_t code);
std::uint8_t codeForSide(std::uint16_t side);

// The number of text bytes a text layer's record stores after its fixed fields: textLength - 1,
// none for a textLength of 0 or 1.
constexpr std::size_t textByteCount(std::uint8_t textLength) {
    return textLength >= 2 ? std::size_t{textLength} - 1 : 0;
}

// The version the texture's description needs, for people: "format 15", or for a texture that
// needs 16 the layers that make it so (numbered from 0, bottom first, as `kvl info` numbers
// them) and the kind or blend mode of each that only 16 has: "format 16: layers 2, 5 (Bricks,
// Mix)".
std::string formatVersionText(const Texture& texture);

// One read or write of one description, bound to a Texture it does not own.
class TextureFile {
  public:
    TextureFile(const std::string& fileName, Texture& texture);
    virtual ~TextureFile() = default;

    // Reads the whole file ("-": standard input) and decodes it. A file that cannot be opened
    // gives StatusNotOpened, one longer than any description can be StatusBadSignature; both
    // leave the Texture untouched.
    DecodeStatus load();
    // Decodes the bytes, with or without the header as hasHeader says; they are only read
    // during the call (they may be this object's own buffer). Afterwards cursor is the number
    // of bytes the description occupied (on a failure: how far reading got, 1 after a wrong
    // signature, 2 after a wrong version). The Texture changes only on StatusOk.
    DecodeStatus decode(std::span<const std::uint8_t> bytes);
    // Writes the whole description, header included, into a fresh buffer, which grows past
    // EncodeBufferSize as needed; afterwards cursor is its length and buffer() holds exactly
    // those bytes. At most 255 layers can be described: a stack that is somehow taller is
    // written as its first 255 layers, so the bytes always form a readable description.
    void encode();

    const std::vector<std::uint8_t>& buffer() const { return buffer_; }

    std::uint8_t hasHeader = 1;  // 0: the bytes begin directly with the width code
    // The description's version. Without a header the caller sets it before a decode (a
    // library's entries are of the library's version; 15 unless set); with one, decode sets it
    // from the header. encode sets it to the version it wrote (versionNeeded).
    std::uint8_t version = BaseFormatVersion;
    std::size_t cursor = 0;  // wide enough for any description the format can express

  private:
    std::string fileName_;
    Texture& texture_;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace kvl
