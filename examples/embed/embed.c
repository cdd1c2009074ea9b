/* Regenerates every texture of the examples library from the bytes embedded in the program and
   writes each as a binary PPM picture the way the editor shows it: W pixels wide, H high, the
   first stored row at the bottom.
       embed FOLDER        writes FOLDER/texture-000.ppm, texture-001.ppm, ...
   tex_lib.h and kvl_config.h are made by the build from examples/examples.kvl with
       kvl code examples.kvl > tex_lib.h
       kvl code examples.kvl --runtime-config > kvl_config.h */
#include <stdio.h>

#include "kvl_config.h" /* leaves out every operator the library does not use */
#define KVL_RUNTIME_IMPLEMENTATION
#include "runtime/kvl_runtime.h"
#include "tex_lib.h" /* unsigned char TEX_LIB[N]={...}; */

/* Draws a text layer; engine_text.cpp puts kvl's own rasteriser behind it. */
void embed_draw_text(const kvl_text *text, int canvas_width, int canvas_height, unsigned char *rgb);

static unsigned char rgb[KVL_MAX_BYTES], scratch[KVL_MAX_BYTES];

/* Writes the picture into a temporary file and renames it over NAME once it is complete. */
static int writePpm(const char *name, int w, int h) {
    char temporary[1100];
    FILE *f;
    int row, ok;
    if (snprintf(temporary, sizeof temporary, "%s.part", name) >= (int)sizeof temporary) return 0;
    f = fopen(temporary, "wb");
    if (!f) return 0;
    ok = fprintf(f, "P6\n%d %d\n255\n", w, h) > 0;
    /* The picture's top row is the last stored row: rows of W pixels, H of them. */
    for (row = h - 1; ok && row >= 0; row--) {
        ok = fwrite(rgb + 3L * w * row, 3, (size_t)w, f) == (size_t)w;
    }
    ok = fclose(f) == 0 && ok;
    if (ok) ok = rename(temporary, name) == 0;
    if (!ok) remove(temporary);
    return ok;
}

int main(int argc, char **argv) {
    char name[1024];
    int i, w, h, status, count;
    if (argc != 2) {
        fprintf(stderr, "usage: embed FOLDER\n");
        return 2;
    }
    kvl_text_hook = embed_draw_text;
    count = kvl_count(TEX_LIB, sizeof TEX_LIB);
    if (count < 0) {
        fprintf(stderr, "embed: the library is not valid (%d)\n", count);
        return 1;
    }
    for (i = 0; i < count; i++) {
        status = kvl_size(TEX_LIB, sizeof TEX_LIB, i, &w, &h);
        if (status == KVL_OK) status = kvl_generate(TEX_LIB, sizeof TEX_LIB, i, rgb, scratch);
        if (status != KVL_OK) {
            fprintf(stderr, "embed: texture %d: status %d\n", i, status);
            return 1;
        }
        if (snprintf(name, sizeof name, "%s/texture-%03d.ppm", argv[1], i) >= (int)sizeof name ||
            !writePpm(name, w, h)) {
            fprintf(stderr, "embed: cannot write %s\n", name);
            return 1;
        }
    }
    return 0;
}
