#pragma once
// Generation as long work: many textures at once, with progress that another thread can read
// and a stop that another thread can ask for.

#include <cstdint>
#include <functional>
#include <span>

#include "engine/texture.h"
#include "engine/vector_units.h"
#include "engine/work_control.h"

namespace kvl {

// Generates every texture given, as generate() would one after the other. With a control, each
// finished texture counts in done(), and a cancel stops the work early: the result is then
// false and the images of the textures are unspecified (a caller that must keep its images
// generates copies). `threads` 0 means every core.
bool generateTextures(std::span<Texture* const> textures, WorkControl* control = nullptr,
                      int threads = 0);

// An estimate of the seconds that generating the textures takes on one core of this machine
// kind, from their sizes, kinds and layer counts alone: cheap enough to compute before
// starting, close enough to tell a long job from a short one.
double estimateSeconds(std::span<const Texture* const> textures);

// How much the per-pixel costs behind estimateSeconds are multiplied by for the copies of the
// inner loops for these vector units (1 for the widest, which the costs were measured with).
double vectorUnitsCostFactor(VectorUnits units);

// What a batch that writes its results does with each texture once it is generated.
struct BatchOutput {
    // Called for each texture as soon as it is generated, on the thread that generated it and
    // alongside other textures (to encode a picture, say). False stops the batch.
    std::function<bool(int index)> finish;
    // Called in library order, one texture at a time, as soon as the texture and every one
    // before it are finished (to write its bytes out). False stops the batch.
    std::function<bool(int index)> deliver;
    // Whether deliver() reads the texture's image. When not (finish() made what is delivered,
    // a picture say), the image's storage is handed on as soon as finish() returns, and many
    // more textures may wait for their turn, so that one slow texture does not hold up the
    // threads behind it.
    bool deliverReadsImage = true;
};

// Generates the textures as generateTextures does, and hands each to `output`: finish() on
// the generating thread, then deliver() in order. Textures start in library order and at most
// a few per thread are between their start and their delivery, so the output is written while
// later textures are still generating and only a few images exist at once. With a control,
// done() counts the textures generated (a delivery counts itself with wroteOne()). Once
// deliver() has returned (or finish(), see deliverReadsImage), the texture's image storage is
// handed on to a later texture: the image then reads as not generated. False when the control was
// cancelled or a step of `output` failed; textures after that are neither finished nor delivered.
bool generateTexturesInOrder(std::span<Texture* const> textures, const BatchOutput& output,
                             WorkControl* control = nullptr, int threads = 0);

}  // namespace kvl
