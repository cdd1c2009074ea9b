#pragma once
// The text form of texture descriptions: JSON that a person can read, diff and edit, and that
// a script can write without knowing any byte layout. `kvl text` prints it, `kvl build` reads
// it back into the same bytes.
//
// A texture is an object; a library is {"textures": [texture, ...]}:
//
//   {
//     "width": 256,
//     "height": 256,
//     "layers": [
//       {"kind": "SolidColor", "intensity": 255, "blend": "Add",
//        "solidRed": 10, "solidGreen": 20, "solidBlue": 30},
//       {"kind": "Blur"}
//     ]
//   }
//
// - width and height are side lengths: 32, 64, 128, 256 or 512.
// - A layer is "kind" (a name of LayerKinds, or the code 0..255 of a kind without a name),
//   then for generators (codes 0..99) "intensity" (0..255) and "blend" (a name of BlendModes,
//   or a code 0..255), then the fields of the kind's block, named and ordered as
//   engine/layer_fields.h lists them: bytes 0..255, 16-bit fields 0..65535, "convKernel" an
//   array of nine weights -128..127. Filters (codes 100..255) carry no intensity and no blend;
//   kinds without a block carry no fields.
// - A colour (the three fields the list marks as a colour: engine/layer_fields.h FieldMeanings)
//   may instead be given as one "#rrggbb" string under the name of its red field without "Red":
//   "solid": "#0a141e" stands for solidRed 10, solidGreen 20, solidBlue 30 ("glow", "text",
//   "xor", "plasmaStart", "plasmaEnd", "bandsA", "bandsB"). The writer always writes the
//   three numbers.
// - A text layer's characters are "textString", its Windows-1252 bytes as Unicode
//   (engine/windows1252.h): every byte is one character, the five bytes the code page leaves
//   unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) the control characters U+0081 ... U+009D,
//   written as the escapes "\u0081" ...; the 0 byte is "\u0000".
//   textLength follows from the string (its length + 1, or 0 for an empty string); it is
//   written, and needs to be given, only for the one value it cannot be told from: 1 with an
//   empty string.
// - On reading, a field left out (textString too) takes the value that the texture editor's Add
//   gives a new layer of its kind (engine/layer_fields.h newLayer: a Cell Noise's cells are 32
//   pixels, a text says "Text"), a missing kind is SolidColor, a missing size 256. Anything else is
//   an error with the line and column of the value at fault: an unknown field, a field given twice,
//   a value out of range or of the wrong type, a document that is not JSON.
// - Kind and blend codes have their version-16 meaning (docs/format-16.md): a text never holds
//   the base meaning of a code that version 16 assigns. A texture read from a version-15
//   description that uses such a code (kind 9, blend 12, filter 113, ...: engine/texture.h
//   Texture::baseCodes) is written moved into version 16: those codes become the unassigned
//   codes that do the same (generator 99, filter 255, blend 255), so that the text draws the
//   same picture. A texture read from a text is never marked; `kvl build` writes it as 15 or 16
//   as it needs.
//
// Every description the byte codecs read and write back unchanged (sizes of the table, no
// bytes after the last record) gives a text that builds to the same bytes (a marked texture's:
// to those of its moved form, with the same picture), and the text of what was built is the
// same text.

#include <string>
#include <string_view>

#include "engine/texture.h"
#include "engine/texture_library.h"

namespace kvl {

// One texture as its JSON object; the library as {"textures": [...]}, every texture in order.
// Two-space indentation, one field per line, a line break at the end.
std::string textureText(const Texture& texture);
std::string libraryText(const TextureLibrary& library);

// What a text held: one texture object or a list of them.
enum class TextShape { Texture, Library };

// Where and why a text could not be read. line and column count from 1 (columns in
// characters); field names the field at fault, or is empty for a document that is not JSON.
struct TextError {
    int line = 0;
    int column = 0;
    std::string field;
    std::string message;
};

// Reads a text in place of the library's contents: on success the library holds the textures
// and shape says which form the text had. On failure the library is
// left exactly as it was and `error` says where and why.
bool readText(std::string_view text, TextureLibrary& library, TextShape& shape, TextError& error);

}  // namespace kvl
