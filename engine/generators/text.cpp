#include "engine/generators/text.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layer_fields.h"
#include "engine/text/render_text.h"

namespace kvl {

namespace {

// The longest text a layer holds: the string field less its terminator.
constexpr std::size_t kMaxTextBytes = TextStringSize - 1;

class TextLines final : public LineGenerator {
  public:
    TextLines(int width, int height, const TextParams& block)
        : height_(height), image_(3 * static_cast<std::size_t>(width) * height) {
        generateText(width, height, block, image_.data());
    }

    void lines(int first, int end, std::uint8_t* out) const override {
        const std::size_t line = 3 * static_cast<std::size_t>(height_);
        std::memcpy(out, image_.data() + line * first, line * (end - first));
    }

  private:
    int height_;
    std::vector<std::uint8_t> image_;
};

}  // namespace

const char* textTypeface(std::uint8_t textFont) {
    // Codes beyond the list draw in the first typeface.
    return TextFontNames[textFont < std::size(TextFontNames) ? textFont : 0];
}

void generateText(int width, int height, const TextParams& block, std::uint8_t* out) {
    const char* end = std::find(block.textString, block.textString + kMaxTextBytes, '\0');
    const std::string_view text(block.textString, static_cast<std::size_t>(end - block.textString));
    const TextColour colour{block.textRed, block.textGreen, block.textBlue};
    // The layer's W lines of H pixels are the canvas rows, bottom row first.
    renderText(block.textX, block.textY, block.textHeight, text, textTypeface(block.textFont),
               colour, out, height, width);
}

std::unique_ptr<LineGenerator> prepareText(int width, int height, const TextParams& block) {
    return std::make_unique<TextLines>(width, height, block);
}

}  // namespace kvl
