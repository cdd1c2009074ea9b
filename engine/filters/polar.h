#pragma once
// The Polar filter: remaps the image into polar coordinates about its centre, so that the
// image's lines become rays and the positions along a line distances from the centre.

#include "engine/texture.h"

namespace kvl {

struct LineRun;

// The source of pixel (u, v): line a and position rho, clamped into the image.
struct PolarSource {
    int line;
    int position;
};

// With cu = W div 2, (du, dv) = (u - cu, v - H div 2) and theta = atan2(dv, du) in (-pi, pi]:
// a = trunc((theta * cu) * (1 / single(pi)) + cu), evaluated left to right in double precision,
// where 1 / single(pi) = 1 / 3.1415927410125732 is the reciprocal of pi as rounded to single
// precision (not 1/pi rounded to single), and rho = trunc(sqrt(du^2 + dv^2)).
PolarSource polarSource(int width, int height, int u, int v);

// Every pixel takes the colour of its polar source in the image as it was before the call.
// The sources depend on the size alone; they are computed once per size and kept (for the
// first 32 sizes with sides up to 512; others are computed on every call).
void applyPolar(ImageBuffer& image);
// The same, split by lines as the run allows; false when it was stopped part way.
bool applyPolar(ImageBuffer& image, const LineRun& run);

}  // namespace kvl
