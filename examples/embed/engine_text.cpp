// The text hook of the example (and of the runtime's tests): the engine's own FreeType
// rasteriser, so that the example's pictures are exactly what `kvl render` makes. A program of its
// own puts whatever rasteriser it has here, or sets no hook and gets text layers that draw nothing.

#include <string_view>

#include "engine/text/render_text.h"
#include "runtime/kvl_runtime.h"

extern "C" void embed_draw_text(const kvl_text* text, int canvasWidth, int canvasHeight,
                                unsigned char* rgb) {
    kvl::renderText(text->x, text->y, text->height,
                    std::string_view(text->string, static_cast<std::size_t>(text->length)),
                    KVL_TYPEFACE(text->font), kvl::TextColour{text->red, text->green, text->blue},
                    rgb, canvasWidth, canvasHeight);
}
