#pragma once
// The Polar filter: remaps the image into polar coordinates about its centre, so that the
// image's lines become rays and the positions along a line distances from the centre.

#include "engine/texture.h"

namespace kvl {

// The source of pixel (u, v): line a and position rho, clamped into the image.
struct PolarSource {
    int line;
    int position;
};

// With (du, dv) = (u - W div 2, v - H div 2) and theta = atan2(dv, du) in (-pi, pi]:
// a = trunc(cu + cu * theta * single(1/pi)) and rho = trunc(sqrt(du^2 + dv^2)).
PolarSource polarSource(int width, int height, int u, int v);

// Every pixel takes the colour of its polar source in the image as it was before the call.
void applyPolar(ImageBuffer& image);

}  // namespace kvl
