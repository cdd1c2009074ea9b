#pragma once
// The library as the text of a C array declaration, for copying into a program.

#include <string>

#include "engine/texture_library.h"

namespace kvl {

struct CodeText {
    std::string text;  // "\r\n" line breaks
    int length = 0;    // the whole encoding's length, header included; 0 when it failed
};

// "unsigned char TEX_LIB[D]={...};" of the library's KVL bytes, with or without the two
// header bytes. A library that cannot be encoded gives a text that says why.
CodeText buildCodeText(TextureLibrary& library, bool includeHeader);

// The code view dialog without its toolkit.
class CodeView {
public:
    explicit CodeView(TextureLibrary& library);

    void initialize();                     // unticked box, text and size line built
    void includeHeaderClicked(bool ticked);  // the box has already changed its state

    bool includeHeader() const { return includeHeader_; }
    const std::string& codeText() const { return codeText_; }
    const std::string& sizeText() const { return sizeText_; }  // "Library size: %d"

private:
    void rebuild();

    TextureLibrary& library_;
    bool includeHeader_ = false;
    std::string codeText_;
    std::string sizeText_;
};

// The About box's two version lines.
std::string kvtVersionText();  // "KVT file version: 15"
std::string kvlVersionText();  // "KVL file version: 15"

}  // namespace kvl
