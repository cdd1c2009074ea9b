#pragma once
// The library as the text of a C array declaration, for copying into a program: the code view
// shows it and `kvl code` prints it.

#include <string>

#include "engine/texture_library.h"

namespace kvl {

struct CodeText {
    std::string text;     // "\r\n" line breaks
    int length = 0;       // the whole encoding's length, header included; 0 when it failed
    bool header = false;  // the array begins with the two header bytes
};

// "unsigned char TEX_LIB[D]={...};" of the library's KVL bytes, with or without the two
// header bytes. A version-16 library always has them ('L', 16): the runtime reads an array
// that begins with the texture count as version 15, which would draw the new operators as
// codes without operation; with the header it reads the version. Decimal values separated by
// commas, a line break after every value whose index, counted from the first header byte, is a
// multiple of 30. A library that cannot be encoded gives a text that says why.
CodeText buildCodeText(TextureLibrary& library, bool includeHeader);

}  // namespace kvl
