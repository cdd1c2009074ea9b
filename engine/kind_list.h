/*
 * Holds no code of its own, only rows that turn into declarations and tables when another file
 * passes macros in. The kind list hands each row to one of three row macros, chosen by generator
 * or filter and by whether the kind has a parameter block; each field list hands its rows to a
 * single field macro. The two levels meet by token pasting: engine/layer.h pastes the name from a
 * G or P row onto KVL_FIELDS_ and expands the result into the members of that kind's struct. So a
 * kind's name and the tail of its field list's name must match exactly, or the expansion does not
 * compile. Row order is data as well: kind rows become table entries and field rows become struct
 * members in the order they stand here.
 */
#pragma once
// The one list of layer kinds and of the fields of their parameter blocks, as X-macros: each
// kind a row, each field a row. Everything that is per kind or per field is built from here: the
// kind enum, names, labels and descriptions and the parameter blocks (engine/layer.h), the field
// visitor, field meanings and starting values (engine/layer_fields.h), the cost model
// (engine/batch.cpp) and both engines' dispatch (checked against the list at compile time).
// Adding a kind is a row here, its block's field rows, the Layer member, and its own files. The
// build names what else it needs (the Layer member, the fast and plain entries, a generator's
// cost case in engine/batch.cpp, a built-in kernel's weights in both engines); the tests name the
// rest (its row in the KVT format's description, files/texture_file.h; its record case in
// files/texture_file_test.cpp; the runtime header's operator).

// Every named kind in code order, one row each; a kind with a block has its field rows below, as
// KVL_FIELDS_<name>. G rows are generators, with a
// parameter block (the Layer member named); F rows filters without one, P filters with one:
//   G(name, code, block, fast engine entry, cost, label, description)
//   F(name, code, fast engine entry, cost, label, description)
//   P(name, code, block, fast engine entry, cost, label, description)
// The fast engine's entry is a generator's prepare function (engine/generators/), a filter's
// apply function (engine/filters/filter.cpp) or, for a filter with a block, its apply function
// on the block (engine/filters/). The cost is the nanoseconds per pixel of the
// kind's fixed work, measured as engine/batch.cpp says; the cost model adds there what depends
// on the parameters. The label is what a person reads in a menu, where it differs from the
// name by its spaces and case.
// clang-format off
#define KVL_LAYER_KINDS(G, F, P) \
    G(SolidColor, 0, solidColor, prepareSolidColor, 0.11, "Solid colour", "One colour over the whole layer: a tint, a brightness offset or a mask") \
    G(HashNoise, 1, hashNoise, prepareHashNoise, 0.15, "Hash noise", "A hashed value per pixel: small steps draw diagonal streaks, large steps noise") \
    G(ValueNoise, 2, valueNoise, prepareValueNoise, 0.22, "Value noise", "Smooth clouds of up to five octaves, each channel with its own octaves and seed") \
    G(CellNoise, 3, cellNoise, prepareCellNoise, 0.22, "Cell noise", "Cells around random points: dark at the points, bright at the borders between cells") \
    G(Plasma, 4, plasma, preparePlasma, 1.0, "Plasma", "Sine and cosine waves summed and folded into a ramp from a start to an end colour") \
    G(RadialGlow, 5, radialGlow, prepareRadialGlow, 3.5, "Radial glow", "A spot of colour in the centre that fades towards the edges, or rings of colour") \
    G(CosineBands, 6, cosineBands, prepareCosineBands, 0.85, "Cosine bands", "Two cosine waves of two colours, each across or along the lines") \
    G(Text, 7, text, prepareText, 2.3, "Text", "One line of text in one colour and typeface") \
    G(XorPattern, 8, xorPattern, prepareXorPattern, 0.18, "XOR pattern", "The XOR of the two pixel coordinates, XORed with a colour") \
    G(Bricks, 9, bricks, prepareBricks, 0.22, "Bricks", "A wall of bricks in rows, every other row shifted, with mortar between them; it tiles") \
    G(TilingNoise, 10, tilingNoise, prepareTilingNoise, 0.2, "Tiling noise", "Smooth clouds of several octaves on a lattice that wraps, so the picture tiles") \
    G(TilingCells, 11, tilingCells, prepareTilingCells, 2.2, "Tiling cells", "Cells around random points that wrap, so the picture tiles: distance, borders (cracks, joints) or a flat colour per cell") \
    G(Gradient, 12, gradient, prepareGradient, 0.83, "Gradient", "A ramp between two colours, straight or in rings, repeated a whole number of times so that it tiles") \
    F(Grayscale, 100, grayscale, 1.1, "Greyscale", "Turns the picture so far grey: each pixel the mean of its three channels") \
    F(Polar, 101, polar, 1.4, "Polar", "Wraps the picture so far around its centre: lines become rays") \
    F(BlurDiamond, 102, builtInKernelFilter, 0.33, "Diamond blur", "Blurs the picture so far over a 5x5 diamond") \
    F(MotionBlur, 103, builtInKernelFilter, 0.33, "Motion blur", "Blurs the picture so far along the diagonal, over 9 pixels") \
    F(DiagonalEdges, 104, builtInKernelFilter, 0.33, "Diagonal edges", "Keeps the edges across the diagonal; flat areas turn black") \
    F(EdgeDetect, 105, builtInKernelFilter, 0.33, "Edge detect", "Keeps the edges of the picture so far; flat areas turn black") \
    F(Sharpen, 106, builtInKernelFilter, 0.33, "Sharpen", "Sharpens the picture so far over 3x3 pixels") \
    F(SharpenWide, 107, builtInKernelFilter, 0.33, "Wide sharpen", "Sharpens the picture so far over 5x5 pixels") \
    F(ReverseSharpen, 108, builtInKernelFilter, 0.33, "Reverse sharpen", "The neighbours minus seven times the pixel: flat areas stay, details invert") \
    F(Emboss, 109, builtInKernelFilter, 0.33, "Emboss", "Raises the picture so far in relief over 3x3 pixels, around grey 128") \
    F(EmbossWide, 110, builtInKernelFilter, 0.33, "Wide emboss", "Raises the picture so far in relief over 5x5 pixels, around grey 128") \
    F(Blur, 111, builtInKernelFilter, 0.33, "Blur", "Blurs the picture so far over 3x3 pixels") \
    F(BlurWide, 112, builtInKernelFilter, 0.33, "Wide blur", "Blurs the picture so far over 9x9 pixels") \
    P(Warp, 113, warp, applyWarp, 4.7, "Warp", "Moves every pixel of the picture so far along a smooth noise field that wraps: bends patterns into veins") \
    P(Levels, 114, levels, applyLevels, 1.05, "Levels", "Stretches the picture so far from an input black and white to an output black and white, with a midtone that brightens or darkens the greys") \
    F(Invert, 115, invert, 0.035, "Invert", "Turns the picture so far into its negative: each channel becomes 255 minus itself") \
    P(Threshold, 116, threshold, applyThreshold, 1.05, "Threshold", "Turns each channel of the picture so far black below a level and white above it, with a soft ramp of a width of your own") \
    P(Colorize, 117, colorize, applyColorize, 1.2, "Colorize", "Maps the brightness of the picture so far onto a ramp from a dark to a light colour, through a middle colour if you like") \
    P(Transform, 118, transform, applyTransform, 1.45, "Transform", "Shifts, repeats, turns and mirrors the picture so far; what leaves one edge comes back at the other") \
    P(NormalMap, 119, normalMap, applyNormalMap, 2.4, "Normal map", "Turns the brightness of the picture so far into the bumps of a tangent-space normal map") \
    P(WrappedKernel, 120, wrappedKernel, applyWrappedKernel, 0.33, "Wrapped kernel", "Filters the picture so far with a built-in or own kernel, its edges wrapping around as the picture shows") \
    P(Convolution, 150, convolution, applyConvolution, 0.33, "Convolution", "Filters the picture so far with a 3x3 kernel, divisor and bias of your own")
// clang-format on

// The fields of each block, one row each, in record order:
//   F(access, name, initial, role, minimum, maximum, value names, start, seed, tripleFirst,
//     label, tooltip)
// where access is the field's width and how the visitor hands it over (field: a byte, word:
// 16 bits, weights: the nine signed kernel weights; chars: a text's 256 bytes, NUL-ended, which
// are no fixed field and which the visitor passes over), initial its value in a default record
// (all nine weights), start its value in a new layer (engine/layer_fields.h newLayer). Values
// outside a range are not errors: octave counts above 5 act as 5, metrics 3..255 as Euclidean, draw
// modes 4..255 as Distance, switch values other than 1 as Off, fonts 3..255 as Arial; a cell size
// of 0 draws a black channel. Each block's list is KVL_FIELDS_<kind>.
// clang-format off
#define KVL_FIELDS_SolidColor(F) \
    F(field, solidRed, 0, ColourRed, 0, 255, NoNames, 128, false, true, "Colour", "Red of the colour that fills the layer: 0..255") \
    F(field, solidGreen, 0, Number, 0, 255, NoNames, 128, false, false, "Colour", "Green of the colour that fills the layer: 0..255") \
    F(field, solidBlue, 0, Number, 0, 255, NoNames, 128, false, false, "Colour", "Blue of the colour that fills the layer: 0..255")
// The member macro in engine/layer.h takes only access, name and initial from a row and drops the
// rest, so this block becomes three uint8_t members set to 0. The ranges are therefore information
// for other users of the list and limit nothing in the struct itself. The three rows form a
// triple, marked by tripleFirst on red alone, but keep the role Number because they are step
// widths and not a colour. Each row except the last needs its backslash: without it the macro ends
// early and the remaining rows become stray code.
#define KVL_FIELDS_HashNoise(F) \
    F(field, hashStepRed, 0, Number, 0, 255, NoNames, 0, false, true, "Step", "How far the red channel's hash moves from one pixel to the next along a line: 0 gives flat lines, small steps diagonal streaks, large ones noise") \
    F(field, hashStepGreen, 0, Number, 0, 255, NoNames, 0, false, false, "Step", "How far the green channel's hash moves from one pixel to the next along a line: 0..255") \
    F(field, hashStepBlue, 0, Number, 0, 255, NoNames, 0, false, false, "Step", "How far the blue channel's hash moves from one pixel to the next along a line: 0..255")
// Six bytes in two triples, first the three octave counts and then the three seeds, so red's seed
// is the fourth byte and does not follow red's octave count. Initial and start differ for the
// octaves: a default record has 0 and draws black, while a new layer gets 5 and shows clouds at
// once. The byte can hold 6..255 although the maximum is 5, so code that loops over octaves has to
// limit the count itself. Only the last three rows set the seed flag.
#define KVL_FIELDS_ValueNoise(F) \
    F(field, noiseOctavesRed, 0, Number, 0, 5, NoNames, 5, false, true, "Octaves", "Number of ever finer layers of detail in the red channel: 0 (black) to 5") \
    F(field, noiseOctavesGreen, 0, Number, 0, 5, NoNames, 5, false, false, "Octaves", "Number of ever finer layers of detail in the green channel: 0 (black) to 5") \
    F(field, noiseOctavesBlue, 0, Number, 0, 5, NoNames, 5, false, false, "Octaves", "Number of ever finer layers of detail in the blue channel: 0 (black) to 5") \
    F(field, noiseSeedRed, 0, Number, 0, 255, NoNames, 0, true, true, "Seed", "Picks another pattern of clouds for the red channel: 0..255") \
    F(field, noiseSeedGreen, 0, Number, 0, 255, NoNames, 0, true, false, "Seed", "Picks another pattern of clouds for the green channel: 0..255") \
    F(field, noiseSeedBlue, 0, Number, 0, 255, NoNames, 0, true, false, "Seed", "Picks another pattern of clouds for the blue channel: 0..255")
// One metric serves the three channels, while size and seed are separate for each. The metric
// stands first, so the triples begin at the second and fifth rows; code that groups rows must
// follow tripleFirst and not count in threes from the top of the block. The initial size of 1
// makes a cell of a single pixel, whereas a new layer starts at 32, which puts 8 cells side by
// side in a picture 256 pixels wide. A size of 0 is below the minimum but can still be stored, so
// it must be handled before any division by the size.
#define KVL_FIELDS_CellNoise(F) \
    F(field, cellMetric, 0, Choice, 0, 2, CellMetricNames, 0, false, false, "Distance", "How distance to the cells' points is measured, for all three channels: round, diamond or square cells") \
    F(field, cellSizeRed, 1, Number, 1, 255, NoNames, 32, false, true, "Cell size", "Side of the red channel's cells, in pixels: 1..255") \
    F(field, cellSizeGreen, 1, Number, 1, 255, NoNames, 32, false, false, "Cell size", "Side of the green channel's cells, in pixels: 1..255") \
    F(field, cellSizeBlue, 1, Number, 1, 255, NoNames, 32, false, false, "Cell size", "Side of the blue channel's cells, in pixels: 1..255") \
    F(field, cellSeedRed, 0, Number, 0, 255, NoNames, 0, true, true, "Seed", "Picks other places for the red channel's points: 0..255") \
    F(field, cellSeedGreen, 0, Number, 0, 255, NoNames, 0, true, false, "Seed", "Picks other places for the green channel's points: 0..255") \
    F(field, cellSeedBlue, 0, Number, 0, 255, NoNames, 0, true, false, "Seed", "Picks other places for the blue channel's points: 0..255")
// Seven 16-bit fields come first and seven bytes follow, 21 bytes of data. The struct is normally
// padded to 22 bytes for the alignment of its words, so its size is not the size of the stored
// fields and a raw copy of the block would not match them. The amplitudes work in pairs: 16 and 16
// give a wave height of 32, just as 0 and 32 would. Such a sum can reach 131070, which no longer
// fits in 16 bits. A default record has black at both ends of its ramp; a new layer runs from
// black to white.
#define KVL_FIELDS_Plasma(F) \
    F(word, plasmaPhaseA, 0, Number, 0, 65535, NoNames, 0, false, false, "Phase A", "Where the fast wave and the slow line wave start, in table steps (taken modulo the size): 0..65535") \
    F(word, plasmaPhaseB, 0, Number, 0, 65535, NoNames, 0, false, false, "Phase B", "Where the slow wave and the fast line wave start, in table steps (taken modulo the size): 0..65535") \
    F(word, plasmaSineA, 16, Number, 0, 65535, NoNames, 16, false, false, "Sine amplitude A", "Added to Sine amplitude B to give the height of the waves along the lines: 0..65535") \
    F(word, plasmaSineB, 16, Number, 0, 65535, NoNames, 16, false, false, "Sine amplitude B", "Added to Sine amplitude A to give the height of the waves along the lines: 0..65535") \
    F(word, plasmaCosineA, 16, Number, 0, 65535, NoNames, 16, false, false, "Cosine amplitude A", "Added to Cosine amplitude B to give the height of the waves across the lines: 0..65535") \
    F(word, plasmaCosineB, 16, Number, 0, 65535, NoNames, 16, false, false, "Cosine amplitude B", "Added to Cosine amplitude A to give the height of the waves across the lines: 0..65535") \
    F(word, plasmaOffset, 1, Number, 0, 65535, NoNames, 1, false, false, "Offset", "Added to every pixel's wave sum: shifts the bands of colour, 0..65535") \
    F(field, plasmaPeriods, 1, Number, 0, 255, NoNames, 1, false, false, "Periods", "Number of wave periods across the width; 0 gives one flat colour: 0..255") \
    F(field, plasmaStartRed, 0, ColourRed, 0, 255, NoNames, 0, false, true, "Start colour", "Red of the colour where the folded waves are lowest: 0..255") \
    F(field, plasmaStartGreen, 0, Number, 0, 255, NoNames, 0, false, false, "Start colour", "Green of the colour where the folded waves are lowest: 0..255") \
    F(field, plasmaStartBlue, 0, Number, 0, 255, NoNames, 0, false, false, "Start colour", "Blue of the colour where the folded waves are lowest: 0..255") \
    F(field, plasmaEndRed, 0, ColourRed, 0, 255, NoNames, 255, false, true, "End colour", "Red of the colour where the folded waves are highest: 0..255") \
    F(field, plasmaEndGreen, 0, Number, 0, 255, NoNames, 255, false, false, "End colour", "Green of the colour where the folded waves are highest: 0..255") \
    F(field, plasmaEndBlue, 0, Number, 0, 255, NoNames, 255, false, false, "End colour", "Blue of the colour where the folded waves are highest: 0..255")
// The two switches are bytes and not bool, so a value such as 2 survives reading and writing
// unchanged. It acts as Off, yet the defaulted comparison of the struct sees a difference between
// a record holding 2 and one holding 0. The numerator has an effect only while the rings switch is
// 1, but it is kept in either case. The initial colour is black, so a default record adds no
// visible spot; a new layer starts white, with the same falloff of 128.
#define KVL_FIELDS_RadialGlow(F) \
    F(field, glowRed, 0, ColourRed, 0, 255, NoNames, 255, false, true, "Colour", "Red of the glow at full strength, in the centre: 0..255") \
    F(field, glowGreen, 0, Number, 0, 255, NoNames, 255, false, false, "Colour", "Green of the glow at full strength, in the centre: 0..255") \
    F(field, glowBlue, 0, Number, 0, 255, NoNames, 255, false, false, "Colour", "Blue of the glow at full strength, in the centre: 0..255") \
    F(field, glowInvert, 0, Choice, 0, 1, SwitchNames, 0, false, false, "Invert", "On: dark in the centre, bright towards the edges") \
    F(field, glowReciprocal, 0, Choice, 0, 1, SwitchNames, 0, false, false, "Rings", "On: the strength becomes Numerator divided by it, which wraps into rings of colour") \
    F(field, glowFalloff, 128, Number, 0, 255, NoNames, 128, false, false, "Falloff", "How fast the glow fades with distance; larger values make the spot smaller, 0 fills the layer: 0..255") \
    F(field, glowNumerator, 1, Number, 0, 255, NoNames, 1, false, false, "Numerator", "With Rings on, divided by the strength: larger values give more rings, 0..255")
// The direction rows stand B before A, while the colours and frequencies stand A before B. The
// struct members take this order and so do the record's fields, so swapping the two rows to make
// them look regular would exchange the directions in stored textures. Frequencies count periods
// per texture height even for bands that run along the lines: a frequency of 4 at a height of 256
// gives a period of 64 pixels, and a picture 512 pixels wide then shows 8 periods. Zero is not
// symmetrical, since it hides colour A but spreads colour B over the whole layer.
#define KVL_FIELDS_CosineBands(F) \
    F(field, bandsRedA, 0, ColourRed, 0, 255, NoNames, 255, false, true, "Colour A", "Red of wave A's colour: 0..255") \
    F(field, bandsGreenA, 0, Number, 0, 255, NoNames, 255, false, false, "Colour A", "Green of wave A's colour: 0..255") \
    F(field, bandsBlueA, 0, Number, 0, 255, NoNames, 255, false, false, "Colour A", "Blue of wave A's colour: 0..255") \
    F(field, bandsRedB, 0, ColourRed, 0, 255, NoNames, 0, false, true, "Colour B", "Red of wave B's colour: 0..255") \
    F(field, bandsGreenB, 0, Number, 0, 255, NoNames, 0, false, false, "Colour B", "Green of wave B's colour: 0..255") \
    F(field, bandsBlueB, 0, Number, 0, 255, NoNames, 0, false, false, "Colour B", "Blue of wave B's colour: 0..255") \
    F(field, bandsAlongB, 0, Choice, 0, 1, WaveDirectionNames, 0, false, false, "Bands B", "Across the lines: wave B changes from line to line; along them: within each line") \
    F(field, bandsAlongA, 0, Choice, 0, 1, WaveDirectionNames, 0, false, false, "Bands A", "Across the lines: wave A changes from line to line; along them: within each line") \
    F(field, bandsFrequencyA, 1, Number, 0, 255, NoNames, 1, false, false, "Frequency A", "Periods of wave A per texture height; 0 hides colour A: 0..255") \
    F(field, bandsFrequencyB, 1, Number, 0, 255, NoNames, 1, false, false, "Frequency B", "Periods of wave B per texture height; 0 shows colour B everywhere: 0..255")
// The length field has the role Derived because it follows from the characters and is not set by
// hand: \"Hello\" is stored as 6. That is why a text ends at 254 characters, since 255 would need
// a length of 256, which a byte cannot hold. The string row is the only one with chars access; its
// member is an array of TextStringSize bytes filled with zeros, and its initial value is not used.
// A field visitor passes over it, so code that copies or compares by visiting fields must treat
// the characters separately. The struct's own comparison covers all 256 bytes, including those
// after the NUL.
#define KVL_FIELDS_Text(F) \
    F(field, textRed, 255, ColourRed, 0, 255, NoNames, 255, false, true, "Colour", "Red of the text: 0..255") \
    F(field, textGreen, 255, Number, 0, 255, NoNames, 255, false, false, "Colour", "Green of the text: 0..255") \
    F(field, textBlue, 255, Number, 0, 255, NoNames, 255, false, false, "Colour", "Blue of the text: 0..255") \
    F(field, textX, 0, Number, 0, 255, NoNames, 0, false, false, "Left", "Left edge of the text, in pixels from the picture's left edge: 0..255") \
    F(field, textY, 0, Number, 0, 255, NoNames, 0, false, false, "Top", "Top of the text's character cells, in pixels from the picture's top edge: 0..255") \
    F(field, textFont, 0, Choice, 0, 2, TextFontNames, 0, false, false, "Typeface", "The typeface the text is drawn in") \
    F(field, textHeight, 50, Number, 0, 255, NoNames, 50, false, false, "Height", "Height of the character cells, in pixels; 0 gives the typeface's own height: 0..255") \
    F(field, textLength, 0, Derived, 0, 255, NoNames, 0, false, false, "Length", "The text's length plus one, as a description stores it; follows the text") \
    F(chars, textString, 0, Characters, 0, 254, NoNames, 0, false, false, "Text", "The characters drawn, in the Western (Windows-1252) character set: at most 254")
// The colour is a bit mask laid over the pattern and not a tint that is added or scaled. At x = 12
// and y = 10 the pattern is 12 XOR 10 = 6; a channel with colour 0 stays 6, and one with colour
// 255 becomes 249, its negative. The first row still has the role ColourRed, so the three bytes
// are presented as one colour like those of a solid layer. Initial and start are both 0, so the
// pattern of a new layer is grey.
#define KVL_FIELDS_XorPattern(F) \
    F(field, xorRed, 0, ColourRed, 0, 255, NoNames, 0, false, true, "Colour", "Red XORed into the pattern: 0 keeps it grey, 0..255") \
    F(field, xorGreen, 0, Number, 0, 255, NoNames, 0, false, false, "Colour", "Green XORed into the pattern: 0..255") \
    F(field, xorBlue, 0, Number, 0, 255, NoNames, 0, false, false, "Colour", "Blue XORed into the pattern: 0..255")
// The initial values are neutral: 0..255 maps to 0..255 with the midtone in place, so a default
// record changes nothing. With an input range of 50 to 200, a value of 125 lies in the middle and
// lands near the middle of the output range. Neither pair has to be in ascending order. An output
// pair of 255 and 0 gives a negative, and an input white at or below the input black leaves no
// range to divide by, which is why that case is defined as a hard step.
#define KVL_FIELDS_Levels(F) \
    F(field, levelsInBlack, 0, Number, 0, 255, NoNames, 0, false, false, "Input black", "Channel values at or below it become the output black: 0..255") \
    F(field, levelsInWhite, 255, Number, 0, 255, NoNames, 255, false, false, "Input white", "Channel values at or above it become the output white; at or below the input black, a hard step at the input black: 0..255") \
    F(field, levelsMidtone, 128, Number, 0, 255, NoNames, 128, false, false, "Midtone", "Where the middle of the input range goes: 128 keeps it, above brightens the greys, below darkens them; 0 acts as 1: 0..255") \
    F(field, levelsOutBlack, 0, Number, 0, 255, NoNames, 0, false, false, "Output black", "What the input black becomes; above the output white, the picture turns negative: 0..255") \
    F(field, levelsOutWhite, 255, Number, 0, 255, NoNames, 255, false, false, "Output white", "What the input white becomes: 0..255")
// With the initial level of 128 and no softness, 127 turns black and 128 turns white. A softness
// of 64 spreads the change over 96 to 160, half of the width on each side of the level, so 128
// itself becomes a middle grey. At softness 0 the ramp has no width to divide by and must be taken
// as a plain comparison. In that case a level of 0 makes the whole picture white, and a level of
// 255 keeps only channels that are already 255.
#define KVL_FIELDS_Threshold(F) \
    F(field, thresholdLevel, 128, Number, 0, 255, NoNames, 128, false, false, "Level", "Channel values at or above it turn white, those below black: 0..255") \
    F(field, thresholdSoftness, 0, Number, 0, 255, NoNames, 0, false, false, "Softness", "Width of a linear ramp from black to white centred on the level; 0 is a hard step: 0..255")
// Initial and start values differ widely here. A default record is a plain ramp from black to
// white with the middle colour off, while a new layer gets a warm ramp of three colours with the
// middle on, so that its effect shows at once. With the middle at 128, a brightness of 64 lies
// halfway along the first half, and the red of a new layer becomes (40 + 176) / 2 = 108. Treating
// position 0 as 1 and 255 as 254 leaves each half at least one level long, so neither half divides
// by zero.
#define KVL_FIELDS_Colorize(F) \
    F(field, colorizeDarkRed, 0, ColourRed, 0, 255, NoNames, 40, false, true, "Dark colour", "Red of the colour black turns into: 0..255") \
    F(field, colorizeDarkGreen, 0, Number, 0, 255, NoNames, 16, false, false, "Dark colour", "Green of the colour black turns into: 0..255") \
    F(field, colorizeDarkBlue, 0, Number, 0, 255, NoNames, 8, false, false, "Dark colour", "Blue of the colour black turns into: 0..255") \
    F(field, colorizeMiddleRed, 128, ColourRed, 0, 255, NoNames, 176, false, true, "Middle colour", "Red of the colour the middle brightness turns into, with Middle on: 0..255") \
    F(field, colorizeMiddleGreen, 128, Number, 0, 255, NoNames, 88, false, false, "Middle colour", "Green of the colour the middle brightness turns into, with Middle on: 0..255") \
    F(field, colorizeMiddleBlue, 128, Number, 0, 255, NoNames, 40, false, false, "Middle colour", "Blue of the colour the middle brightness turns into, with Middle on: 0..255") \
    F(field, colorizeLightRed, 255, ColourRed, 0, 255, NoNames, 255, false, true, "Light colour", "Red of the colour white turns into: 0..255") \
    F(field, colorizeLightGreen, 255, Number, 0, 255, NoNames, 232, false, false, "Light colour", "Green of the colour white turns into: 0..255") \
    F(field, colorizeLightBlue, 255, Number, 0, 255, NoNames, 184, false, false, "Light colour", "Blue of the colour white turns into: 0..255") \
    F(field, colorizeMiddleOn, 0, Choice, 0, 1, SwitchNames, 1, false, false, "Middle", "On: the ramp passes through the middle colour at the middle position; off: straight from dark to light") \
    F(field, colorizeMiddleAt, 128, Number, 0, 255, NoNames, 128, false, false, "Middle position", "The brightness that turns into the middle colour, with Middle on; 0 acts as 1 and 255 as 254: 0..255")
// The shifts are words because a picture can be wider or higher than 255 pixels. They are
// unsigned, so a move to the left is written as its complement: 246 moves a picture 256 pixels
// wide left by 10, and 300 acts as 300 - 256 = 44. The repeats start at 1 and the other fields at
// 0, which together leave the picture as it is. The order of turn and mirror is part of the
// meaning: a quarter turn followed by a left-to-right mirror gives a different picture from the
// same two steps reversed.
#define KVL_FIELDS_Transform(F) \
    F(word, transformShiftX, 0, Number, 0, 65535, NoNames, 0, false, false, "Shift right", "Moves the picture right by this many pixels; what leaves the right edge comes back at the left (taken modulo the width): 0..65535") \
    F(word, transformShiftY, 0, Number, 0, 65535, NoNames, 0, false, false, "Shift down", "Moves the picture down by this many pixels; what leaves the bottom edge comes back at the top (taken modulo the height): 0..65535") \
    F(field, transformRepeatAcross, 1, Number, 1, 16, NoNames, 1, false, false, "Repeat across", "How many shrunk copies of the picture stand side by side; 0 acts as 1, above 16 as 16: 1..16") \
    F(field, transformRepeatDown, 1, Number, 1, 16, NoNames, 1, false, false, "Repeat down", "How many shrunk copies of the picture stand one above the other; 0 acts as 1, above 16 as 16: 1..16") \
    F(field, transformTurn, 0, Choice, 0, 3, TransformTurnNames, 0, false, false, "Turn", "Turns the picture; a picture that is not square is stretched back to its own size after a quarter turn") \
    F(field, transformMirror, 0, Choice, 0, 3, TransformMirrorNames, 0, false, false, "Mirror", "Mirrors the picture after the turn: left to right, top to bottom or both")
// A block of a single field still needs its own list, because the kind's P row makes
// engine/layer.h expand KVL_FIELDS_NormalMap into a struct. The macro is one row without a
// backslash; a second field needs one added at the end of this row. At strength 32 a slope of one
// brightness level per pixel tilts the normal by 45 degrees, so a slope of two levels tilts it by
// about 63. New layers and default records both start at half that strength.
#define KVL_FIELDS_NormalMap(F) \
    F(field, normalStrength, 16, Number, 0, 255, NoNames, 16, false, false, "Strength", "How steep the bumps are: 32 tilts a slope of one brightness level per pixel by 45 degrees; 0 gives a flat map: 0..255")
// The first field chooses the kernel, and the remaining rows count only when it selects the own
// kernel, at 11 or above. That limit is tied to the length of WrappedKernelNames, so a kernel
// added to the names needs a new maximum here too. The weights row is one row but nine signed
// bytes, each set to the initial value. Nine ones with divisor 9 form a mean: a flat area of 90
// sums to 810 and comes back as 90. Sums can reach 9 * 128 * 255 = 293760 in size, too large for
// 16 bits.
#define KVL_FIELDS_WrappedKernel(F) \
    F(field, wrapKernel, 0, Choice, 0, 11, WrappedKernelNames, 10, false, false, "Kernel", "A built-in kernel, or the own 3x3 kernel below; values above 11 act as the own kernel") \
    F(weights, wrapWeights, 1, Number, -128, 127, NoNames, 1, false, false, "Own kernel", "The own kernel's 3x3 weights, row by row: the first row weights the row below each pixel as shown, the last the row above; each neighbour's channel times its weight is summed, -128..127") \
    F(field, wrapDivisor, 9, Number, 0, 255, NoNames, 9, false, false, "Divisor", "The own kernel's weighted sum is divided by it; 0 makes the picture black: 0..255") \
    F(field, wrapBias, 0, Number, 0, 255, NoNames, 0, false, false, "Bias", "Added to the own kernel's sum after the division (128 centres an edge filter on grey): 0..255")
// The initial 0 for cells and octaves lies below the minimum of 1, so a default record falls
// outside its own ranges on purpose of no error: it acts as one cell and one octave. A new layer
// has 4 cells and 5 octaves, which gives lattices of 4, 8, 16, 32 and 64 cells. At roughness 128
// their strengths are 1, 1/2, 1/4, 1/8 and 1/16. The largest setting, 16 cells and 6 octaves,
// reaches 512 cells, finer than the pixels of a small picture. Cells, octaves and roughness are
// shared by the channels; only the seeds are separate.
#define KVL_FIELDS_TilingNoise(F) \
    F(field, tilingNoiseCells, 0, Number, 1, 16, NoNames, 4, false, false, "Cells", "Lattice cells across each side in the coarsest octave; the lattice wraps, so the picture tiles: 1..16 (0 acts as 1, more as 16)") \
    F(field, tilingNoiseOctaves, 0, Number, 1, 6, NoNames, 5, false, false, "Octaves", "Number of layers of detail, each with twice the cells of the one before: 1..6 (0 acts as 1, more as 6)") \
    F(field, tilingNoiseRoughness, 0, Number, 0, 255, NoNames, 128, false, false, "Roughness", "Strength of each octave against the one before, in 256ths: 0 keeps the first octave alone, 128 halves, 255 keeps the fine detail strong") \
    F(field, tilingNoiseSeedRed, 0, Number, 0, 255, NoNames, 0, true, true, "Seed", "Picks another pattern of clouds for the red channel: 0..255") \
    F(field, tilingNoiseSeedGreen, 0, Number, 0, 255, NoNames, 0, true, false, "Seed", "Picks another pattern of clouds for the green channel: 0..255") \
    F(field, tilingNoiseSeedBlue, 0, Number, 0, 255, NoNames, 0, true, false, "Seed", "Picks another pattern of clouds for the blue channel: 0..255")
// An amount of 0 leaves the picture unchanged, so a default record does nothing whatever its other
// fields hold, while a new layer moves pixels by up to 16. Cells and octaves follow the same
// limits as in the tiling noise, with 0 acting as 1. There is no roughness field, because each
// octave has half the strength of the one before: a new layer's three octaves have 4, 8 and 16
// cells at strengths 1, 1/2 and 1/4. A single seed picks the whole field of movement.
#define KVL_FIELDS_Warp(F) \
    F(field, warpAmount, 0, Number, 0, 255, NoNames, 16, false, false, "Amount", "The most a pixel is moved in each direction, in pixels; 0 leaves the picture unchanged: 0..255") \
    F(field, warpCells, 0, Number, 1, 16, NoNames, 4, false, false, "Cells", "Lattice cells across each side of the noise that moves the pixels, in its coarsest octave: 1..16 (0 acts as 1, more as 16)") \
    F(field, warpOctaves, 0, Number, 1, 6, NoNames, 3, false, false, "Octaves", "Layers of detail in the movement, each with twice the cells and half the strength: 1..6 (0 acts as 1, more as 6)") \
    F(field, warpSeed, 0, Number, 0, 255, NoNames, 0, true, false, "Seed", "Picks another field of movement: 0..255")
// Only the count across is stored, and the count down depends on the picture: 8 cells across 256
// by 128 pixels are 32 pixels wide, so 4 fit down the height. Contrast works as a reciprocal. The
// initial 64 reaches white at 16 / 64, a quarter of a cell, which is 8 of those 32 pixels; 0 has
// no such distance and is defined as black. CellMetricNames is shared with the cell noise, so a
// change to the names affects both kinds. A new layer draws mode 1, a default record mode 0.
#define KVL_FIELDS_TilingCells(F) \
    F(field, tilingCellsAcross, 1, Number, 1, 64, NoNames, 8, false, false, "Cells across", "Number of cells across the width; the number down follows from the height so the cells stay about square. The picture tiles: 1..64 (0 acts as 1, above 64 as 64)") \
    F(field, tilingCellsMetric, 0, Choice, 0, 2, CellMetricNames, 0, false, false, "Distance", "How distance to the cells' points is measured: round, diamond or square cells") \
    F(field, tilingCellsDraw, 0, Choice, 0, 3, TilingCellsDrawNames, 1, false, false, "Draw", "What is drawn: the distance to the nearest point, the borders between cells (cracks, joints), or a flat random colour or grey per cell") \
    F(field, tilingCellsContrast, 64, Number, 0, 255, NoNames, 64, false, false, "Contrast", "How fast distances and borders rise to white: white at 16 / Contrast of a cell (16: one cell, 255: a sixteenth; 0 draws them black): 0..255") \
    F(field, tilingCellsSeed, 0, Number, 0, 255, NoNames, 0, true, false, "Seed", "Picks other places for the points and other colours for the cells: 0..255")
// Initial and start agree in each row, so a default record already shows a finished wall. At 256
// by 256 pixels, 4 bricks and 8 rows give a pitch of 64 by 32 pixels, and the row offset of 128
// moves every other row by 128 / 256 * 64 = 32 pixels, half a brick. With an odd number such as 7,
// the first and last rows have the same shift and meet where the picture repeats, which breaks the
// bond. A variation of 24 lets the red of 150 range from 126 to 174.
#define KVL_FIELDS_Bricks(F) \
    F(field, bricksAcross, 4, Number, 1, 255, NoNames, 4, false, false, "Bricks across", "Number of bricks side by side across the picture's width (x); 0 acts as 1: 1..255") \
    F(field, bricksRows, 8, Number, 1, 255, NoNames, 8, false, false, "Rows", "Number of rows of bricks up the picture's height (y); 0 acts as 1. An even number keeps the bond unbroken where the picture repeats: 1..255") \
    F(field, bricksMortarWidth, 2, Number, 0, 255, NoNames, 2, false, false, "Mortar width", "Width of the joints below and left of every brick, in pixels; 0 leaves none: 0..255") \
    F(field, bricksOffset, 128, Number, 0, 255, NoNames, 128, false, false, "Row offset", "How far every other row is shifted to the left, in 256ths of a brick: 0 stacks the bricks, 128 is a running bond, 0..255") \
    F(field, bricksRed, 150, ColourRed, 0, 255, NoNames, 150, false, true, "Brick colour", "Red of the bricks' colour before variation: 0..255") \
    F(field, bricksGreen, 60, Number, 0, 255, NoNames, 60, false, false, "Brick colour", "Green of the bricks' colour before variation: 0..255") \
    F(field, bricksBlue, 40, Number, 0, 255, NoNames, 40, false, false, "Brick colour", "Blue of the bricks' colour before variation: 0..255") \
    F(field, bricksMortarRed, 180, ColourRed, 0, 255, NoNames, 180, false, true, "Mortar colour", "Red of the mortar: 0..255") \
    F(field, bricksMortarGreen, 176, Number, 0, 255, NoNames, 176, false, false, "Mortar colour", "Green of the mortar: 0..255") \
    F(field, bricksMortarBlue, 168, Number, 0, 255, NoNames, 168, false, false, "Mortar colour", "Blue of the mortar: 0..255") \
    F(field, bricksVariation, 24, Number, 0, 255, NoNames, 24, false, false, "Variation", "How much each brick is lighter or darker than the colour, at random: at most this many levels in all three channels, 0..255") \
    F(field, bricksSeed, 0, Number, 0, 255, NoNames, 0, true, false, "Seed", "Picks which bricks are lighter and which darker: 0..255")
// The repeat counts are whole bytes, and this is what lets the ramp tile, since a fraction of a
// repeat would leave a seam at the edge. With 2 repeats across 256 pixels each repeat is 128
// pixels long; mirrored, it reaches the second colour after 64 pixels and returns, so red runs 24,
// 240, 24. Without the mirror it jumps from 240 back to 24 where two repeats meet. For rings the
// same counts are measured from the centre to the edges, so one value means something different
// once the shape changes.
#define KVL_FIELDS_Gradient(F) \
    F(field, gradientShape, 0, Choice, 0, 2, GradientShapeNames, 0, false, false, "Shape", "Straight bands rising to the right and up, straight bands rising to the right and down, or rings around the centre") \
    F(field, gradientMirror, 1, Choice, 0, 1, SwitchNames, 1, false, false, "There and back", "On: every repeat runs from the first colour to the second and back, so the repeats meet without a hard edge") \
    F(field, gradientAcross, 1, Number, 0, 255, NoNames, 1, false, false, "Repeats across", "Straight: repeats across the picture's width (x); rings: rings from the centre to the left and right edges. 0..255") \
    F(field, gradientDown, 1, Number, 0, 255, NoNames, 1, false, false, "Repeats down", "Straight: repeats along the picture's height (y); rings: rings from the centre to the top and bottom edges. 0..255") \
    F(field, gradientRedA, 24, ColourRed, 0, 255, NoNames, 24, false, true, "First colour", "Red of the colour where each repeat starts: 0..255") \
    F(field, gradientGreenA, 40, Number, 0, 255, NoNames, 40, false, false, "First colour", "Green of the colour where each repeat starts: 0..255") \
    F(field, gradientBlueA, 96, Number, 0, 255, NoNames, 96, false, false, "First colour", "Blue of the colour where each repeat starts: 0..255") \
    F(field, gradientRedB, 240, ColourRed, 0, 255, NoNames, 240, false, true, "Second colour", "Red of the colour where each repeat ends (or turns back): 0..255") \
    F(field, gradientGreenB, 200, Number, 0, 255, NoNames, 200, false, false, "Second colour", "Green of the colour where each repeat ends (or turns back): 0..255") \
    F(field, gradientBlueB, 120, Number, 0, 255, NoNames, 120, false, false, "Second colour", "Blue of the colour where each repeat ends (or turns back): 0..255")
// These fields match the own kernel of the wrapped kind, without a field that selects a kernel.
// The initial weights and divisor form a plain 3x3 mean with no bias. The bias is added after the
// division, so it is not scaled by the divisor: a sum of -90 with divisor 9 and bias 128 gives -10
// + 128 = 118. A divisor of 0 is a valid setting with a defined result, black, so it has to be
// tested before dividing, as integer division by zero is undefined in C++.
#define KVL_FIELDS_Convolution(F) \
    F(weights, convKernel, 1, Number, -128, 127, NoNames, 1, false, false, "Kernel", "The 3x3 weights, row by row: each neighbour's channel times its weight is summed, -128..127") \
    F(field, convDivisor, 9, Number, 0, 255, NoNames, 9, false, false, "Divisor", "The weighted sum is divided by it; 0 makes the picture black: 0..255") \
    F(field, convBias, 0, Number, 0, 255, NoNames, 0, false, false, "Bias", "Added after the division (128 centres an edge filter on grey): 0..255")
// clang-format on
