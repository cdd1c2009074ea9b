#pragma once
// The code view: the library as the text of a C array declaration, for copying into a
// program, with or without the two header bytes; a version-16 library's always with them
// (files/code_text.h says why).

#include <string>

#include "engine/texture_library.h"
#include "files/code_text.h"

namespace kvl {

// The code view dialog without its toolkit.
class CodeView {
  public:
    explicit CodeView(TextureLibrary& library);

    void initialize();                       // unticked box, text and size line built
    void includeHeaderClicked(bool ticked);  // the box has already changed its state

    bool includeHeader() const { return includeHeader_; }
    const std::string& codeText() const { return codeText_; }
    // "Library size: %d", or why there is no array.
    const std::string& sizeText() const { return sizeText_; }

  private:
    void rebuild();

    TextureLibrary& library_;
    bool includeHeader_ = false;
    std::string codeText_;
    std::string sizeText_;
};

}  // namespace kvl
