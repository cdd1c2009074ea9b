/* kvl_runtime.h: regenerates the textures of a kvl texture library (TEX_LIB) byte for byte as
   the kvl editor makes them. One file of C99 that compiles as C++ too: no allocation, no I/O,
   nothing from outside but <math.h>, no state but the text hook.

   USE
     Get the library as C text and the configuration that keeps only its operators:
         kvl code LIBRARY.kvl > tex_lib.h                   unsigned char TEX_LIB[N]={...};
         kvl code LIBRARY.kvl --runtime-config > kvl_config.h
     (the editor's code view gives the same array). In one C or C++ file:
         #include "kvl_config.h"
         #define KVL_RUNTIME_IMPLEMENTATION
         #include "kvl_runtime.h"
         #include "tex_lib.h"

         static unsigned char rgb[KVL_MAX_BYTES], scratch[KVL_MAX_BYTES];
         int i, w, h, n = kvl_count(TEX_LIB, sizeof TEX_LIB);
         for (i = 0; i < n; i++) {
             if (kvl_size(TEX_LIB, sizeof TEX_LIB, i, &w, &h) != KVL_OK) break;
             if (kvl_generate(TEX_LIB, sizeof TEX_LIB, i, rgb, scratch) != KVL_OK) break;
             glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
         }
     Other files include kvl_runtime.h alone for the declarations. With KVL_RUNTIME_STATIC
     defined too, the functions are static to the file that holds the implementation.

   LIBRARIES
     The array may hold the library with its two header bytes ('L', 15) or without them, as
     the code view gives it by default: bytes that begin with 'L' and no size code 5..9 after
     it are read as a header (a library of 76 textures without one also begins with 'L').
     Every call checks the whole library and reads no byte at or past `size`.

   IMAGES
     A texture is W x H pixels (each side 32, 64, 128, 256 or 512), 3*W*H bytes red, green,
     blue. Pixel (u, v), 0 <= u < W and 0 <= v < H, is at byte 3*(u*H + v): the storage is W
     lines of H pixels. The editor draws the same bytes as a picture W pixels wide and H high,
     the first stored row at the bottom, which is how OpenGL reads them for
     glTexImage2D(..., GL_RGB, W, H, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb): texture coordinate
     (0, 0) is the first stored pixel, the first 3*W bytes are the bottom row. Every row is a
     multiple of 4 bytes long, so the default GL_UNPACK_ALIGNMENT of 4 fits.

   TEXT
     Text layers need a rasteriser, which this file does not carry: set kvl_text_hook to a
     function that draws the text (see kvl_text_fn). Without a hook a text layer draws nothing
     (its layer image stays black before intensity and blending, like any empty layer).

   SMALL
     Every operator can be left out by defining its macro before the implementation:
         KVL_NO_SOLID_COLOR   KVL_NO_HASH_NOISE      KVL_NO_VALUE_NOISE  KVL_NO_CELL_NOISE
         KVL_NO_PLASMA        KVL_NO_RADIAL_GLOW     KVL_NO_COSINE_BANDS KVL_NO_TEXT
         KVL_NO_XOR_PATTERN   KVL_NO_GRAYSCALE       KVL_NO_POLAR        KVL_NO_BLUR_DIAMOND
         KVL_NO_MOTION_BLUR   KVL_NO_DIAGONAL_EDGES  KVL_NO_EDGE_DETECT  KVL_NO_SHARPEN
         KVL_NO_SHARPEN_WIDE  KVL_NO_REVERSE_SHARPEN KVL_NO_EMBOSS       KVL_NO_EMBOSS_WIDE
         KVL_NO_BLUR          KVL_NO_BLUR_WIDE       KVL_NO_CONVOLUTION
     A texture that uses a left-out operator makes kvl_generate return KVL_E_OMITTED: never a
     wrong image. The ten blend modes are always there.

   EXACT
     The images are exact only with IEEE double arithmetic, without excess precision and
     without fused multiply-add: build with -ffp-contract=off (gcc, clang; for another
     compiler its switch that forbids contracting a * b + c), and never with -ffast-math.
     The implementation also turns contraction off itself: for gcc whatever the command line
     says; for clang against its default, from here to the end of the including file, but
     not against -ffp-contract=fast, which clang applies whatever a file says. It refuses to
     compile where FLT_EVAL_METHOD is not 0 (x87 arithmetic without SSE2) and under
     -ffast-math.
*/
#ifndef KVL_RUNTIME_H
#define KVL_RUNTIME_H

/* Statuses. */
#define KVL_OK 0
#define KVL_E_INVALID (-1) /* not a library: too short, or an entry runs past `size` */
#define KVL_E_VERSION (-2) /* a library header with a version other than 15 */
#define KVL_E_INDEX (-3)   /* no texture of that index */
#define KVL_E_OMITTED (-4) /* the texture uses an operator left out of this build */

/* The largest image: 512 x 512 pixels of 3 bytes. */
#define KVL_MAX_BYTES (3L * 512 * 512)

#ifdef KVL_RUNTIME_STATIC
#if defined(__GNUC__)
#define KVL_API static __attribute__((unused))
#else
#define KVL_API static
#endif
#else
#define KVL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A text layer's fields. */
typedef struct kvl_text {
    /* The text colour. */
    unsigned char red, green, blue;
    /* The left edge and the top of the first character cell, in canvas pixels from the
       canvas's top-left corner. */
    unsigned char x, y;
    /* The typeface: KVL_TYPEFACE(font) names it. */
    unsigned char font;
    /* The character cell height (ascent plus descent) in pixels; 0 asks for the rasteriser's
       default. */
    unsigned char height;
    /* Windows-1252 bytes, `length` of them, not terminated. */
    const char *string;
    int length;
} kvl_text;

/* The typeface a font code stands for: 1 "Verdana", 2 "Courier", any other value "Arial". */
#define KVL_TYPEFACE(font) ((font) == 1 ? "Verdana" : (font) == 2 ? "Courier" : "Arial")

/* Draws one line of text: black background, the glyphs in the text colour weighted by their
   coverage, nothing wrapped, what leaves the canvas clipped. The canvas is canvas_width x
   canvas_height pixels, x to the right and y downward from its top-left corner; `rgb` holds
   it bottom row first, each row left to right, 3 bytes per pixel, all zero on entry.
   The canvas is H pixels wide and W high for a W x H texture, so canvas row W-1-u is the
   texture's line u and canvas column v its position v. */
typedef void (*kvl_text_fn)(const kvl_text *text, int canvas_width, int canvas_height,
                            unsigned char *rgb);

#ifndef KVL_RUNTIME_STATIC
extern kvl_text_fn kvl_text_hook; /* 0: text layers draw nothing */
#endif

/* Number of textures in the library, or a negative status. */
KVL_API int kvl_count(const unsigned char *lib, unsigned long size);
/* Width and height of texture `index`; 0, or a negative status. */
KVL_API int kvl_size(const unsigned char *lib, unsigned long size, int index, int *width,
                     int *height);
/* Regenerates texture `index` into `rgb` (3*width*height bytes, the engine's storage order),
   using `scratch` (3*width*height bytes) as its only working memory; 0, or a negative status.
   After a status other than 0 the bytes of `rgb` mean nothing. */
KVL_API int kvl_generate(const unsigned char *lib, unsigned long size, int index,
                         unsigned char *rgb, unsigned char *scratch);

#ifdef __cplusplus
}
#endif

#endif /* KVL_RUNTIME_H */

#ifdef KVL_RUNTIME_IMPLEMENTATION
#ifndef KVL_RUNTIME_IMPLEMENTED
#define KVL_RUNTIME_IMPLEMENTED

#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
#error "kvl_runtime.h needs FLT_EVAL_METHOD 0: floating point without excess precision (SSE2)"
#endif
#if defined(_M_IX86) && (!defined(_M_IX86_FP) || _M_IX86_FP < 2)
#error "kvl_runtime.h needs FLT_EVAL_METHOD 0: floating point without excess precision (SSE2)"
#endif
#if defined(__FAST_MATH__)
#error "kvl_runtime.h needs exact IEEE arithmetic: do not build it with -ffast-math"
#endif
#if defined(__DBL_MANT_DIG__) && __DBL_MANT_DIG__ != 53
#error "kvl_runtime.h needs IEEE double precision"
#endif

#include <math.h>

/* No fused multiply-add in the implementation: gcc takes it from here whatever the command
   line says, clang unless the command line says -ffp-contract=fast; other compilers need
   their own switch. */
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC optimize("fp-contract=off")
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* float_t and double_t are float and double exactly when FLT_EVAL_METHOD is 0; the hash
   needs 32-bit unsigned arithmetic. */
typedef char kvl__checks[(sizeof(float_t) == sizeof(float) && sizeof(double_t) == sizeof(double) &&
                          (0u - 1u) == 0xFFFFFFFFu)
                             ? 1
                             : -1];

#ifdef KVL_RUNTIME_STATIC
#if defined(__GNUC__)
__attribute__((unused))
#endif
static kvl_text_fn kvl_text_hook;
#else
kvl_text_fn kvl_text_hook;
#endif

/* Kept out of line where that makes the code smaller. */
#if defined(__GNUC__)
#define KVL__APART __attribute__((noinline))
#else
#define KVL__APART
#endif

/* The operators by number: the generators 0..8, the filters 100..112 as 9..21 and 150 as
   22. KVL__On is 1 when operator n is left out. */
#ifdef KVL_NO_SOLID_COLOR
#define KVL__O0 1
#else
#define KVL__O0 0
#endif
#ifdef KVL_NO_HASH_NOISE
#define KVL__O1 1
#else
#define KVL__O1 0
#endif
#ifdef KVL_NO_VALUE_NOISE
#define KVL__O2 1
#else
#define KVL__O2 0
#endif
#ifdef KVL_NO_CELL_NOISE
#define KVL__O3 1
#else
#define KVL__O3 0
#endif
#ifdef KVL_NO_PLASMA
#define KVL__O4 1
#else
#define KVL__O4 0
#endif
#ifdef KVL_NO_RADIAL_GLOW
#define KVL__O5 1
#else
#define KVL__O5 0
#endif
#ifdef KVL_NO_COSINE_BANDS
#define KVL__O6 1
#else
#define KVL__O6 0
#endif
#ifdef KVL_NO_TEXT
#define KVL__O7 1
#else
#define KVL__O7 0
#endif
#ifdef KVL_NO_XOR_PATTERN
#define KVL__O8 1
#else
#define KVL__O8 0
#endif
#ifdef KVL_NO_GRAYSCALE
#define KVL__O9 1
#else
#define KVL__O9 0
#endif
#ifdef KVL_NO_POLAR
#define KVL__O10 1
#else
#define KVL__O10 0
#endif
#ifdef KVL_NO_BLUR_DIAMOND
#define KVL__O11 1
#else
#define KVL__O11 0
#endif
#ifdef KVL_NO_MOTION_BLUR
#define KVL__O12 1
#else
#define KVL__O12 0
#endif
#ifdef KVL_NO_DIAGONAL_EDGES
#define KVL__O13 1
#else
#define KVL__O13 0
#endif
#ifdef KVL_NO_EDGE_DETECT
#define KVL__O14 1
#else
#define KVL__O14 0
#endif
#ifdef KVL_NO_SHARPEN
#define KVL__O15 1
#else
#define KVL__O15 0
#endif
#ifdef KVL_NO_SHARPEN_WIDE
#define KVL__O16 1
#else
#define KVL__O16 0
#endif
#ifdef KVL_NO_REVERSE_SHARPEN
#define KVL__O17 1
#else
#define KVL__O17 0
#endif
#ifdef KVL_NO_EMBOSS
#define KVL__O18 1
#else
#define KVL__O18 0
#endif
#ifdef KVL_NO_EMBOSS_WIDE
#define KVL__O19 1
#else
#define KVL__O19 0
#endif
#ifdef KVL_NO_BLUR
#define KVL__O20 1
#else
#define KVL__O20 0
#endif
#ifdef KVL_NO_BLUR_WIDE
#define KVL__O21 1
#else
#define KVL__O21 0
#endif
#ifdef KVL_NO_CONVOLUTION
#define KVL__O22 1
#else
#define KVL__O22 0
#endif

#define KVL__OMITTED                                                                             \
    ((unsigned long)KVL__O0 | KVL__O1 << 1 | KVL__O2 << 2 | KVL__O3 << 3 | KVL__O4 << 4 |        \
     KVL__O5 << 5 | KVL__O6 << 6 | KVL__O7 << 7 | KVL__O8 << 8 | KVL__O9 << 9 | KVL__O10 << 10 | \
     KVL__O11 << 11 | KVL__O12 << 12 | KVL__O13 << 13 | KVL__O14 << 14 |                         \
     (unsigned long)KVL__O15 << 15 | (unsigned long)KVL__O16 << 16 |                             \
     (unsigned long)KVL__O17 << 17 | (unsigned long)KVL__O18 << 18 |                             \
     (unsigned long)KVL__O19 << 19 | (unsigned long)KVL__O20 << 20 |                             \
     (unsigned long)KVL__O21 << 21 | (unsigned long)KVL__O22 << 22)

#define KVL__KERNELS                                                                            \
    (!KVL__O11 || !KVL__O12 || !KVL__O13 || !KVL__O14 || !KVL__O15 || !KVL__O16 || !KVL__O17 || \
     !KVL__O18 || !KVL__O19 || !KVL__O20 || !KVL__O21)
#define KVL__CONVOLVE (KVL__KERNELS || !KVL__O22)
#define KVL__HASH (!KVL__O1 || !KVL__O2 || !KVL__O3)

/* Intensity, blend mode and the parameter block: their length for each generator kind 0..8. */
static const unsigned char kvl__fields[9] = {5, 5, 8, 9, 23, 9, 12, 10, 5};

/* The record's length after its kind byte, text characters left aside. */
static unsigned long kvl__fixed(int k) {
    return k < 9 ? kvl__fields[k] : k < 100 ? 2u : k == 150 ? 11u : 0u;
}

/* Checks every entry of the library and finds texture `index`; the count or a status. */
static int kvl__find(const unsigned char *p, unsigned long size, int index,
                     const unsigned char **entry) {
    unsigned long at = 0;
    int count, t, layers, k;
    *entry = p;
    if (size == 0) return KVL_E_INVALID;
    /* A header starts with 'L'; a library without one with its count, followed by a size
       code 5..9 (a count of 76 also begins with 'L'). */
    if (p[0] == 76 && (size < 2 || p[1] - 5u > 4u)) {
        if (size > 1 && p[1] != 15) return KVL_E_VERSION;
        at = 2;
    }
    if (at >= size) return KVL_E_INVALID;
    count = p[at++];
    for (t = 0; t < count; t++) {
        if (t == index) *entry = p + at;
        at += 3;
        if (at > size) return KVL_E_INVALID;
        layers = p[at - 1];
        while (layers--) {
            if (at >= size) return KVL_E_INVALID;
            k = p[at++];
            at += kvl__fixed(k);
            /* A text's characters follow its fixed fields; their count is the last of them. */
            if (k == 7 && at <= size && p[at - 1] > 1) at += p[at - 1] - 1u;
        }
        if (at > size) return KVL_E_INVALID;
    }
    return count;
}

KVL_API int kvl_count(const unsigned char *lib, unsigned long size) {
    const unsigned char *entry;
    return kvl__find(lib, size, -1, &entry);
}

/* Finds texture `index` and its sides; 0 or a status. */
static int kvl__entry(const unsigned char *lib, unsigned long size, int index,
                      const unsigned char **entry, int *width, int *height) {
    int n = kvl__find(lib, size, index, entry), i, *side[2];
    if (n < 0) return n;
    if ((unsigned)index >= (unsigned)n) return KVL_E_INDEX;
    side[0] = width;
    side[1] = height;
    /* The size codes 5..9 stand for 32..512; every other code for 256. */
    for (i = 0; i < 2; i++) {
        n = (*entry)[i];
        *side[i] = n - 5u < 5u ? 1 << n : 256;
    }
    return 0;
}

KVL_API int kvl_size(const unsigned char *lib, unsigned long size, int index, int *width,
                     int *height) {
    const unsigned char *entry;
    return kvl__entry(lib, size, index, &entry, width, height);
}

static int kvl__clamp(int x) { return x < 0 ? 0 : x > 255 ? 255 : x; }

#if KVL__HASH
/* An integer hash to a multiple of 2^-31 in [0, 1). */
static double kvl__hash(unsigned n) {
    unsigned m = n ^ n << 13;
    return (double)((m * m * 15731u - 770381838u) & 0x7FFFFFFFu) * 4.656612873077393e-10;
}
#endif

#if !KVL__O2
/* a + (b - a) * t^2 * (3 - 2t), computed in this order: ((3 - 2t) * (b - a)) * t * t + a. */
KVL__APART static double kvl__smooth(float a, float b, float t) {
    double r = (3.0 - ((double)t + t)) * ((double)b - a);
    r = r * t;
    r = r * t;
    return r + a;
}

static float kvl__hashf(unsigned n) { return (float)kvl__hash(n); }

/* The hashes of cells i and i + 1, interpolated at t. */
KVL__APART static double kvl__pair(unsigned i, float t) {
    return kvl__smooth(kvl__hashf(i), kvl__hashf(i + 1), t);
}

/* Up to five octaves of value noise at pixel (u, v) on an image `size` positions along x. */
static double kvl__noise(int u, int v, int size, int octaves, unsigned seed) {
    /* The engine takes the pixel's coordinates as single-precision reals; every side is
       exact in both types, so doubles give the same products. */
    double x = u, y = v, sum = 0, q, xs, ys, top;
    int p = 256, cells, xi, yi;
    float fx, fy;
    unsigned i;
    if (octaves > 5) octaves = 5;
    while (octaves-- > 0) {
        p /= 2;
        q = 1.0 / p;
        cells = (int)(size * q);
        xs = x * q;
        xi = (int)xs;
        fx = (float)(xs - xi);
        ys = y * q;
        yi = (int)ys;
        fy = (float)(ys - yi);
        i = seed + (unsigned)(yi * cells + xi);
        top = kvl__pair(i, fx);
        sum = kvl__smooth((float)top, (float)kvl__pair(i + (unsigned)cells, fx), fy) * p + sum;
    }
    return sum;
}
#endif

/* What one layer needs while its pixels are made. */
typedef struct kvl__layer {
    const unsigned char *b;   /* the parameter block */
    const unsigned char *src; /* the image so far */
    int op, w, h;
#if KVL__CONVOLVE
    int n, bias, div;
    double r;
    signed char weights[81];
#endif
} kvl__layer;

#if !KVL__O3
/* 510 F1 / (F2 + F3) from the three smallest distances F1 <= F2 <= F3 to the points of the
   3 x 3 cells of side d around the pixel (u, v). */
static int kvl__cell(const kvl__layer *g, int u, int v, int d, unsigned seed) {
    double side = d, pos[2], delta[2], f[3], dist, swap;
    int n, m, a, cell[2], near[2], axis[2], step;
    unsigned h;
    if (d < 1) return 0;
    pos[0] = u;
    pos[1] = v;
    f[0] = f[1] = f[2] = 2.0 * side;
    step = g->w / d + 1;
    for (a = 0; a < 2; a++) cell[a] = (int)(pos[a] / side);
    /* The cells line by line: n / 3 steps along y, n % 3 along x. */
    for (n = 0; n < 9; n++) {
        near[0] = cell[0] + n % 3 - 1;
        near[1] = cell[1] + n / 3 - 1;
        h = seed + (unsigned)(near[1] * step + near[0]);
        for (a = 0; a < 2; a++) {
            /* The point's offset in its cell first, then the cell's corner. */
            delta[a] = pos[a] - (kvl__hash(h + 10u * a) * side + (double)near[a] * side);
            /* The truncating measures cut each axis toward zero first. */
            axis[a] = (int)delta[a];
            if (axis[a] < 0) axis[a] = -axis[a];
        }
        dist = g->b[0] == 1   ? axis[0] + axis[1]
               : g->b[0] == 2 ? (axis[0] > axis[1] ? axis[0] : axis[1])
                              : sqrt(delta[0] * delta[0] + delta[1] * delta[1]);
        /* Kept sorted: a strictly smaller distance pushes the larger ones down. */
        for (m = 0; m < 3; m++) {
            if (dist < f[m]) {
                swap = f[m];
                f[m] = dist;
                dist = swap;
            }
        }
    }
    dist = f[2] + f[1];
    return dist == 0 ? 0 : (int)((f[0] * 510.0) / dist);
}
#endif

#if !KVL__O4
static int kvl__word(const unsigned char *b) { return b[0] | b[1] << 8; }

/* Entry i of the sine (cosine 0) or the cosine (1) table. */
static int kvl__table(const kvl__layer *g, int i, int cosine) {
    const unsigned char *b = g->b;
    /* Periods 0 make the period infinite (IEEE division) and every angle 0. */
    double theta = ((double)i * 6.283185307179586) / ((double)g->w / b[14]);
    double a = kvl__word(b + 4 + 4 * cosine) + kvl__word(b + 6 + 4 * cosine);
    return (int)(cosine ? cos(theta) * a + 25.0 : sin(theta) * a + 50.0) & 255;
}

/* The table entry of walk q at pixel k of line u: the sine walks a (q 0, two entries a pixel)
   and b (q 1, one), the cosine walks of the lines ra (q 2, one entry a line) and rb (q 3,
   two). Each starts at its phase; the line walks run modulo H from the second line on. */
KVL__APART static int kvl__walk(const kvl__layer *g, int q, int u, int k) {
    int r = kvl__word(g->b + 2 * (q & 1)) + (2 - ((q ^ q >> 1) & 1)) * (q > 1 ? u : k);
    if (q > 1 && u) r &= g->h - 1;
    return kvl__table(g, r & (g->w - 1), q > 1);
}
#endif

#if !KVL__O6
/* cos(c / H * single(2 pi) * frequency) for a bands wave along v or across the lines u. */
KVL__APART static double kvl__wave(const kvl__layer *g, int c, int frequency) {
    return cos((double)c / g->h * 6.2831854820251465 * frequency);
}
#endif

/* Writes the layer's 3*W*H bytes: channel c of pixel (u, v) at 3*(u*H + v) + c. */
KVL__APART static void kvl__pixels(const kvl__layer *g, unsigned char *out) {
    const unsigned char *b = g->b;
    int u, v, c, x, at = 0;
    double s = 0, t = 0;
    (void)b; /* not every operator uses these */
    (void)at;
    (void)s;
    (void)t;
    for (u = 0; u < g->w; u++) {
        for (v = 0; v < g->h; v++) {
            for (c = 0; c < 3; c++) {
                switch (g->op) {
#if !KVL__O0
                    case 0:
                        x = b[c];
                        break;
#endif
#if !KVL__O1
                    case 1:
                        x = (int)(kvl__hash((unsigned)(u + v * b[c])) * 255.0);
                        break;
#endif
#if !KVL__O2
                    case 2:
                        x = (int)kvl__noise(u, v, g->w, b[c], b[3 + c]);
                        break;
#endif
#if !KVL__O3
                    case 3:
                        x = kvl__cell(g, u, v, b[1 + c], b[4 + c]);
                        break;
#endif
#if !KVL__O4
                    case 4:
                        if (!c) {
                            int q, f = kvl__word(b + 12);
                            for (q = 0; q < 4; q++) f += kvl__walk(g, q, u, u * g->h + v);
                            f = 2 * f & 511;
                            s = f < 255 ? f : 511 - f;
                        }
                        x = (int)(s * ((b[18 + c] - b[15 + c]) * 0.0039215688593685627)) +
                            b[15 + c];
                        break;
#endif
#if !KVL__O5
                    case 5:
                        if (!c) {
                            int hw = g->w >> 1, du = hw - u, dv = (g->h >> 1) - v;
                            s = sqrt((double)(du * du + dv * dv)) / hw * b[5] / g->w;
                            if (s >= 1.0)
                                s = 1.0;
                            else if (s < 0.1)
                                s = 0.1;
                            s = 0.0 - log10(s); /* |log10 s|, and +0 at 1 */
                            if (b[3] == 1) s = 1.0 - s;
                            /* A strength of 0 gives an infinite or undefined quotient (IEEE
                               division), and the channels 0 below. */
                            if (b[4] == 1) s = b[6] / s;
                        }
                        t = b[c] * s;
                        /* Also false for NaN: an infinite or undefined product gives 0. */
                        x = t < 9223372036854775808.0 ? (int)((long long)t & 255) : 0;
                        break;
#endif
#if !KVL__O6
                    case 6:
                        if (!c) {
                            s = 0.5 - 0.5 * kvl__wave(g, b[7] ? v : u, b[8]);
                            t = (float)((kvl__wave(g, b[6] ? v : u, b[9]) + 1.0) * 0.5);
                        }
                        x = (int)(b[c] * s) + (int)(b[3 + c] * t);
                        x = kvl__clamp(x);
                        break;
#endif
#if !KVL__O8
                    case 8:
                        x = b[c] ^ ((u ^ v) & 255);
                        break;
#endif
#if !KVL__O9
                    case 9:
                        at = 3 * (u * g->h + v);
                        x = (g->src[at] + g->src[at + 1] + g->src[at + 2]) / 3;
                        break;
#endif
#if !KVL__O10
                    case 10:
                        if (!c) {
                            int cu = g->w >> 1, du = u - cu, dv = v - (g->h >> 1), a, r;
                            a = (int)(atan2((double)dv, (double)du) * cu * 0.31830987732601135 +
                                      cu);
                            r = (int)sqrt((double)(du * du + dv * dv));
                            /* |angle * 0.3183...| < 1 keeps the line within 0 .. W-1; only the
                               distance can pass the last position. */
                            if (r >= g->h) r = g->h - 1;
                            at = 3 * (a * g->h + r);
                        }
                        x = g->src[at + c];
                        break;
#endif
#if KVL__CONVOLVE
                    case 11: {
                        const signed char *w = g->weights;
                        int i, j, line, sum = 0, half = g->n >> 1;
                        x = 0;
                        if (!g->div) break;
                        for (i = 0; i < g->n; i++) {
                            line = ((u + i - half) & (g->w - 1)) * g->h;
                            for (j = 0; j < g->n; j++)
                                sum +=
                                    *w++ * g->src[3 * (line + ((v + j - half) & (g->h - 1))) + c];
                        }
                        x = kvl__clamp((int)(sum * g->r + g->bias));
                        break;
                    }
#endif
                    default:
                        x = 0;
                }
                *out++ = (unsigned char)x;
            }
        }
    }
}

#if KVL__KERNELS
/* The built-in kernels: kind - 128; side | shape << 4, plus 0x80 for a bias of 128; divisor;
   then the weights by a distance from the centre that the shape measures: 0 the larger of the
   two offsets, 1 their sum, 2 the offset along the main diagonal (none off it), 3 the sign of
   their sum plus 1. Taps at no distance below 5 weigh 0. */
/* clang-format off */
static const signed char kvl__kernels[] = {
#if !KVL__O11
    102 - 128, 5 | 1 << 4, 13, 1, 1, 1, 0, 0,
#endif
#if !KVL__O12
    103 - 128, 9 | 2 << 4, 9, 1, 1, 1, 1, 1,
#endif
#if !KVL__O13
    104 - 128, 5 | 2 << 4, 1, 6, -2, -1, 0, 0,
#endif
#if !KVL__O14
    105 - 128, 3, 1, 8, -1, 0, 0, 0,
#endif
#if !KVL__O15
    106 - 128, 3, 1, 9, -1, 0, 0, 0,
#endif
#if !KVL__O16
    107 - 128, 5, 8, 8, 2, -1, 0, 0,
#endif
#if !KVL__O17
    108 - 128, 3, 1, -7, 1, 0, 0, 0,
#endif
#if !KVL__O18
    109 - 128, 3 | 3 << 4 | -128, 1, -1, 0, 1, 0, 0,
#endif
#if !KVL__O19
    110 - 128, 5 | 3 << 4 | -128, 1, -1, 0, 1, 0, 0,
#endif
#if !KVL__O20
    111 - 128, 3, 9, 1, 1, 0, 0, 0,
#endif
#if !KVL__O21
    112 - 128, 9, 81, 1, 1, 1, 1, 1,
#endif
};
/* clang-format on */

#endif

#if KVL__CONVOLVE
/* The layer's kernel, side, divisor and bias: the layer's own for kind 150, else the built-in
   kernel of its kind unpacked row by row. */
static void kvl__weights(kvl__layer *g, int kind) {
    signed char *w = g->weights;
    int i;
#if !KVL__O22
    if (kind == 150) {
        g->n = 3;
        g->div = g->b[9];
        g->bias = g->b[10];
        for (i = 0; i < 9; i++) w[i] = (signed char)((g->b[i] ^ 128) - 128);
    } else
#endif
    {
#if KVL__KERNELS
        const signed char *k = kvl__kernels;
        int j, ai, aj, d, half, shape;
        while (k[0] != kind - 128) k += 8;
        g->n = (unsigned char)k[1] & 15;
        shape = (unsigned char)k[1] >> 4 & 3;
        g->bias = (unsigned char)k[1] & 128;
        g->div = k[2];
        half = g->n >> 1;
        for (i = -half; i <= half; i++) {
            for (j = -half; j <= half; j++) {
                ai = i < 0 ? -i : i;
                aj = j < 0 ? -j : j;
                d = shape == 0   ? (ai > aj ? ai : aj)
                    : shape == 1 ? ai + aj
                    : shape == 2 ? (i == j ? ai : 5)
                                 : (i + j > 0) - (i + j < 0) + 1;
                *w++ = d < 5 ? k[3 + d] : 0;
            }
        }
#endif
    }
    g->op = 11;
    if (g->div) g->r = (float)(1.0 / g->div);
}
#endif

#if !KVL__O7
/* Hands a text layer to the program's rasteriser, on the canvas of the engine: H pixels wide,
   W high, its rows the layer's lines from the last to the first. */
static void kvl__text(const kvl__layer *g, unsigned char *out) {
    kvl_text t;
    const unsigned char *b = g->b;
    t.red = b[0];
    t.green = b[1];
    t.blue = b[2];
    t.x = b[3];
    t.y = b[4];
    t.font = b[5];
    t.height = b[6];
    t.string = (const char *)b + 8;
    /* The text ends at its first 0 byte. */
    for (t.length = 0; t.length + 1 < b[7] && b[8 + t.length]; t.length++) {
    }
    kvl_text_hook(&t, g->h, g->w, out);
}
#endif

/* The blend of the image byte a with the layer byte b; mode 256 takes b. */
static int kvl__blend(int mode, int a, int b) {
    switch (mode) {
        case 0:
            return kvl__clamp(a + b);
        case 1:
            return kvl__clamp(a - b);
        case 2:
            return (a + b) >> 1;
        case 3:
            return (int)((double)(a * b) * ((1.0 / 255.0) / 255.0) * 255.0);
        case 4:
            return a < b ? a : b;
        case 5:
            return a > b ? a : b;
        case 6:
            return (int)(sqrt((double)(a * a + b * b)) / sqrt(2.0));
        case 7:
            return a & b;
        case 8:
            return a | b;
        case 9:
            return a ^ b;
        case 256:
            return b;
        default:
            return 0;
    }
}

/* The number of a kind's operator (0..22), or 23 for a kind without one. */
static int kvl__op(int k) {
    return k < 9 ? k : (unsigned)(k - 100) < 13u ? k - 91 : k == 150 ? 22 : 23;
}

KVL_API int kvl_generate(const unsigned char *lib, unsigned long size, int index,
                         unsigned char *rgb, unsigned char *scratch) {
    const unsigned char *e;
    kvl__layer g;
    long j, bytes;
    int layers, k, mode, intensity;
    int r = kvl__entry(lib, size, index, &e, &g.w, &g.h);
    if (r) return r;
    layers = e[2];
    e += 3;
    bytes = 3L * g.w * g.h;
    g.src = rgb;
    for (j = 0; j < bytes; j++) rgb[j] = 0;
    while (layers--) {
        k = *e++;
        g.b = e;
        /* A filter replaces the image by its result. */
        mode = 256;
        intensity = 255;
        if (k < 100) {
            intensity = e[0];
            mode = e[1];
            g.b += 2;
        }
        e += kvl__fixed(k);
        if (k == 7 && e[-1] > 1) e += e[-1] - 1;
        g.op = kvl__op(k);
        if (g.op == 23) {
            if (k >= 100) continue; /* a filter without an effect */
        } else if (KVL__OMITTED >> g.op & 1) {
            return KVL_E_OMITTED;
        }
#if KVL__CONVOLVE
        if (g.op > 10 && g.op < 23) kvl__weights(&g, k);
#endif
        kvl__pixels(&g, scratch);
#if !KVL__O7
        if (k == 7 && kvl_text_hook) kvl__text(&g, scratch);
#endif
        for (j = 0; j < bytes; j++)
            rgb[j] = (unsigned char)kvl__blend(mode, rgb[j], scratch[j] * intensity / 255);
    }
    return 0;
}

#ifdef __cplusplus
}
#endif

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

#endif /* KVL_RUNTIME_IMPLEMENTED */
#endif /* KVL_RUNTIME_IMPLEMENTATION */
