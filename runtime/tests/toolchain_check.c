/* The half of runtime/check-toolchain that runs on the toolchain being checked: built there
   from kvl_runtime.h alone, it compares the runtime's bytes with kvl's and cuts textures into
   their layer prefixes, so that the script can name the operator that first differs.
       toolchain_check compare LIBRARY.kvl KVL.raw
   prints "differs INDEX BYTES LARGEST" for each texture whose bytes differ from those of
   KVL.raw (every texture's image in library order, as `kvl render --raw` writes them), then
   "compared TEXTURES DIFFERING"; exits 1 when a texture differs, 2 when it cannot compare.
       toolchain_check prefixes LIBRARY.kvl OUTPUT.kvl INDEX...
   writes a library of every prefix (its first 1, 2, ... layers) of each texture named, in
   order, and prints "prefix INDEX LAYER KIND" for each (KIND the name of that prefix's last
   layer), at most 255 prefixes.
       toolchain_check layers LIBRARY.kvl OUTPUT.kvl INDEX...
   does the same with each layer alone instead of each prefix: for a texture of generators
   alone, the operators' own images. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define KVL_RUNTIME_IMPLEMENTATION
#include "runtime/kvl_runtime.h"
#include "runtime/tests/read_all.h"

static int compare(const char *library_path, const char *raw_path) {
    static unsigned char rgb[KVL_MAX_BYTES], scratch[KVL_MAX_BYTES];
    unsigned long size = 0, raw_size = 0, at = 0, bytes, k, differing_bytes;
    unsigned char *lib = read_all(library_path, &size), *raw = read_all(raw_path, &raw_size);
    int count, i, w, h, largest, differing = 0, status = 2;
    if (!lib || !raw) {
        fprintf(stderr, "toolchain_check: cannot read %s or %s\n", library_path, raw_path);
        goto done;
    }
    count = kvl_count(lib, size);
    if (count < 0) {
        fprintf(stderr, "toolchain_check: %s: kvl_count gives %d\n", library_path, count);
        goto done;
    }
    for (i = 0; i < count; i++) {
        if (kvl_size(lib, size, i, &w, &h) != KVL_OK ||
            kvl_generate(lib, size, i, rgb, scratch) != KVL_OK) {
            fprintf(stderr, "toolchain_check: %s: texture %d cannot be made\n", library_path, i);
            goto done;
        }
        bytes = 3UL * (unsigned long)w * (unsigned long)h;
        if (raw_size - at < bytes) {
            fprintf(stderr, "toolchain_check: %s holds fewer images than %s\n", raw_path,
                    library_path);
            goto done;
        }
        differing_bytes = 0;
        largest = 0;
        for (k = 0; k < bytes; k++) {
            int d = rgb[k] - raw[at + k];
            if (d < 0) d = -d;
            if (d) differing_bytes++;
            if (d > largest) largest = d;
        }
        if (differing_bytes) {
            printf("differs %d %lu %d\n", i, differing_bytes, largest);
            differing++;
        }
        at += bytes;
    }
    printf("compared %d %d\n", count, differing);
    status = differing ? 1 : 0;
done:
    free(lib);
    free(raw);
    return status;
}

/* The kind's name as kvl spells it: RADIAL_GLOW is RadialGlow. */
#define KVL__NAME(name, code, length) #name,
static const char *const kind_macros[] = {KVL__OPERATORS(KVL__NAME) "UNNAMED"};

static void print_kind(const unsigned char *lib, int kind) {
    int op = kvl__op(lib, kind);
    const char *m = kind_macros[op < KVL__UNNAMED_GENERATOR ? op : KVL__UNNAMED_GENERATOR];
    int upper = 1;
    for (; *m; m++) {
        if (*m == '_') {
            upper = 1;
            continue;
        }
        putchar(upper ? *m : *m - 'A' + 'a');
        upper = 0;
    }
}

static int prefixes(const char *library_path, const char *out_path, int alone, int argc,
                    char **argv) {
    unsigned long size = 0, at;
    unsigned char *lib = read_all(library_path, &size), *out;
    const unsigned char *entry;
    unsigned long n = 3;
    int a, made = 0, status = 2;
    char temporary[4096];
    FILE *f;
    if (!lib || kvl_count(lib, size) < 0) {
        fprintf(stderr, "toolchain_check: cannot read %s\n", library_path);
        free(lib);
        return 2;
    }
    /* No prefix is longer than the library itself, and there are at most 255 of each. */
    out = (unsigned char *)malloc(3 + 255 * (size_t)size);
    if (!out) goto done;
    for (a = 0; a < argc && made < 255; a++) {
        int index = atoi(argv[a]), layers, l;
        unsigned long start, end;
        if (kvl__find(lib, size, index, &entry) <= index || index < 0) {
            fprintf(stderr, "toolchain_check: %s has no texture %s\n", library_path, argv[a]);
            free(out);
            free(lib);
            return 2;
        }
        start = (unsigned long)(entry - lib) + 3;
        layers = entry[2];
        for (l = 1; l <= layers && made < 255; l++) {
            int kind = 0, j;
            unsigned long from = start;
            end = start;
            for (j = 0; j < l; j++) {
                from = end;
                kind = lib[end];
                end = kvl__next(lib, end, size);
            }
            if (!alone) from = start;
            out[n++] = entry[0];
            out[n++] = entry[1];
            out[n++] = (unsigned char)(alone ? 1 : l);
            memcpy(out + n, lib + from, end - from);
            n += end - from;
            printf("prefix %d %d ", index, l - 1);
            print_kind(lib, kind);
            putchar('\n');
            made++;
        }
    }
    /* The prefixes are of the library's version: a library without a header is version 15. */
    out[0] = 'L';
    out[1] = (unsigned char)(KVL__VERSION_16(lib) ? 16 : 15);
    out[2] = (unsigned char)made;
    /* Written beside the target and renamed to it: never a half-written library. */
    if (strlen(out_path) + 5 > sizeof temporary) goto done;
    sprintf(temporary, "%s.tmp", out_path);
    f = fopen(temporary, "wb");
    if (!f) goto done;
    at = fwrite(out, 1, n, f);
    if (fclose(f) != 0 || at != n || rename(temporary, out_path) != 0) {
        remove(temporary);
        goto done;
    }
    status = 0;
done:
    if (status) fprintf(stderr, "toolchain_check: cannot write %s\n", out_path);
    free(out);
    free(lib);
    return status;
}

int main(int argc, char **argv) {
    if (argc == 4 && strcmp(argv[1], "compare") == 0) return compare(argv[2], argv[3]);
    if (argc >= 5 && strcmp(argv[1], "prefixes") == 0)
        return prefixes(argv[2], argv[3], 0, argc - 4, argv + 4);
    if (argc >= 5 && strcmp(argv[1], "layers") == 0)
        return prefixes(argv[2], argv[3], 1, argc - 4, argv + 4);
    fprintf(stderr,
            "usage: toolchain_check compare LIBRARY.kvl KVL.raw\n"
            "       toolchain_check prefixes LIBRARY.kvl OUTPUT.kvl INDEX...\n"
            "       toolchain_check layers LIBRARY.kvl OUTPUT.kvl INDEX...\n");
    return 2;
}
