/* kvl_runtime.h: regenerates the textures of a kvl texture library (TEX_LIB) byte for byte as
   the kvl editor makes them. One file of C99 that compiles as C++ too: no allocation, no I/O,
   nothing from outside but <math.h> and <float.h>, no state but the text hook.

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
     Two versions: 15, the base format, and 16, which adds operators and blend modes. The
     array may hold the library with its two header bytes ('L', 15 or 16) or without them:
     bytes that begin with 'L' and no size code 5..9 after it are read as a header (a library
     of 76 textures without one also begins with 'L'). An array without a header is version
     15, as the code view gives a base library by default; it always gives a library of
     version 16 with its header. In a library of version 15 the kind and blend codes that 16
     assigns keep their base meaning: a generator without an operation, a filter without an
     effect, a blend that gives 0. Every call checks the whole library and reads no byte at or
     past `size`.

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
     Every operator can be left out by defining its macro before the implementation; those
     of the base format:
         KVL_NO_SOLID_COLOR   KVL_NO_HASH_NOISE      KVL_NO_VALUE_NOISE  KVL_NO_CELL_NOISE
         KVL_NO_PLASMA        KVL_NO_RADIAL_GLOW     KVL_NO_COSINE_BANDS KVL_NO_TEXT
         KVL_NO_XOR_PATTERN   KVL_NO_GRAYSCALE       KVL_NO_POLAR        KVL_NO_BLUR_DIAMOND
         KVL_NO_MOTION_BLUR   KVL_NO_DIAGONAL_EDGES  KVL_NO_EDGE_DETECT  KVL_NO_SHARPEN
         KVL_NO_SHARPEN_WIDE  KVL_NO_REVERSE_SHARPEN KVL_NO_EMBOSS       KVL_NO_EMBOSS_WIDE
         KVL_NO_BLUR          KVL_NO_BLUR_WIDE       KVL_NO_CONVOLUTION
     and those of version 16:
         KVL_NO_BRICKS        KVL_NO_TILING_NOISE    KVL_NO_TILING_CELLS KVL_NO_GRADIENT
         KVL_NO_WARP          KVL_NO_LEVELS          KVL_NO_INVERT       KVL_NO_THRESHOLD
         KVL_NO_COLORIZE      KVL_NO_TRANSFORM       KVL_NO_NORMAL_MAP   KVL_NO_WRAPPED_KERNEL
     A texture that uses a left-out operator makes kvl_generate return KVL_E_OMITTED: never a
     wrong image. The ten base blend modes are always there. KVL_NO_EXTENSIONS leaves out all
     version 16 adds, each of its operators (the macros of the second group above), its
     blend modes and its header, which is then KVL_E_VERSION as an unknown version is: what
     remains is the base runtime, which reads version 15 alone. `kvl code --runtime-config`
     gives it for a library that needs nothing of version 16.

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
#define KVL_E_VERSION (-2) /* a library header with a version other than 15 or 16 */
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

#include <float.h>
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
#error "kvl_runtime.h needs FLT_EVAL_METHOD 0: floating point without excess precision (SSE2)"
#endif
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0 && FLT_EVAL_METHOD != -1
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
/* Built for size (-Os), gcc makes this file's code smallest without some of its global
   optimisations, which lengthen it here, and without jump tables unless the operators of
   version 16 make the switch long: about 230 bytes less with every operator, 120 with those of
   the base format. None of them touches the arithmetic. */
#if defined(__OPTIMIZE_SIZE__)
#if defined(KVL_NO_EXTENSIONS)
#pragma GCC optimize("no-jump-tables")
#endif
#pragma GCC optimize("no-ipa-pure-const", "no-gcse", "no-thread-jumps", "no-code-hoisting")
#pragma GCC optimize("no-tree-dominator-opts", "no-tree-loop-im")
#pragma GCC optimize("no-move-loop-invariants", "no-tree-tail-merge", "no-ipa-sra")
#if __GNUC__ >= 11
#pragma GCC optimize("no-ipa-modref")
#endif
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The hash needs 32-bit unsigned arithmetic. (float_t and double_t would tell excess
   precision too, but some C libraries' <math.h> lacks them: <float.h>, which every compiler
   brings, says it above.) */
typedef char kvl__checks[(0u - 1u) == 0xFFFFFFFFu ? 1 : -1];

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

/* KVL_NO_EXTENSIONS leaves out all that version 16 adds: each of its operators (by defining
   their macros here), its blend modes and its header, so that what remains is the base runtime,
   which reads version 15 alone. (It is tested with #if defined or #ifndef: a line that tests a
   macro with #ifdef KVL_NO_ names an operator, for runtime/measure-size and the build.) */
#if defined(KVL_NO_EXTENSIONS)
#ifndef KVL_NO_BRICKS
#define KVL_NO_BRICKS
#endif
#ifndef KVL_NO_TILING_NOISE
#define KVL_NO_TILING_NOISE
#endif
#ifndef KVL_NO_TILING_CELLS
#define KVL_NO_TILING_CELLS
#endif
#ifndef KVL_NO_GRADIENT
#define KVL_NO_GRADIENT
#endif
#ifndef KVL_NO_WARP
#define KVL_NO_WARP
#endif
#ifndef KVL_NO_LEVELS
#define KVL_NO_LEVELS
#endif
#ifndef KVL_NO_INVERT
#define KVL_NO_INVERT
#endif
#ifndef KVL_NO_THRESHOLD
#define KVL_NO_THRESHOLD
#endif
#ifndef KVL_NO_COLORIZE
#define KVL_NO_COLORIZE
#endif
#ifndef KVL_NO_TRANSFORM
#define KVL_NO_TRANSFORM
#endif
#ifndef KVL_NO_NORMAL_MAP
#define KVL_NO_NORMAL_MAP
#endif
#ifndef KVL_NO_WRAPPED_KERNEL
#define KVL_NO_WRAPPED_KERNEL
#endif
#endif

/* Each operator's switch: KVL__OMIT_<NAME> is 128 when the operator is left out, 0 when it is
   kept; a kept operator also turns on the shared parts it needs (KVL__HASH the integer hash,
   KVL__KERNELS the table of built-in kernels, KVL__CONVOLVE the convolution core, KVL__MIX the
   rounded mix of two values, KVL__POINT the pixel of the image so far read once, KVL__FIELD
   the wrapping noise field, KVL__H32 the hash of version 16). */
#ifdef KVL_NO_SOLID_COLOR
#define KVL__OMIT_SOLID_COLOR 128
#else
#define KVL__OMIT_SOLID_COLOR 0
#endif
#ifdef KVL_NO_HASH_NOISE
#define KVL__OMIT_HASH_NOISE 128
#else
#define KVL__OMIT_HASH_NOISE 0
#define KVL__HASH 1
#endif
#ifdef KVL_NO_VALUE_NOISE
#define KVL__OMIT_VALUE_NOISE 128
#else
#define KVL__OMIT_VALUE_NOISE 0
#define KVL__HASH 1
#endif
#ifdef KVL_NO_CELL_NOISE
#define KVL__OMIT_CELL_NOISE 128
#else
#define KVL__OMIT_CELL_NOISE 0
#define KVL__HASH 1
#endif
#ifdef KVL_NO_PLASMA
#define KVL__OMIT_PLASMA 128
#else
#define KVL__OMIT_PLASMA 0
#endif
#ifdef KVL_NO_RADIAL_GLOW
#define KVL__OMIT_RADIAL_GLOW 128
#else
#define KVL__OMIT_RADIAL_GLOW 0
#endif
#ifdef KVL_NO_COSINE_BANDS
#define KVL__OMIT_COSINE_BANDS 128
#else
#define KVL__OMIT_COSINE_BANDS 0
#endif
#ifdef KVL_NO_TEXT
#define KVL__OMIT_TEXT 128
#else
#define KVL__OMIT_TEXT 0
#endif
#ifdef KVL_NO_XOR_PATTERN
#define KVL__OMIT_XOR_PATTERN 128
#else
#define KVL__OMIT_XOR_PATTERN 0
#endif
#ifdef KVL_NO_BRICKS
#define KVL__OMIT_BRICKS 128
#else
#define KVL__OMIT_BRICKS 0
#define KVL__H32 1
#define KVL__HASH3 1
#endif
#ifdef KVL_NO_TILING_NOISE
#define KVL__OMIT_TILING_NOISE 128
#else
#define KVL__OMIT_TILING_NOISE 0
#define KVL__FIELD 1
#define KVL__H32 1
#endif
#ifdef KVL_NO_TILING_CELLS
#define KVL__OMIT_TILING_CELLS 128
#else
#define KVL__OMIT_TILING_CELLS 0
#define KVL__H32 1
#define KVL__HASH3 1
#endif
#ifdef KVL_NO_GRADIENT
#define KVL__OMIT_GRADIENT 128
#else
#define KVL__OMIT_GRADIENT 0
#define KVL__MIX 1
#endif
#ifdef KVL_NO_GRAYSCALE
#define KVL__OMIT_GRAYSCALE 128
#else
#define KVL__OMIT_GRAYSCALE 0
#endif
#ifdef KVL_NO_POLAR
#define KVL__OMIT_POLAR 128
#else
#define KVL__OMIT_POLAR 0
#endif
#ifdef KVL_NO_BLUR_DIAMOND
#define KVL__OMIT_BLUR_DIAMOND 128
#else
#define KVL__OMIT_BLUR_DIAMOND 0
#define KVL__KERNELS 1
#define KVL__CONVOLVE 1
#endif
#ifdef KVL_NO_MOTION_BLUR
#define KVL__OMIT_MOTION_BLUR 128
#else
#define KVL__OMIT_MOTION_BLUR 0
#define KVL__KERNELS 1
#define KVL__CONVOLVE 1
#endif
#ifdef KVL_NO_DIAGONAL_EDGES
#define KVL__OMIT_DIAGONAL_EDGES 128
#else
#define KVL__OMIT_DIAGONAL_EDGES 0
#define KVL__KERNELS 1
#define KVL__CONVOLVE 1
#endif
#ifdef KVL_NO_EDGE_DETECT
#define KVL__OMIT_EDGE_DETECT 128
#else
#define KVL__OMIT_EDGE_DETECT 0
#define KVL__KERNELS 1
#define KVL__CONVOLVE 1
#endif
#ifdef KVL_NO_SHARPEN
#define KVL__OMIT_SHARPEN 128
#else
#define KVL__OMIT_SHARPEN 0
#define KVL__KERNELS 1
#define KVL__CONVOLVE 1
#endif
#ifdef KVL_NO_SHARPEN_WIDE
#define KVL__OMIT_SHARPEN_WIDE 128
#else
#define KVL__OMIT_SHARPEN_WIDE 0
#define KVL__KERNELS 1
#define KVL__CONVOLVE 1
#endif
#ifdef KVL_NO_REVERSE_SHARPEN
#define KVL__OMIT_REVERSE_SHARPEN 128
#else
#define KVL__OMIT_REVERSE_SHARPEN 0
#define KVL__KERNELS 1
#define KVL__CONVOLVE 1
#endif
#ifdef KVL_NO_EMBOSS
#define KVL__OMIT_EMBOSS 128
#else
#define KVL__OMIT_EMBOSS 0
#define KVL__KERNELS 1
#define KVL__CONVOLVE 1
#endif
#ifdef KVL_NO_EMBOSS_WIDE
#define KVL__OMIT_EMBOSS_WIDE 128
#else
#define KVL__OMIT_EMBOSS_WIDE 0
#define KVL__KERNELS 1
#define KVL__CONVOLVE 1
#endif
#ifdef KVL_NO_BLUR
#define KVL__OMIT_BLUR 128
#else
#define KVL__OMIT_BLUR 0
#define KVL__KERNELS 1
#define KVL__CONVOLVE 1
#endif
#ifdef KVL_NO_BLUR_WIDE
#define KVL__OMIT_BLUR_WIDE 128
#else
#define KVL__OMIT_BLUR_WIDE 0
#define KVL__KERNELS 1
#define KVL__CONVOLVE 1
#endif
#ifdef KVL_NO_WARP
#define KVL__OMIT_WARP 128
#else
#define KVL__OMIT_WARP 0
#define KVL__FIELD 1
#define KVL__H32 1
#endif
#ifdef KVL_NO_LEVELS
#define KVL__OMIT_LEVELS 128
#else
#define KVL__OMIT_LEVELS 0
#define KVL__POINT 1
#define KVL__MIX 1
#endif
#ifdef KVL_NO_INVERT
#define KVL__OMIT_INVERT 128
#else
#define KVL__OMIT_INVERT 0
#define KVL__POINT 1
#endif
#ifdef KVL_NO_THRESHOLD
#define KVL__OMIT_THRESHOLD 128
#else
#define KVL__OMIT_THRESHOLD 0
#define KVL__POINT 1
#endif
#ifdef KVL_NO_COLORIZE
#define KVL__OMIT_COLORIZE 128
#else
#define KVL__OMIT_COLORIZE 0
#define KVL__POINT 1
#define KVL__MIX 1
#endif
#ifdef KVL_NO_TRANSFORM
#define KVL__OMIT_TRANSFORM 128
#else
#define KVL__OMIT_TRANSFORM 0
#endif
#ifdef KVL_NO_NORMAL_MAP
#define KVL__OMIT_NORMAL_MAP 128
#else
#define KVL__OMIT_NORMAL_MAP 0
#endif
#ifdef KVL_NO_WRAPPED_KERNEL
#define KVL__OMIT_WRAPPED_KERNEL 128
#else
#define KVL__OMIT_WRAPPED_KERNEL 0
#define KVL__KERNELS 1
#define KVL__CONVOLVE 1
#endif
#ifdef KVL_NO_CONVOLUTION
#define KVL__OMIT_CONVOLUTION 128
#else
#define KVL__OMIT_CONVOLUTION 0
#define KVL__CONVOLVE 1
#endif
#ifndef KVL__HASH
#define KVL__HASH 0
#endif
#ifndef KVL__HASH3
#define KVL__HASH3 0
#endif
#ifndef KVL__KERNELS
#define KVL__KERNELS 0
#endif
#ifndef KVL__H32
#define KVL__H32 0
#endif
#ifndef KVL__FIELD
#define KVL__FIELD 0
#endif
#ifndef KVL__CONVOLVE
#define KVL__CONVOLVE 0
#endif
#ifndef KVL__MIX
#define KVL__MIX 0
#endif
#ifndef KVL__POINT
#define KVL__POINT 0
#endif

/* The operators in the order of the list of kinds, numbered from 0: each with its kind code and
   the length of its record after the kind byte (a generator's intensity, blend mode and
   parameter block; a text's characters aside: at most 31 bytes), plus KVL__KERNEL for those
   that convolve. */
#define KVL__KERNEL 64
/* clang-format off */
#define KVL__OPERATORS(X) \
    X(SOLID_COLOR, 0, 5) \
    X(HASH_NOISE, 1, 5) \
    X(VALUE_NOISE, 2, 8) \
    X(CELL_NOISE, 3, 9) \
    X(PLASMA, 4, 23) \
    X(RADIAL_GLOW, 5, 9) \
    X(COSINE_BANDS, 6, 12) \
    X(TEXT, 7, 10) \
    X(XOR_PATTERN, 8, 5) \
    X(BRICKS, 9, 14) \
    X(TILING_NOISE, 10, 8) \
    X(TILING_CELLS, 11, 7) \
    X(GRADIENT, 12, 12) \
    X(GRAYSCALE, 100, 0) \
    X(POLAR, 101, 0) \
    X(BLUR_DIAMOND, 102, KVL__KERNEL) \
    X(MOTION_BLUR, 103, KVL__KERNEL) \
    X(DIAGONAL_EDGES, 104, KVL__KERNEL) \
    X(EDGE_DETECT, 105, KVL__KERNEL) \
    X(SHARPEN, 106, KVL__KERNEL) \
    X(SHARPEN_WIDE, 107, KVL__KERNEL) \
    X(REVERSE_SHARPEN, 108, KVL__KERNEL) \
    X(EMBOSS, 109, KVL__KERNEL) \
    X(EMBOSS_WIDE, 110, KVL__KERNEL) \
    X(BLUR, 111, KVL__KERNEL) \
    X(BLUR_WIDE, 112, KVL__KERNEL) \
    X(WARP, 113, 4) \
    X(LEVELS, 114, 5) \
    X(INVERT, 115, 0) \
    X(THRESHOLD, 116, 2) \
    X(COLORIZE, 117, 11) \
    X(TRANSFORM, 118, 8) \
    X(NORMAL_MAP, 119, 1) \
    X(WRAPPED_KERNEL, 120, 12 | KVL__KERNEL) \
    X(CONVOLUTION, 150, 11 | KVL__KERNEL)
/* clang-format on */

/* The operator numbers: KVL__SOLID_COLOR is 0, and so on; then the generators without an
   operation (9..99) and the filters without an effect share one number each. */
#define KVL__NUMBER(name, code, length) KVL__##name,
enum { KVL__OPERATORS(KVL__NUMBER) KVL__UNNAMED_GENERATOR, KVL__UNNAMED_FILTER };

/* The kind codes that version 16 gives a meaning: all but the base format's 0..8, 100..112 and
   150. In a version-15 library they keep their base meaning: no operation, no effect. */
#define KVL__NEW_CODE(code) (((code) > 8 && (code) < 100) || ((code) > 112 && (code) != 150))

/* The version-16 operators' rows carry KVL__EXTENDED, which hides them in a version-15 library
   (the array of a library without its header is one). Without the extensions their rows name
   kind 0 instead, whose own row comes first: no lookup ever reaches them. */
#ifndef KVL_NO_EXTENSIONS
#define KVL__EXTENDED 32
#define KVL__CODE(code) (code)
#define KVL__VERSION_16(p) ((p)[0] == 76 && (p)[1] == 16)
#else
#define KVL__EXTENDED 0
#define KVL__CODE(code) (KVL__NEW_CODE(code) ? 0 : (code))
#define KVL__VERSION_16(p) ((void)(p), 0)
#endif

/* Every record fits in the row's five bits of length. */
#define KVL__FITS(name, code, length) \
    typedef char kvl__fits_##name[((length) & ~KVL__KERNEL) < 32 ? 1 : -1];
KVL__OPERATORS(KVL__FITS)

/* By operator number: the kind code, and the record's length plus KVL__KERNEL, KVL__EXTENDED for
   an operator of version 16 and 128 for an operator left out. */
#define KVL__ROW(name, code, length) \
    {KVL__CODE(code), (length) | KVL__OMIT_##name | (KVL__NEW_CODE(code) ? KVL__EXTENDED : 0)},
static const unsigned char kvl__operators[][2] = {KVL__OPERATORS(KVL__ROW){0, 2}, {0, 0}};

/* The operator of kind k in the library p. */
static int kvl__op(const unsigned char *p, int k) {
    int op = 0;
    while (op < KVL__UNNAMED_GENERATOR && kvl__operators[op][0] != k) op++;
    if (!KVL__VERSION_16(p) && kvl__operators[op][1] & KVL__EXTENDED) op = KVL__UNNAMED_GENERATOR;
    return op == KVL__UNNAMED_GENERATOR && k >= 100 ? KVL__UNNAMED_FILTER : op;
}

/* The offset after the layer record that starts at `at`. A text's characters follow its fixed
   fields; their count is the last of them. */
static unsigned long kvl__next(const unsigned char *p, unsigned long at, unsigned long size) {
    int op = kvl__op(p, p[at]);
    at += 1 + (kvl__operators[op][1] & 31);
    if (op == KVL__TEXT && at <= size && p[at - 1] > 1) at += p[at - 1] - 1u;
    return at;
}

/* Checks every entry of the library and finds texture `index`; the count or a status. */
static int kvl__find(const unsigned char *p, unsigned long size, int index,
                     const unsigned char **entry) {
    unsigned long at = 0;
    int count, t, layers;
    *entry = p;
    if (size == 0) return KVL_E_INVALID;
    /* A header starts with 'L'; a library without one with its count, followed by a size
       code 5..9 (a count of 76 also begins with 'L'). */
    if (p[0] == 76 && (size < 2 || p[1] - 5u > 4u)) {
        if (size > 1 && p[1] != 15 && !KVL__VERSION_16(p)) return KVL_E_VERSION;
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
            at = kvl__next(p, at, size);
        }
        if (at > size) return KVL_E_INVALID;
    }
    return count;
}

KVL_API int kvl_count(const unsigned char *lib, unsigned long size) {
    const unsigned char *entry;
    return kvl__find(lib, size, -1, &entry);
}

/* The size codes 5..9 stand for 32..512; every other code for 256. */
KVL__APART static int kvl__side(int n) { return n - 5u < 5u ? 1 << n : 256; }

/* Finds texture `index` and its sides; 0 or a status. */
KVL__APART static int kvl__entry(const unsigned char *lib, unsigned long size, int index,
                                 const unsigned char **entry, int *width, int *height) {
    int n = kvl__find(lib, size, index, entry);
    if (n < 0) return n;
    if ((unsigned)index >= (unsigned)n) return KVL_E_INDEX;
    *width = kvl__side((*entry)[0]);
    *height = kvl__side((*entry)[1]);
    return 0;
}

KVL_API int kvl_size(const unsigned char *lib, unsigned long size, int index, int *width,
                     int *height) {
    const unsigned char *entry;
    return kvl__entry(lib, size, index, &entry, width, height);
}

/* The length of the vector (x, y): a pixel's offset from the centre, or two bytes for the
   quadratic mean. */
KVL__APART static double kvl__radius(int x, int y) { return sqrt((double)(x * x + y * y)); }

KVL__APART static int kvl__clamp(int x) { return x < 0 ? 0 : x > 255 ? 255 : x; }

#if KVL__MIX
/* a and b mixed, b weighing `part` of `whole` (whole > 0), rounded half up. */
KVL__APART static int kvl__mix(int a, int b, int part, int whole) {
    return (a * (whole - part) + b * part + whole / 2) / whole;
}
#endif

#if KVL__HASH
/* An integer hash to a multiple of 2^-31 in [0, 1). */
static double kvl__hash(unsigned n) {
    unsigned m = n ^ n << 13;
    return (double)((m * m * 15731u - 770381838u) & 0x7FFFFFFFu) * 4.656612873077393e-10;
}
#endif

#if !KVL__OMIT_VALUE_NOISE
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
    /* The engine scales the pixel's coordinates, as single-precision reals, by q = 1 / p and
       splits them into cell and fraction; every one of these values is exact, so the integer
       quotient and the remainder times q are the same numbers. */
    double sum = 0, q, top;
    int p = 256, cells, xi, yi;
    float fx, fy;
    unsigned i;
    if (octaves > 5) octaves = 5;
    while (octaves-- > 0) {
        p >>= 1;
        q = 1.0 / p;
        cells = size / p; /* size * q truncated: both are powers of two */
        xi = u / p;
        fx = (float)((u & (p - 1)) * q);
        yi = v / p;
        fy = (float)((v & (p - 1)) * q);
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
    int div; /* the divisor of a convolution, 0 for every other layer */
#if KVL__CONVOLVE
    int n, bias;
    double r;
    signed char weights[81];
#endif
} kvl__layer;

#if KVL__H32
/* The 32-bit hash of the version-16 operators. */
KVL__APART static unsigned kvl__h(unsigned x) {
    x = (x ^ x >> 16) * 0x7FEB352Du;
    x = (x ^ x >> 15) * 0x846CA68Bu;
    return x ^ x >> 16;
}
#endif
#if KVL__HASH3
/* The lattice hash of a seed and a point (i, j), modulo 2^32 throughout. */
KVL__APART static unsigned kvl__hash3(unsigned s, unsigned i, unsigned j) {
    return kvl__h(i + kvl__h(j + kvl__h(s + 0x9E3779B9u)));
}
#endif

#if KVL__FIELD
/* (a (65536 - t) + b t) / 65536, rounded down. */
KVL__APART static unsigned kvl__lerp(unsigned a, unsigned b, unsigned t) {
    return (a * (65536 - t) + b * t) >> 16;
}

/* The wrapping noise field's sum at pixel (u, v) of the layer's image: seed word s, cells n = c[0]
   and octaves o = c[1] (brought into 1..16 and 1..6), roughness r. The octaves are taken from
   the last: each weight a_k 65536 / total, the first one what the others leave. */
KVL__APART static unsigned kvl__field(const kvl__layer *g, int u, int v, unsigned s,
                                      const unsigned char *c, unsigned r) {
    unsigned a[6], total = 4096, rest = 65536, sum = 0, i[2], t[2], f, q, k, m, e, l[4];
    int n = c[0] + !c[0], o = c[1] + !c[1];
    if (n > 16) n = 16;
    if (o > 6) o = 6;
    a[0] = 4096;
    for (k = 1; k < (unsigned)o; k++) total += a[k] = a[k - 1] * r >> 8;
    for (k = (unsigned)o; k--;) {
        q = k ? a[k] * 65536 / total : rest;
        rest -= q;
        m = (unsigned)n << k;
        /* Cell and smooth weight 3f^2 - 2f^3 along u (e 0) and v (e 1). */
        for (e = 0; e < 2; e++) {
            unsigned p = (e ? (unsigned)v : (unsigned)u) * m, side = (unsigned)(e ? g->h : g->w);
            i[e] = p / side;
            f = p % side * 65536 / side;
            p = f * f >> 16;
            t[e] = 3 * p - 2 * (p * f >> 16);
        }
        /* The lattice corners (i, j), (i + 1, j), (i, j + 1), (i + 1, j + 1), wrapping at m. */
        f = kvl__h(s + 256 * k + 0x9E3779B9u);
        for (e = 0; e < 4; e++)
            l[e] = kvl__h((i[0] + (e & 1)) % m + kvl__h((i[1] + (e >> 1)) % m + f)) >> 20;
        sum += q * kvl__lerp(kvl__lerp(l[0], l[1], t[0]), kvl__lerp(l[2], l[3], t[0]), t[1]);
    }
    return sum;
}
#endif

#if !KVL__OMIT_CELL_NOISE
/* 510 F1 / (F2 + F3) from the three smallest distances F1 <= F2 <= F3 to the points of the
   3 x 3 cells of side d around the pixel (u, v). */
/* The offset from the point of the cell at `corner` (its offset in the cell hashed from h) to the
   pixel at `pos`, along one axis of cells of side d. */
static double kvl__offset(double pos, int corner, unsigned h, double d) {
    return pos - (kvl__hash(h) * d + (double)corner * d);
}

static int kvl__cell(const kvl__layer *g, int u, int v, int d, unsigned seed) {
    double side = d, f[3], dist, du, dv;
    int n, m, cu, cv, nu, nv, au, av, step;
    unsigned h;
    if (d < 1) return 0;
    f[0] = f[1] = f[2] = 2.0 * side;
    step = g->w / d + 1;
    /* The pixel's cell: the engine truncates u / side in doubles, which is the integer quotient
       (its rounding error is far below the 1/255 that separates it from the next integer). */
    cu = u / d;
    cv = v / d;
    /* The cells line by line: n / 3 steps along y, n % 3 along x. */
    for (n = 0; n < 9; n++) {
        nu = cu + n % 3 - 1;
        nv = cv + n / 3 - 1;
        h = seed + (unsigned)(nv * step + nu);
        du = kvl__offset(u, nu, h, side);
        dv = kvl__offset(v, nv, h + 10u, side);
        /* The truncating measures cut each axis toward zero first. */
        au = (int)du;
        av = (int)dv;
        if (au < 0) au = -au;
        if (av < 0) av = -av;
        dist = g->b[0] == 2   ? (au > av ? au : av)
               : g->b[0] == 1 ? au + av
                              : sqrt(du * du + dv * dv);
        /* Kept sorted: a strictly smaller distance moves in, the larger ones move down. */
        for (m = 2; m >= 0 && dist < f[m]; m--) {
            if (m < 2) f[m + 1] = f[m];
            f[m] = dist;
        }
    }
    dist = f[2] + f[1];
    return dist == 0 ? 0 : (int)((f[0] * 510.0) / dist);
}
#endif

#if !KVL__OMIT_PLASMA || !KVL__OMIT_TRANSFORM
static int kvl__word(const unsigned char *b) { return b[0] | b[1] << 8; }
#endif

#if !KVL__OMIT_PLASMA

/* Entry i of the sine (cosine 0) or the cosine (1) table. */
static int kvl__table(const kvl__layer *g, int i, int cosine) {
    const unsigned char *b = g->b;
    /* Periods 0 make the period infinite (IEEE division) and every angle 0. */
    double theta = ((double)i * 6.283185307179586) / ((double)g->w / b[14]);
    double a = kvl__word(b + 4 + 4 * cosine) + kvl__word(b + 6 + 4 * cosine);
    /* Plus 50 for the sine, 25 for the cosine. */
    return (int)((cosine ? cos(theta) : sin(theta)) * a + (50 >> cosine)) & 255;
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

#if !KVL__OMIT_COSINE_BANDS
/* cos(c / H * single(2 pi) * frequency) for a bands wave along v or across the lines u. */
KVL__APART static double kvl__wave(const kvl__layer *g, int c, int frequency) {
    return cos((double)c / g->h * 6.2831854820251465 * frequency);
}
#endif

#if !KVL__OMIT_TILING_CELLS
/* Tiling cells: pixel (u, v) as 0xBBGGRR, from the two nearest points of the 5 x 5 cells
   around its own, on a lattice of n x m cells that wraps. Positions are in 1/4096 of a cell;
   no value reaches 2^31. */
KVL__APART static int kvl__tiles(const kvl__layer *g, int u, int v) {
    const unsigned char *b = g->b;
    int n = b[0] > 64 ? 64 : b[0] + !b[0], m = (n * g->h + g->w / 2) / g->w, x, y, I, J, dx, dy, d,
        f1 = 0x7FFFFFFF, f2 = f1, i;
    unsigned h, hn = 0;
    if (m < 1) m = 1;
    x = u * n * 4096 / g->w;
    y = v * m * 4096 / g->h;
    for (i = 0; i < 25; i++) {
        I = (x >> 12) + i % 5 - 2;
        J = (y >> 12) + i / 5 - 2;
        h = kvl__hash3(b[4], (unsigned)((I + n) % n), (unsigned)((J + m) % m));
        dx = x - (I * 4096 + (int)(h & 4095));
        dy = y - (J * 4096 + (int)(h >> 12 & 4095));
        if (dx < 0) dx = -dx;
        if (dy < 0) dy = -dy;
        d = b[1] == 1 ? dx + dy : b[1] == 2 ? (dx > dy ? dx : dy) : dx * dx + dy * dy;
        /* A strictly smaller value moves in: the nearest cell is the first found. */
        if (d < f1) {
            f2 = f1;
            f1 = d;
            hn = h;
        } else if (d < f2) {
            f2 = d;
        }
    }
    if (b[1] != 1 && b[1] != 2) {
        f1 = (int)sqrt(f1);
        f2 = (int)sqrt(f2);
    }
    h = kvl__h(hn);
    if (b[2] == 2) return (int)(h & 0xFFFFFF);
    d = b[2] == 3 ? (int)(h & 255) : (b[2] == 1 ? f2 - f1 : f1) * b[3] >> 8;
    return (d > 255 ? 255 : d) * 0x10101;
}
#endif

#if !KVL__OMIT_COLORIZE || !KVL__OMIT_NORMAL_MAP
/* A pixel's brightness, 256 times its level. */
KVL__APART static int kvl__luma(const unsigned char *p) {
    return 77 * p[0] + 150 * p[1] + 29 * p[2];
}
#endif

/* Writes the layer's 3*W*H bytes: channel c of pixel (u, v) at 3*(u*H + v) + c. */
KVL__APART static void kvl__pixels(const kvl__layer *g, unsigned char *out) {
    const unsigned char *b = g->b, *from = b, *p = b;
    int u, v, c, x, k = 0; /* k: set at each pixel's red, read for its three channels */
    double s = 0, t = 0;
#if !KVL__OMIT_WARP
    unsigned wp[2] = {0, 0}; /* set at each pixel's red, read for its three channels */
#endif
    (void)b; /* not every operator uses these */
    (void)from;
    (void)p;
    (void)s;
    (void)t;
    (void)k;
    for (u = 0; u < g->w; u++) {
        for (v = 0; v < g->h; v++) {
#if KVL__POINT
            p = g->src + 3 * (u * g->h + v); /* the pixel of the image so far */
#endif
            for (c = 0; c < 3; c++) {
                switch (g->op) {
#if !KVL__OMIT_SOLID_COLOR
                    case KVL__SOLID_COLOR:
                        x = b[c];
                        break;
#endif
#if !KVL__OMIT_HASH_NOISE
                    case KVL__HASH_NOISE:
                        x = (int)(kvl__hash((unsigned)(u + v * b[c])) * 255.0);
                        break;
#endif
#if !KVL__OMIT_VALUE_NOISE
                    case KVL__VALUE_NOISE:
                        x = (int)kvl__noise(u, v, g->w, b[c], b[3 + c]);
                        break;
#endif
#if !KVL__OMIT_CELL_NOISE
                    case KVL__CELL_NOISE:
                        x = kvl__cell(g, u, v, b[1 + c], b[4 + c]);
                        break;
#endif
#if !KVL__OMIT_PLASMA
                    case KVL__PLASMA:
                        if (!c) {
                            int q, f = kvl__word(b + 12);
                            for (q = 0; q < 4; q++) f += kvl__walk(g, q, u, u * g->h + v);
                            f = 2 * f & 511;
                            if (f >= 255) f = 511 - f;
                            s = f;
                        }
                        x = (int)(s * ((b[18 + c] - b[15 + c]) * 0.0039215688593685627)) +
                            b[15 + c];
                        break;
#endif
#if !KVL__OMIT_RADIAL_GLOW
                    case KVL__RADIAL_GLOW:
                        if (!c) {
                            int hw = g->w >> 1;
                            s = kvl__radius(u - hw, v - (g->h >> 1)) / hw * b[5] / g->w;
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
#if !KVL__OMIT_COSINE_BANDS
                    case KVL__COSINE_BANDS:
                        if (!c) {
                            s = 0.5 - 0.5 * kvl__wave(g, b[7] ? v : u, b[8]);
                            t = (float)((kvl__wave(g, b[6] ? v : u, b[9]) + 1.0) * 0.5);
                        }
                        x = (int)(b[c] * s) + (int)(b[3 + c] * t);
                        x = kvl__clamp(x);
                        break;
#endif
#if !KVL__OMIT_XOR_PATTERN
                    case KVL__XOR_PATTERN:
                        x = b[c] ^ ((u ^ v) & 255);
                        break;
#endif
#if !KVL__OMIT_TILING_NOISE
                    case KVL__TILING_NOISE:
                        x = kvl__clamp(
                            (int)((kvl__field(g, u, v, b[3 + c], b, b[2]) >> 12) * 383 >> 16) - 63);
                        break;
#endif
#if !KVL__OMIT_WARP
                    case KVL__WARP: {
                        unsigned e;
                        if (!c) {
                            /* The source point in 1/256 pixel along u (e 0) and v (e 1), moved
                               by the fields of seed words seed + 65536 and seed + 131072; plus
                               65536 sides, so that it is positive and the shift a floor. */
                            for (e = 0; e < 2; e++) {
                                int d =
                                    (int)(kvl__field(g, u, v, b[3] + 65536 * (e + 1), b + 1, 128) >>
                                          12) -
                                    32760;
                                wp[e] = (unsigned)(256 * (e ? v : u) + d * b[0] / 128 +
                                                   65536 * (e ? g->h : g->w));
                            }
                        }
                        {
                            /* Lines u0 and u0 + 1, positions v0 and v0 + 1, wrapping; mixed
                               along v, then along u (the same integer as the four products). */
                            unsigned fu = wp[0] & 255, fv = wp[1] & 255, l = wp[0] >> 8,
                                     p = wp[1] >> 8, p0 = 3 * (p & (g->h - 1)) + c,
                                     p1 = 3 * ((p + 1) & (g->h - 1)) + c;
                            const unsigned char *r0 = g->src + 3 * (l & (g->w - 1)) * g->h,
                                                *r1 = g->src + 3 * ((l + 1) & (g->w - 1)) * g->h;
                            x = (int)(((r0[p0] * (256 - fv) + r0[p1] * fv) * (256 - fu) +
                                       (r1[p0] * (256 - fv) + r1[p1] * fv) * fu + 32768) >>
                                      16);
                        }
                    } break;
#endif
#if !KVL__OMIT_TILING_CELLS
                    case KVL__TILING_CELLS:
                        if (!c) k = kvl__tiles(g, u, v);
                        x = k >> 8 * c & 255;
                        break;
#endif
#if !KVL__OMIT_BRICKS
                    case KVL__BRICKS:
                        /* The row, the brick along it (odd rows shifted) and the joints below
                           and left of each brick: the mortar, else the brick's colour moved by
                           its hashed amount. */
                        if (!c) {
                            int n = b[0] + !b[0], m = b[1] + !b[1], r = u * m / g->w,
                                L = 256 * g->h, P = 256 * n * v + (r & 1) * b[3] * g->h;
                            from = b + 7;
                            k = 0;
                            if (u * m % g->w >= b[2] * m && P % L >= 256 * b[2] * n) {
                                from = b + 4;
                                k = (int)((kvl__hash3(b[11], P / L % n, r) >> 24) * b[10] >> 7) -
                                    b[10];
                            }
                        }
                        x = kvl__clamp(from[c] + k);
                        break;
#endif
#if !KVL__OMIT_GRADIENT
                    case KVL__GRADIENT:
                        /* The position within a repeat in 512ths, then the level on the ramp
                           between the two colours. */
                        if (!c) {
                            /* The doubled coordinates, from the middle for rings. */
                            int z, a = 2 * v, e = 2 * u;
                            if (b[0] == 2) {
                                a = a + 1 - g->h;
                                e = e + 1 - g->w;
                                a = a < 0 ? -a : a;
                                e = e < 0 ? -e : e;
                            }
                            a = 512 * b[2] * a / g->h;
                            e = 512 * b[3] * e / g->w;
                            /* Plus 2^18, which keeps the sum positive and its bits below 1024
                               the same. */
                            z = (b[0] == 2 ? (int)sqrt((double)a * a + (double)e * e)
                                           : (a + (b[0] == 1 ? -e : e) + 262144) >> 1) &
                                511;
                            k = b[1] == 1 ? z ^ (z >> 8) * 511 : z >> 1; /* 511 - z from 256 on */
                        }
                        x = kvl__mix(b[4 + c], b[7 + c], k, 255);
                        break;
#endif
#if !KVL__OMIT_GRAYSCALE
                    case KVL__GRAYSCALE:
#if !KVL__POINT
                        p = g->src + 3 * (u * g->h + v);
#endif
                        x = (p[0] + p[1] + p[2]) / 3;
                        break;
#endif
#if !KVL__OMIT_TRANSFORM
                    case KVL__TRANSFORM:
                        /* Picture pixel (x, y), y from the top, of the bytes of pixel (u, v);
                           the shift taken back, the repeat, the mirror and the turn. */
                        if (!c) {
                            /* The sides are powers of two: a remainder is a mask, W - 1 - x
                               is x ^ (W - 1). */
                            int W = g->w - 1, H = g->h - 1, k = u * g->h + v, n = b[4], m = b[5],
                                q = b[6] & 3;
                            int px = (k - kvl__word(b)) & W;
                            int py = ~(k / g->w + kvl__word(b + 2)) & H;
                            px = px * (n > 16 ? 16 : n + !n) & W;
                            py = py * (m > 16 ? 16 : m + !m) & H;
                            if (b[7] & 1) px ^= W;
                            if (b[7] & 2) py ^= H;
                            if (q & 1) {
                                k = py * g->w / g->h;
                                py = px * g->h / g->w;
                                px = k;
                            }
                            if (q == 1 || q == 2) py ^= H;
                            if (q > 1) px ^= W;
                            from = g->src + 3 * ((py ^ H) * g->w + px);
                        }
                        x = from[c];
                        break;
#endif
#if !KVL__OMIT_NORMAL_MAP
                    case KVL__NORMAL_MAP:
                        /* Brightness as height, Sobel differences of the picture's wrapped
                           neighbours along x (right) and up (the next stored row). */
                        if (!c) {
                            int W = g->w, k = u * g->h + v, n, i, j, h, dx = 0, dy = 0;
                            for (n = 0; n < 9; n++) {
                                const unsigned char *p;
                                i = n / 3 - 1;
                                j = n % 3 - 1;
                                p = g->src +
                                    3 * (((k + i * W) & (W * g->h - W)) + ((k + j) & (W - 1)));
                                h = kvl__luma(p);
                                dx += j * (2 - i * i) * h;
                                dy += i * (2 - j * j) * h;
                            }
                            s = -b[0] * dx;
                            t = -b[0] * dy;
                        }
                        /* Exact integers below 2^53 up to the square root. */
                        x = (int)(127.0 * ((c == 0   ? s
                                            : c == 1 ? t
                                                     : 65536.0) *
                                           (1.0 / sqrt(s * s + t * t + 4294967296.0))) +
                                  128.5);
                        break;
#endif
#if !KVL__OMIT_POLAR
                    case KVL__POLAR:
                        if (!c) {
                            int cu = g->w >> 1, du = u - cu, dv = v - (g->h >> 1), a, r;
                            a = (int)(atan2((double)dv, (double)du) * cu * 0.31830987732601135 +
                                      cu);
                            r = (int)kvl__radius(du, dv);
                            /* |angle * 0.3183...| < 1 keeps the line within 0 .. W-1; only the
                               distance can pass the last position. */
                            if (r >= g->h) r = g->h - 1;
                            from = g->src + 3 * (a * g->h + r);
                        }
                        x = from[c];
                        break;
#endif
#if !KVL__OMIT_LEVELS
                    case KVL__LEVELS: {
                        int a = b[2] + !b[2], d = b[1] - b[0], t = p[c] - b[0];
                        /* An input white at or below the input black: a step at the black. */
                        if (d < 1) d = 1, t = t > 0;
                        t = t < 0 ? 0 : t > d ? d : t;
                        x = kvl__mix(b[3], b[4], a * t, a * t + (256 - a) * (d - t));
                    } break;
#endif
#if !KVL__OMIT_INVERT
                    case KVL__INVERT:
                        x = ~p[c]; /* its low byte is 255 - p[c] */
                        break;
#endif
#if !KVL__OMIT_THRESHOLD
                    case KVL__THRESHOLD: {
                        int s = b[1], n = p[c] - b[0];
                        /* Softness 0 is a step at the level; a ramp's quotients below 0
                           clamp to 0 whichever way they round. */
                        x = s ? kvl__clamp((255 * (2 * n + s) + s) / (2 * s)) : n < 0 ? 0 : 255;
                    } break;
#endif
#if !KVL__OMIT_COLORIZE
                    case KVL__COLORIZE: {
                        /* The two ends of the part of the ramp that holds the brightness. */
                        const unsigned char *lo = b, *hi = b + 6;
                        int y = kvl__luma(p) >> 8, m = b[10], whole = 255;
                        m = m < 1 ? 1 : m > 254 ? 254 : m;
                        if (b[9] == 1) {
                            if (y < m) {
                                hi = b + 3;
                                whole = m;
                            } else {
                                lo = b + 3;
                                y -= m;
                                whole -= m;
                            }
                        }
                        x = kvl__mix(lo[c], hi[c], y, whole);
                    } break;
#endif
                    default: {
                        /* The convolutions; every other layer has a divisor of 0, which
                           gives 0 as it does for a convolution. */
#if KVL__CONVOLVE
                        const signed char *w = g->weights;
                        int i, j, sum = 0, half = g->n >> 1;
#endif
                        x = 0;
#if KVL__CONVOLVE
                        if (!g->div) break;
                        /* The sides are odd: the taps run from half before to half after. */
                        for (i = u - half; i <= u + half; i++) {
                            const unsigned char *row = g->src + 3 * (i & (g->w - 1)) * g->h + c;
                            for (j = v - half; j <= v + half; j++)
                                sum += *w++ * row[3 * (j & (g->h - 1))];
                        }
                        x = kvl__clamp((int)(sum * g->r + g->bias));
#endif
                    }
                }
                *out++ = (unsigned char)x;
            }
        }
    }
}

#if KVL__KERNELS
/* The built-in kernels, each symmetric about its main diagonal: its operator number; its side,
   plus 128 for a bias of 128; its divisor; three weights (two's complement bytes); then two
   bits for each tap of the lower triangle, row by row (row r holds r + 1 taps), four to a byte
   from the lowest bits: 0 for a weight of 0, 1..3 for one of the three. */
/* clang-format off */
static const unsigned char kvl__kernels[] = {
#if !KVL__OMIT_BLUR_DIAMOND || !KVL__OMIT_WRAPPED_KERNEL
    KVL__BLUR_DIAMOND, 5, 13, 1, 0, 0, 0x50, 0x45, 0x05, 0x01,
#endif
#if !KVL__OMIT_MOTION_BLUR || !KVL__OMIT_WRAPPED_KERNEL
    KVL__MOTION_BLUR, 9, 9, 1, 0, 0,
    0x11, 0x04, 0x04, 0x10, 0x00, 0x01, 0x40, 0x00, 0x40, 0x00, 0x00, 0x01,
#endif
#if !KVL__OMIT_DIAGONAL_EDGES || !KVL__OMIT_WRAPPED_KERNEL
    KVL__DIAGONAL_EDGES, 5, 1, 255, 254, 6, 0x21, 0x0C, 0x08, 0x10,
#endif
#if !KVL__OMIT_EDGE_DETECT || !KVL__OMIT_WRAPPED_KERNEL
    KVL__EDGE_DETECT, 3, 1, 255, 8, 0, 0x65, 0x05,
#endif
#if !KVL__OMIT_SHARPEN || !KVL__OMIT_WRAPPED_KERNEL
    KVL__SHARPEN, 3, 1, 255, 9, 0, 0x65, 0x05,
#endif
#if !KVL__OMIT_SHARPEN_WIDE || !KVL__OMIT_WRAPPED_KERNEL
    KVL__SHARPEN_WIDE, 5, 8, 255, 2, 8, 0x65, 0x9E, 0x5A, 0x15,
#endif
#if !KVL__OMIT_REVERSE_SHARPEN || !KVL__OMIT_WRAPPED_KERNEL
    KVL__REVERSE_SHARPEN, 3, 1, 1, 249, 0, 0x65, 0x05,
#endif
#if !KVL__OMIT_EMBOSS || !KVL__OMIT_WRAPPED_KERNEL
    KVL__EMBOSS, 3 | 128, 1, 255, 1, 0, 0x05, 0x0A,
#endif
#if !KVL__OMIT_EMBOSS_WIDE || !KVL__OMIT_WRAPPED_KERNEL
    KVL__EMBOSS_WIDE, 5 | 128, 1, 255, 1, 0, 0x55, 0x11, 0x8A, 0x2A,
#endif
#if !KVL__OMIT_BLUR || !KVL__OMIT_WRAPPED_KERNEL
    KVL__BLUR, 3, 9, 1, 0, 0, 0x55, 0x05,
#endif
#if !KVL__OMIT_BLUR_WIDE || !KVL__OMIT_WRAPPED_KERNEL
    KVL__BLUR_WIDE, 9, 81, 1, 0, 0,
    0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01,
#endif
};
/* clang-format on */
#endif

#if KVL__CONVOLVE
/* A two's complement byte's value. */
static int kvl__signed(int byte) { return (byte ^ 128) - 128; }

/* The layer's kernel (n x n weights, row by row), side, divisor and bias: the layer's own for
   the user kernel, else the built-in kernel of its operator, unpacked. */
static void kvl__weights(kvl__layer *g) {
    signed char *w = g->weights;
    int i;
#if !KVL__OMIT_WRAPPED_KERNEL
    /* Its first byte picks a built-in kernel (1..11) or its own (any other value), whose
       weights, divisor and bias follow as Convolution's block: it is then that operator. */
    if (g->op == KVL__WRAPPED_KERNEL) {
        i = *g->b++ - 1;
        g->op = (unsigned)i < 11u ? KVL__BLUR_DIAMOND + i : KVL__CONVOLUTION;
    }
#endif
#if !KVL__OMIT_CONVOLUTION || !KVL__OMIT_WRAPPED_KERNEL
    if (g->op == KVL__CONVOLUTION) {
        g->n = 3;
        g->div = g->b[9];
        g->bias = g->b[10];
        for (i = 0; i < 9; i++) w[i] = (signed char)kvl__signed(g->b[i]);
    } else
#endif
    {
#if KVL__KERNELS
        const unsigned char *k = kvl__kernels;
        unsigned n, r, c, t;
        /* A row's triangle holds n (n + 1) / 2 taps. */
        for (;;) {
            n = k[1] & 15;
            if (k[0] == g->op) break;
            k += 6 + (n * (n + 1) / 2 + 3) / 4;
        }
        g->n = (int)n;
        g->bias = k[1] & 128;
        g->div = k[2];
        /* Tap t of the triangle is (r, c) and, mirrored, (c, r). */
        t = 0;
        for (r = 0; r < n; r++) {
            for (c = 0; c <= r; c++, t++) {
                i = k[6 + t / 4] >> t % 4 * 2 & 3;
                w[r * n + c] = w[c * n + r] = (signed char)(i ? kvl__signed(k[2 + i]) : 0);
            }
        }
#endif
    }
    /* A divisor of 0 makes the reciprocal infinite (IEEE division); it is never used. */
    g->r = (float)(1.0 / g->div);
}
#endif

#if !KVL__OMIT_TEXT
/* Hands a text layer to the program's rasteriser, on the canvas of the engine: H pixels wide,
   W high, its rows the layer's lines from the last to the first. */
static void kvl__text(const kvl__layer *g, unsigned char *out) {
    kvl_text t;
    const unsigned char *b = g->b;
    int i;
    /* The seven bytes from red to height are the block's first seven, in its order. */
    for (i = 0; i < 7; i++) ((unsigned char *)&t)[i] = b[i];
    t.string = (const char *)b + 8;
    /* The text ends at its first 0 byte. */
    t.length = 0;
    while (t.length + 1 < b[7] && t.string[t.length]) t.length++;
    kvl_text_hook(&t, g->h, g->w, out);
}
#endif

#if !KVL__OMIT_WRAPPED_KERNEL
/* Swaps the layer's sides: its lines become the picture's rows. */
static void kvl__swap(kvl__layer *g) {
    int w = g->w;
    g->w = g->h;
    g->h = w;
}
#endif

#ifndef KVL_NO_EXTENSIONS
/* x * y / 255 rounded to the nearest, for the blend modes from 10 on. */
static int kvl__mul(int x, int y) { return (x * y + 127) / 255; }
/* Mix takes the layer byte g as drawn and the intensity i as its opacity; every other mode
   the byte scaled by it. Without the modes of version 16 the caller scales. */
#define KVL__LAYER_BYTE int g, int i
#define KVL__LAYER(g, i) g, i
#define KVL__SCALE int b = g * i / 255;
#else
#define KVL__LAYER_BYTE int b
#define KVL__LAYER(g, i) (g) * (i) / 255
#define KVL__SCALE
#endif

/* The blend of the image byte a with the layer byte g drawn at intensity i; mode 256 takes g. */
KVL__APART static int kvl__blend(int mode, int a, KVL__LAYER_BYTE) {
    KVL__SCALE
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
            return (int)(kvl__radius(a, b) / sqrt(2.0));
        case 7:
            return a & b;
        case 8:
            return a | b;
        case 9:
            return a ^ b;
#ifndef KVL_NO_EXTENSIONS
        case 10: /* Mix: the intensity is the opacity of the layer as drawn. */
            return (a * (255 - i) + g * i + 127) / 255;
        case 12: /* Overlay: a doubled Multiply below 128, from there Screen of 2a - 255 */
            if (a < 128) return kvl__mul(2 * a, b);
            a = 2 * a - 255;
            /* fall through */
        case 11: /* Screen */
            return 255 - kvl__mul(255 - a, 255 - b);
        case 13: /* Difference */
            a -= b;
            return a < 0 ? -a : a;
#endif
        case 256:
            return b;
        default:
            return 0;
    }
}

KVL_API int kvl_generate(const unsigned char *lib, unsigned long size, int index,
                         unsigned char *rgb, unsigned char *scratch) {
    const unsigned char *e;
    kvl__layer g;
    unsigned long at;
    long j, bytes;
    int layers, k, mode, intensity;
#if !KVL__OMIT_WRAPPED_KERNEL
    int wrapped;
#endif
    int r = kvl__entry(lib, size, index, &e, &g.w, &g.h);
    if (r) return r;
    layers = e[2];
    at = (unsigned long)(e - lib) + 3;
    bytes = 3L * g.w * g.h;
    g.src = rgb;
    for (j = 0; j < bytes; j++) rgb[j] = 0;
    while (layers--) {
        k = lib[at];
        g.b = lib + at + 1;
        g.op = kvl__op(lib, k);
        at = kvl__next(lib, at, size);
        /* A filter replaces the image by its result. */
        mode = 256;
        intensity = 255;
        if (k < 100) {
            intensity = g.b[0];
            mode = g.b[1];
            g.b += 2;
#ifndef KVL_NO_EXTENSIONS
            /* Version 15 has no blend modes past 9: they give 0, as an unknown mode does. */
            if (!KVL__VERSION_16(lib) && mode > 9) mode = -1;
#endif
        }
        if (g.op == KVL__UNNAMED_FILTER) continue; /* a filter without an effect */
        if (kvl__operators[g.op][1] & 128) return KVL_E_OMITTED;
        g.div = 0;
#if !KVL__OMIT_WRAPPED_KERNEL
        /* It convolves the picture's rows (H of W pixels) where the others convolve the lines
           (W of H): the same for a square picture. */
        wrapped = g.op == KVL__WRAPPED_KERNEL;
        if (wrapped) kvl__swap(&g);
#endif
#if KVL__CONVOLVE
        if (kvl__operators[g.op][1] & KVL__KERNEL) kvl__weights(&g);
#endif
        kvl__pixels(&g, scratch);
#if !KVL__OMIT_WRAPPED_KERNEL
        if (wrapped) kvl__swap(&g);
#endif
#if !KVL__OMIT_TEXT
        if (g.op == KVL__TEXT && kvl_text_hook) kvl__text(&g, scratch);
#endif
        for (j = 0; j < bytes; j++)
            rgb[j] = (unsigned char)kvl__blend(mode, rgb[j], KVL__LAYER(scratch[j], intensity));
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
