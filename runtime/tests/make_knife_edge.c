/* Writes the knife-edge library: textures whose bytes change when sin, cos, log10 or atan2
   returns a result one unit in the last place away from the one this machine's C library
   gives. Those are the textures on which a C library whose functions are faithfully but not
   correctly rounded can differ from kvl's bytes, so a toolchain check must run them.
       make_knife_edge OUTPUT.kvl
   Every input that an operator can give one of the four functions is enumerated (every size,
   every parameter that reaches the function); for each, the parameters that only act on the
   result after the call are searched for the values whose byte changes when the result is
   nudged by +1 or -1 unit (nextafter). A result that is the true value to 1/256 of a unit
   (sin 0, cos 0 and every other result 0, 1 or -1 among them) is never nudged: a library
   whose error is under one unit gives it too. The results of sin and cos of x are also moved
   by |x| 2^-66 where that is more than a unit, as a reduction of x by a pi of 66 bits (x87's
   fsin and fcos) errs. Every step after the call is monotonic, so the value moved furthest
   each way finds every value that a smaller move changes.
     Plasma        sin and cos of each table angle; kept: the amplitudes (0..131070).
     Radial glow   log10 of each distance; kept: invert, rings, strength and the colours.
     Cosine bands  cos of each position and frequency; kept: the colours of either wave.
     Polar         atan2 of each pixel's offset; kept: the sizes.
   Found values of one operator and size are layers of one texture blended by Xor, so that a
   change in any layer changes the texture; a texture whose bytes the nudged runtime does not
   change is left out. A texture holds at most 255 layers and about 2^22 pixels of layers:
   where more values are found, the ones a smaller move changes are kept first, and among
   equally sensitive ones an even spread. The counts are printed. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The runtime itself, its four functions replaced by ones that can be nudged. */
static int knife_nudge; /* 0, +1 or -1 units in the last place */

/* Whether a result can be a unit off in a C library whose error is under one unit: not where
   the true value (in long double) is the double itself to 1/256 of a unit. So 0, 1 and -1,
   which every library gives where they are the rounded result, are never moved. */
static int knife_movable(double r, long double truth) {
    double unit = nextafter(fabs(r), INFINITY) - fabs(r);
    return fabsl(truth - r) >= unit / 256.0L;
}

/* The result moved one way (direction +1 or -1): by one unit where it can be a unit off, and
   for sin and cos of x also by |x| 2^-66 where that is more, the error of a reduction of x
   by a pi of 66 bits, as x87's fsin and fcos make it (mingw-w64's maths library uses them):
   near a zero of sin or cos that is far more than a unit of the result. */
static double knife_moved(double r, long double truth, double x, int trig, int direction) {
    double a = r, e = trig ? fabs(x) * 0x1p-66 : 0.0, b;
    if (knife_movable(r, truth)) a = nextafter(r, direction > 0 ? INFINITY : -INFINITY);
    b = direction > 0 ? r + e : r - e;
    return (direction > 0 ? b > a : b < a) ? b : a;
}

/* The same with a reduction error of |x| 2^-(66 + 2 level) instead: the smallest level at which
   a value changes tells how close to its knife edge it is. */
static double knife_moved_at(double r, long double truth, double x, int level, int direction) {
    double a = r, e = fabs(x) * ldexp(1.0, -66 - 2 * level), b;
    if (knife_movable(r, truth)) a = nextafter(r, direction > 0 ? INFINITY : -INFINITY);
    b = direction > 0 ? r + e : r - e;
    return (direction > 0 ? b > a : b < a) ? b : a;
}

static double knife_nudged(double r, long double truth, double x, int trig) {
    return knife_nudge ? knife_moved(r, truth, x, trig, knife_nudge) : r;
}
static double knife_sin(double x) { return knife_nudged(sin(x), sinl(x), x, 1); }
static double knife_cos(double x) { return knife_nudged(cos(x), cosl(x), x, 1); }
static double knife_log10(double x) { return knife_nudged(log10(x), log10l(x), x, 0); }
static double knife_atan2(double y, double x) {
    return knife_nudged(atan2(y, x), atan2l(y, x), x, 0);
}
#define sin knife_sin
#define cos knife_cos
#define log10 knife_log10
#define atan2 knife_atan2
#define KVL_RUNTIME_STATIC
#define KVL_RUNTIME_IMPLEMENTATION
#include "runtime/kvl_runtime.h"
#undef sin
#undef cos
#undef log10
#undef atan2

#define PLASMA_KIND 4
#define RADIAL_GLOW_KIND 5
#define COSINE_BANDS_KIND 6
#define XOR_PATTERN_KIND 8
#define POLAR_KIND 101
#define XOR_BLEND 9
#define MAX_RECORD 24

/* A found value: the texture's size codes and one layer record (kind byte first). */
typedef struct found {
    int op; /* the kind code of the operator whose value it is */
    unsigned char wcode, hcode;
    int length;
    unsigned char record[MAX_RECORD];
    int sensitivity; /* larger: changed by a smaller move */
} found;

static found *finds;
static long nfinds, capfinds;

static found *add_find(int op, int wcode, int hcode) {
    found *f;
    if (nfinds == capfinds) {
        capfinds = capfinds ? 2 * capfinds : 4096;
        finds = (found *)realloc(finds, (size_t)capfinds * sizeof *finds);
        if (!finds) {
            fprintf(stderr, "make_knife_edge: out of memory\n");
            exit(1);
        }
    }
    f = &finds[nfinds++];
    memset(f, 0, sizeof *f);
    f->op = op;
    f->wcode = (unsigned char)wcode;
    f->hcode = (unsigned char)hcode;
    return f;
}

/* A generator's record: kind, intensity 255, Xor blend, then the block. */
static void generator_record(found *f, int kind, const unsigned char *block, int n) {
    f->record[0] = (unsigned char)kind;
    f->record[1] = 255;
    f->record[2] = XOR_BLEND;
    memcpy(f->record + 3, block, (size_t)n);
    f->length = 3 + n;
}

static double nudged_by(double r, int nudge) {
    return nudge > 0 ? nextafter(r, INFINITY) : nextafter(r, -INFINITY);
}

/* Plasma: entry i of a table is (int)(f(theta) * a + offset) & 255, theta from the width and
   the periods. The texture is square, so that every walk meets every entry. Width 2W with
   periods 2P repeats the angles of W and P for i < W: only the new ones are searched there. */
static void search_plasma(void) {
    static unsigned char changed[131071];
    static double results[512], moves[8][2][512];
    int wcode, p, fn, i, a, nudge;
    for (wcode = 5; wcode <= 9; wcode++) {
        int w = 1 << wcode;
        for (p = 1; p < 256; p++) {
            for (fn = 0; fn < 2; fn++) {
                double offset = fn ? 25.0 : 50.0;
                memset(changed, 0, sizeof changed);
                for (i = (p % 2 == 0 && w > 32) ? w / 2 : 1; i < w; i++) {
                    double theta = ((double)i * 6.283185307179586) / ((double)w / p);
                    long double truth = fn ? cosl(theta) : sinl(theta);
                    int level;
                    results[i] = fn ? cos(theta) : sin(theta);
                    for (level = 1; level < 8; level++) {
                        moves[level][0][i] = knife_moved_at(results[i], truth, theta, level, -1);
                        moves[level][1][i] = knife_moved_at(results[i], truth, theta, level, 1);
                    }
                }
                for (i = (p % 2 == 0 && w > 32) ? w / 2 : 1; i < w; i++) {
                    double theta = ((double)i * 6.283185307179586) / ((double)w / p);
                    double r = fn ? cos(theta) : sin(theta);
                    long double truth = fn ? cosl(theta) : sinl(theta);
                    for (nudge = -1; nudge <= 1; nudge += 2) {
                        double n = knife_moved(r, truth, theta, 1, nudge);
                        if (n == r) continue;
                        for (a = 0; a < 131071; a++) {
                            int x = (int)(r * a + offset) & 255, y = (int)(n * a + offset) & 255;
                            changed[a] |= x != y;
                        }
                    }
                }
                for (a = 0; a < 131071; a++) {
                    unsigned char block[21];
                    found *f;
                    int level, sensitivity = 0;
                    if (!changed[a]) continue;
                    /* The most sensitive values are the ones kept where not all fit. */
                    for (level = 7; level > 0 && !sensitivity; level--) {
                        for (i = (p % 2 == 0 && w > 32) ? w / 2 : 1; i < w && !sensitivity; i++) {
                            int x = (int)(results[i] * a + offset) & 255;
                            for (nudge = 0; nudge < 2; nudge++) {
                                double n = moves[level][nudge][i];
                                if (((int)(n * a + offset) & 255) != x) sensitivity = level;
                            }
                        }
                    }
                    memset(block, 0, sizeof block);
                    /* The amplitude as A + B, the other table's amplitude 0; from black to
                       white, so that a table entry one off changes the pixel. */
                    block[4 + 4 * fn] = (unsigned char)(a > 65535 ? 255 : a & 255);
                    block[5 + 4 * fn] = (unsigned char)(a > 65535 ? 255 : a >> 8);
                    block[6 + 4 * fn] = (unsigned char)((a > 65535 ? a - 65535 : 0) & 255);
                    block[7 + 4 * fn] = (unsigned char)((a > 65535 ? a - 65535 : 0) >> 8);
                    block[14] = (unsigned char)p;
                    block[18] = block[19] = block[20] = 255;
                    f = add_find(PLASMA_KIND, wcode, wcode);
                    generator_record(f, PLASMA_KIND, block, 21);
                    f->sensitivity = sensitivity;
                }
            }
        }
    }
}

/* Cosine bands: cos(c / H * single(2 pi) * frequency) for a position c along v (c < H) or
   across the lines u (c < W); the first wave gives (int)(colour * (0.5 - 0.5 cos)), the
   second (int)(colour * (float)((cos + 1) * 0.5)). Position 2c of height 2H repeats c of H. */
static void search_cosine_bands(void) {
    int hcode, c, frequency, wave, nudge, colour;
    for (hcode = 5; hcode <= 9; hcode++) {
        int h = 1 << hcode;
        for (frequency = 1; frequency < 256; frequency++) {
            for (c = 1; c < 512; c++) {
                double r, x;
                unsigned char hit[2][256];
                if (c % 2 == 0 && h > 32) continue;
                x = (double)c / h * 6.2831854820251465 * frequency;
                r = cos(x);
                memset(hit, 0, sizeof hit);
                for (nudge = -1; nudge <= 1; nudge += 2) {
                    double n = knife_moved(r, cosl(x), x, 1, nudge);
                    double s0 = 0.5 - 0.5 * r, s1 = 0.5 - 0.5 * n;
                    double t0 = (float)((r + 1.0) * 0.5), t1 = (float)((n + 1.0) * 0.5);
                    for (colour = 1; colour < 256; colour++) {
                        hit[0][colour] |= (int)(colour * s0) != (int)(colour * s1);
                        hit[1][colour] |= (int)(colour * t0) != (int)(colour * t1);
                    }
                }
                for (wave = 0; wave < 2; wave++) {
                    /* Up to three colours of one wave in one layer, one per channel. */
                    unsigned char block[10];
                    int channel = 0, wcode = 5;
                    found *f = NULL;
                    while (c >= h && (1 << wcode) <= c) wcode++;
                    for (colour = 1; colour < 256; colour++) {
                        if (!hit[wave][colour]) continue;
                        if (channel == 0) {
                            memset(block, 0, sizeof block);
                            /* Along v where the position fits the height, else across u. */
                            block[7 - wave] = c < h;
                            block[8 + wave] = (unsigned char)frequency;
                        }
                        block[3 * wave + channel] = (unsigned char)colour;
                        if (++channel == 3) {
                            f = add_find(COSINE_BANDS_KIND, c < h ? 5 : wcode, hcode);
                            generator_record(f, COSINE_BANDS_KIND, block, 10);
                            channel = 0;
                        }
                    }
                    if (channel) {
                        f = add_find(COSINE_BANDS_KIND, c < h ? 5 : wcode, hcode);
                        generator_record(f, COSINE_BANDS_KIND, block, 10);
                    }
                }
            }
        }
    }
}

/* Radial glow: log10 of t = |offset| / (W/2) * falloff / W, clamped to [0.1, 1]; then
   s = |log10 t|, 1 - s when inverted, strength / s with rings, and (long long)(colour * s)
   & 255 (0 from 2^63 on). Each distinct t is searched once, with the smallest size and
   falloff that give it. */
typedef struct glow_input {
    double t;
    unsigned char wcode, hcode, falloff;
} glow_input;

static int by_t(const void *a, const void *b) {
    double x = ((const glow_input *)a)->t, y = ((const glow_input *)b)->t;
    return x < y ? -1 : x > y;
}

static int glow_byte(int colour, double s) {
    double t = colour * s;
    return t < 9223372036854775808.0 ? (int)((long long)t & 255) : 0;
}

/* The fractions k / d (d <= 255) of [0, 1], by buckets of 2^-20 (each bucket holds at most
   one: they are at least 1 / (255 * 254) apart): a product colour * q can cross an integer
   only where the fraction of q is near one of them. */
#define FAREY_BUCKETS (1 << 20)
static double farey[FAREY_BUCKETS + 2];

static void make_farey(void) {
    int d, k;
    for (d = 0; d < FAREY_BUCKETS + 2; d++) farey[d] = -1;
    for (d = 1; d < 256; d++) {
        for (k = 0; k <= d; k++) farey[1 + (int)((double)k / d * FAREY_BUCKETS)] = (double)k / d;
    }
}

static int near_fraction(double f, double tolerance) {
    int b = 1 + (int)(f * FAREY_BUCKETS), i;
    if (b < 1) b = 1;
    if (b > FAREY_BUCKETS) b = FAREY_BUCKETS;
    for (i = b - 1; i <= b + 1; i++) {
        if (farey[i] >= 0 && fabs(f - farey[i]) <= tolerance) return 1;
    }
    return 0;
}

static void add_glow(const glow_input *in, int invert, int rings, int strength,
                     const unsigned char *hit) {
    int colour, channel = 0;
    unsigned char block[7];
    found *f;
    for (colour = 1; colour < 256; colour++) {
        if (!hit[colour]) continue;
        if (channel == 0) {
            memset(block, 0, sizeof block);
            block[3] = (unsigned char)invert;
            block[4] = (unsigned char)rings;
            block[5] = in->falloff;
            block[6] = (unsigned char)strength;
        }
        block[channel] = (unsigned char)colour;
        if (++channel == 3 || colour == 255) {
            f = add_find(RADIAL_GLOW_KIND, in->wcode, in->hcode);
            generator_record(f, RADIAL_GLOW_KIND, block, 7);
            channel = 0;
        }
    }
    if (channel) {
        f = add_find(RADIAL_GLOW_KIND, in->wcode, in->hcode);
        generator_record(f, RADIAL_GLOW_KIND, block, 7);
    }
}

static void search_radial_glow(void) {
    glow_input *inputs = NULL;
    long n = 0, cap = 0, i, distinct = 0;
    int wcode, hcode, falloff, a, b;
    make_farey();
    for (wcode = 5; wcode <= 9; wcode++) {
        for (hcode = 5; hcode <= 9; hcode++) {
            int w = 1 << wcode, h = 1 << hcode, hw = w / 2;
            for (falloff = 0; falloff < 256; falloff++) {
                for (a = 0; a <= hw; a++) {
                    for (b = 0; b <= h / 2; b++) {
                        double t = sqrt((double)(a * a + b * b)) / hw * falloff / w;
                        if (t >= 1.0) continue; /* log10 1 is exact */
                        if (t < 0.1) t = 0.1;
                        if (n == cap) {
                            cap = cap ? 2 * cap : 1 << 20;
                            inputs = (glow_input *)realloc(inputs, (size_t)cap * sizeof *inputs);
                            if (!inputs) {
                                fprintf(stderr, "make_knife_edge: out of memory\n");
                                exit(1);
                            }
                        }
                        inputs[n].t = t;
                        inputs[n].wcode = (unsigned char)wcode;
                        inputs[n].hcode = (unsigned char)hcode;
                        inputs[n].falloff = (unsigned char)falloff;
                        n++;
                    }
                }
            }
        }
    }
    /* The first of equal inputs is the smallest texture that gives it: the sort is stable on
       the order above once equal inputs are ordered by their area. */
    qsort(inputs, (size_t)n, sizeof *inputs, by_t);
    for (i = 0; i < n; i++) {
        glow_input best;
        long j = i;
        int invert, rings, strength, colour, nudge;
        best = inputs[i];
        while (j + 1 < n && inputs[j + 1].t == inputs[i].t) {
            j++;
            if (inputs[j].wcode + inputs[j].hcode < best.wcode + best.hcode ||
                (inputs[j].wcode + inputs[j].hcode == best.wcode + best.hcode &&
                 (inputs[j].wcode < best.wcode ||
                  (inputs[j].wcode == best.wcode && inputs[j].falloff < best.falloff))))
                best = inputs[j];
        }
        i = j;
        distinct++;
        if (knife_movable(log10(best.t), log10l(best.t))) {
            double l0 = 0.0 - log10(best.t), l[2];
            l[0] = 0.0 - nudged_by(log10(best.t), -1);
            l[1] = 0.0 - nudged_by(log10(best.t), 1);
            for (invert = 0; invert < 2; invert++) {
                double s0 = invert ? 1.0 - l0 : l0, s[2];
                for (nudge = 0; nudge < 2; nudge++) s[nudge] = invert ? 1.0 - l[nudge] : l[nudge];
                for (rings = 0; rings < 2; rings++) {
                    for (strength = 0; strength < (rings ? 256 : 1); strength++) {
                        unsigned char hit[256];
                        int any = 0;
                        double q0 = rings ? strength / s0 : s0;
                        memset(hit, 0, sizeof hit);
                        for (nudge = 0; nudge < 2; nudge++) {
                            double q = rings ? strength / s[nudge] : s[nudge];
                            double d = fabs(q - q0), big = fabs(q0) > fabs(q) ? fabs(q0) : fabs(q);
                            if (q == q0) continue;
                            /* A product with a colour crosses an integer only where the
                               fraction of q is near k / colour: look closer there. */
                            if (!(big > 1e12 || q0 != q0 || q != q ||
                                  near_fraction(q0 - floor(q0), 4 * d + 1e-12 * (1 + big))))
                                continue;
                            for (colour = 1; colour < 256; colour++) {
                                if (glow_byte(colour, q0) != glow_byte(colour, q)) {
                                    hit[colour] = 1;
                                    any = 1;
                                }
                            }
                        }
                        if (any) add_glow(&best, invert, rings, strength, hit);
                    }
                }
            }
        }
    }
    fprintf(stderr, "make_knife_edge: radial glow: %ld inputs of log10, %ld distinct\n", n,
            distinct);
    free(inputs);
}

/* Polar: the line a pixel reads is (int)(atan2(dv, du) * (W/2) * (1/pi) + W/2); over an Xor
   pattern every line differs from its neighbours, so a line one off changes the bytes. */
static void search_polar(void) {
    int wcode, hcode, du, dv, nudge;
    for (wcode = 5; wcode <= 9; wcode++) {
        for (hcode = 5; hcode <= 9; hcode++) {
            int w = 1 << wcode, h = 1 << hcode, cu = w / 2, changed = 0;
            for (du = -cu; du < w - cu && !changed; du++) {
                for (dv = -(h / 2); dv < h - h / 2 && !changed; dv++) {
                    double r = atan2((double)dv, (double)du);
                    if (!knife_movable(r, atan2l((double)dv, (double)du))) continue;
                    for (nudge = -1; nudge <= 1; nudge += 2) {
                        int x = (int)(r * cu * 0.31830987732601135 + cu);
                        int y = (int)(nudged_by(r, nudge) * cu * 0.31830987732601135 + cu);
                        changed |= x != y;
                    }
                }
            }
            if (changed) {
                static const unsigned char colours[3] = {0, 85, 170};
                found *f = add_find(POLAR_KIND, wcode, hcode);
                generator_record(f, XOR_PATTERN_KIND, colours, 3);
                f = add_find(POLAR_KIND, wcode, hcode);
                f->record[0] = POLAR_KIND;
                f->length = 1;
            }
        }
    }
}

/* The library being written. */
static unsigned char *out;
static long nout, capout;

static void put(const unsigned char *bytes, long n) {
    while (nout + n > capout) {
        capout = capout ? 2 * capout : 1 << 16;
        out = (unsigned char *)realloc(out, (size_t)capout);
        if (!out) {
            fprintf(stderr, "make_knife_edge: out of memory\n");
            exit(1);
        }
    }
    memcpy(out + nout, bytes, (size_t)n);
    nout += n;
}

static int by_texture(const void *a, const void *b) {
    const found *x = (const found *)a, *y = (const found *)b;
    if (x->op != y->op) return x->op - y->op;
    if (x->wcode != y->wcode) return x->wcode - y->wcode;
    if (x->hcode != y->hcode) return x->hcode - y->hcode;
    if (x->sensitivity != y->sensitivity) return y->sensitivity - x->sensitivity;
    return x < y ? -1 : x > y;
}

/* Whether the runtime's bytes for the one-texture library lib change when the four functions
   are nudged by a unit either way. */
static int nudge_changes(const unsigned char *lib, unsigned long size) {
    static unsigned char plain[KVL_MAX_BYTES], moved[KVL_MAX_BYTES], scratch[KVL_MAX_BYTES];
    int w, h, nudge, changed = 0;
    if (kvl_size(lib, size, 0, &w, &h) != KVL_OK) return 0;
    knife_nudge = 0;
    if (kvl_generate(lib, size, 0, plain, scratch) != KVL_OK) return 0;
    for (nudge = -1; nudge <= 1 && !changed; nudge += 2) {
        knife_nudge = nudge;
        if (kvl_generate(lib, size, 0, moved, scratch) == KVL_OK)
            changed = memcmp(plain, moved, 3UL * w * h) != 0;
    }
    knife_nudge = 0;
    return changed;
}

#define MAX_TEXTURES 255
#define MAX_LAYERS 255

/* One texture of the layers first .. first + count - 1 (all of one operator and size), or of
   the polar pair; 1 when it was kept. */
static int add_texture(long first, long count, unsigned char *texture, int *textures) {
    long k, n = 0;
    unsigned char head[3];
    head[0] = finds[first].wcode;
    head[1] = finds[first].hcode;
    head[2] = (unsigned char)count;
    texture[0] = 1; /* a library of this one texture, without a header */
    memcpy(texture + 1, head, 3);
    n = 4;
    for (k = first; k < first + count; k++) {
        memcpy(texture + n, finds[k].record, (size_t)finds[k].length);
        n += finds[k].length;
    }
    if (!nudge_changes(texture, (unsigned long)n)) return 0;
    put(texture + 1, n - 1);
    ++*textures;
    return 1;
}

static const char *kind_name(int op) {
    return op == PLASMA_KIND         ? "Plasma"
           : op == RADIAL_GLOW_KIND  ? "RadialGlow"
           : op == COSINE_BANDS_KIND ? "CosineBands"
                                     : "Polar";
}

/* Packs the found values into one texture for each operator and size: all of them where they
   fit, else an even spread, at most 255 layers and about 2^22 pixels of layers a texture, so
   that every check of the library stays quick. */
#define PIXEL_LAYERS (1L << 22)

static void pack(void) {
    static unsigned char texture[4 + MAX_LAYERS * MAX_RECORD];
    long first, end, k;
    int textures = 0;
    qsort(finds, (size_t)nfinds, sizeof *finds, by_texture);
    for (first = 0; first < nfinds; first = end) {
        long count, room, pixels;
        end = first;
        while (end < nfinds && finds[end].op == finds[first].op &&
               finds[end].wcode == finds[first].wcode && finds[end].hcode == finds[first].hcode)
            end++;
        count = end - first;
        if (finds[first].op == POLAR_KIND) {
            for (k = first; k + 1 < end && textures < MAX_TEXTURES; k += 2)
                add_texture(k, 2, texture, &textures);
            continue;
        }
        pixels = (1L << finds[first].wcode) << finds[first].hcode;
        room = PIXEL_LAYERS / pixels;
        if (room > MAX_LAYERS) room = MAX_LAYERS;
        if (room < 1) room = 1;
        if (count > room) {
            /* The most sensitive first (the sort put them there); an even spread of those
               that are as sensitive as the last one kept. */
            long top = 0, same;
            while (top < count &&
                   finds[first + top].sensitivity > finds[first + room - 1].sensitivity)
                top++;
            same = top;
            while (same < count &&
                   finds[first + same].sensitivity == finds[first + room - 1].sensitivity)
                same++;
            for (k = top; k < room; k++)
                finds[first + k] = finds[first + top + (k - top) * (same - top) / (room - top)];
        }
        if (textures < MAX_TEXTURES &&
            add_texture(first, count < room ? count : room, texture, &textures))
            fprintf(stderr, "make_knife_edge: %s %d x %d: %ld values found, %ld kept\n",
                    kind_name(finds[first].op), 1 << finds[first].wcode, 1 << finds[first].hcode,
                    count, count < room ? count : room);
    }
    out[2] = (unsigned char)textures;
}

#ifndef KNIFE_COUNT_ONLY
int main(int argc, char **argv) {
    static const unsigned char header[3] = {'L', 15, 0};
    FILE *f;
    char temporary[4096];
    if (argc != 2) {
        fprintf(stderr, "usage: make_knife_edge OUTPUT.kvl\n");
        return 2;
    }
    put(header, 3);
    search_plasma();
    search_radial_glow();
    search_cosine_bands();
    search_polar();
    pack();
    /* Written beside the target and renamed over it, so that no half-written library is
       ever read. */
    if (snprintf(temporary, sizeof temporary, "%s.tmp", argv[1]) >= (int)sizeof temporary) return 1;
    f = fopen(temporary, "wb");
    if (!f || fwrite(out, 1, (size_t)nout, f) != (size_t)nout || fclose(f) != 0 ||
        rename(temporary, argv[1]) != 0) {
        fprintf(stderr, "make_knife_edge: cannot write %s\n", argv[1]);
        remove(temporary);
        return 1;
    }
    return 0;
}
#endif

#ifdef KNIFE_COUNT_ONLY
int main(int argc, char **argv) {
    long i, counts[256][10][10];
    memset(counts, 0, sizeof counts);
    if (argc > 1 && strchr(argv[1], 'p')) search_plasma();
    if (argc > 1 && strchr(argv[1], 'c')) search_cosine_bands();
    if (argc > 1 && strchr(argv[1], 'r')) search_radial_glow();
    if (argc > 1 && strchr(argv[1], 'a')) search_polar();
    for (i = 0; i < nfinds; i++) counts[finds[i].op][finds[i].wcode][finds[i].hcode]++;
    for (i = 0; i < 256 * 100; i++) {
        long c = ((long *)counts)[i];
        if (c)
            printf("op %ld w %ld h %ld: %ld\n", i / 100, 1L << (i % 100 / 10), 1L << (i % 10), c);
    }
    return 0;
}
#endif
