#include "engine/filters/filter.h"

namespace kvl {

void applyFilter(const Layer& layer, ImageBuffer& image) {
    // The filter table is filled in as the filters are built; until then every kind is one
    // without an effect.
    (void)layer;
    (void)image;
}

}  // namespace kvl
