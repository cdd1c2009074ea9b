#include "engine/reference/text.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/text/render_text.h"

namespace kvl::reference {

const char* textTypeface(std::uint8_t textFont) {
    if (textFont == 1) return "Verdana";
    if (textFont == 2) return "Courier";
    return "Arial";
}

void generateText(int width, int height, const TextParams& block, std::uint8_t* out) {
    std::size_t length = 0;
    while (length + 1 < sizeof block.textString && block.textString[length] != '\0') ++length;
    const std::string_view text(block.textString, length);
    const TextColour colour{block.textRed, block.textGreen, block.textBlue};
    const std::size_t bytes =
        3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Drawn on a canvas of its own, then copied over the layer.
    std::vector<std::uint8_t> scratch(bytes, 0);
    renderText(block.textX, block.textY, block.textHeight, text, textTypeface(block.textFont),
               colour, scratch.data(), height, width);
    for (std::size_t k = 0; k < bytes; ++k) out[k] = scratch[k];
}

}  // namespace kvl::reference
