#pragma once
// The one list of blend modes, as an X-macro: each mode a row, in code order without gaps.
// Everything that is per mode is built from here: the BlendMode enum and the BlendModes table
// (engine/layer.h) with the names, labels, descriptions and what intensity does, which the
// JSON text form, the texture editor and the code view show. Both engines' blends and the
// runtime's are checked against it (a switch without a default, a table held to the list), so
// a mode added here is a compiler error until each has it.
//
//   M(name, code, label, description, intensity)
//
// The name is the JSON text form's; the label what a person reads in the texture editor. In
// the description "below" is a byte of the picture so far and "layer" the layer's byte, after
// Intensity has scaled it except in Mix, where intensity is the opacity. The intensity text
// says what Intensity does in the mode (the editor's tooltip for it). Codes from the list's
// length on blend to 0; docs/format-16.md section 5 defines the modes from Mix on.
// clang-format off
#define KVL_BLEND_MODES(M) \
    M(Add, 0, "Add", "Below plus layer: brightens; sums above 255 stay at 255", "Scales the layer before it is added: 255 adds it as drawn, 0 leaves the picture below as it is") \
    M(Subtract, 1, "Subtract", "Below minus layer: darkens; differences below 0 stay at 0", "Scales the layer before it is subtracted: 255 subtracts it as drawn, 0 leaves the picture below as it is") \
    M(Average, 2, "Average", "The mean of below and layer: (below + layer) / 2", "Scales the layer before the mean is taken: 0 averages with black, which halves the picture below") \
    M(Multiply, 3, "Multiply", "Below times layer / 255: a black layer gives black, a white one about keeps below", "Scales the layer before it multiplies: lower values darken more, 0 makes the picture black") \
    M(Minimum, 4, "Minimum", "The smaller of below and layer, channel by channel: the darker wins", "Scales the layer before the smaller byte is taken: 0 makes the picture black") \
    M(Maximum, 5, "Maximum", "The larger of below and layer, channel by channel: the brighter wins", "Scales the layer before the larger byte is taken: 0 leaves the picture below as it is") \
    M(QuadraticMean, 6, "Quadratic mean", "The root of the mean of the squares of below and layer: leans to the brighter", "Scales the layer before the mean is taken: 0 darkens the picture below to about 71 %") \
    M(And, 7, "AND", "The bits set in both below and layer (bitwise AND)", "Scales the layer before the bits are combined: 0 makes the picture black") \
    M(Or, 8, "OR", "The bits set in below or layer (bitwise OR)", "Scales the layer before the bits are combined: 0 leaves the picture below as it is") \
    M(Xor, 9, "XOR", "The bits set in one of below and layer only (bitwise XOR)", "Scales the layer before the bits are combined: 0 leaves the picture below as it is") \
    M(Mix, 10, "Mix", "The layer laid over below: a rounded linear mix of the two by the opacity", "The layer's opacity: 0 leaves the picture below as it is, 255 gives the layer as drawn, between them a rounded linear mix") \
    M(Screen, 11, "Screen", "The inverse of the product of the inverses: brightens; a black layer keeps below, a white one gives white", "Scales the layer before it screens: lower values brighten less, 0 leaves the picture below as it is") \
    M(Overlay, 12, "Overlay", "Multiply where below is dark, Screen where it is light: more contrast; a layer of 128 keeps below", "Scales the layer before the overlay: 128 keeps the picture below, 0 makes its darks black and stretches its lights (2 x below - 255)") \
    M(Difference, 13, "Difference", "How far below and layer are apart, the larger minus the smaller: a black layer keeps below, a white one inverts it", "Scales the layer before the difference is taken: 0 leaves the picture below as it is")
// clang-format on
