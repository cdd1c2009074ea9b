/* Regenerates every texture of each library with the runtime and compares it with the bytes
   the engine made of it:
       runtime_check LIBRARY.kvl ENGINE.raw [LIBRARY.kvl ENGINE.raw ...]
   ENGINE.raw holds every texture's image, in library order (kvl render --raw). Each library
   of version 15 is also read without its two header bytes: the two forms must agree on the
   count and the sizes, and the odd textures are made from the second form. (Without its
   header a library is of version 15: one of 16 is read with its header alone.) Built with every
   compiler and optimisation level at hand, it shows that none of them changes a byte. Prints the
   first difference and exits with 1. Built with KVL_NO_EXTENSIONS, it checks that the base
   runtime gives the same bytes for every library of version 15 and refuses those of 16. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define KVL_RUNTIME_IMPLEMENTATION
#include "runtime/kvl_runtime.h"
#include "runtime/tests/read_all.h"

static int check(const char *libraryPath, const char *rawPath) {
    static unsigned char rgb[KVL_MAX_BYTES], scratch[KVL_MAX_BYTES];
    unsigned long size = 0, rawSize = 0, at = 0, bytes;
    unsigned char *lib = read_all(libraryPath, &size), *raw = read_all(rawPath, &rawSize);
    int count, i, w, h, w2, h2, status, failed = 1;
    unsigned long cut = 2; /* the header bytes left out for the odd textures */
    if (!lib || !raw) {
        fprintf(stderr, "runtime_check: cannot read %s or %s\n", libraryPath, rawPath);
        goto done;
    }
    count = kvl_count(lib, size);
    if (size > 1 && lib[1] == 16) cut = 0;
#if defined(KVL_NO_EXTENSIONS)
    /* The base runtime refuses a library of version 16 as one of an unknown version. */
    if (!cut) {
        if (count != KVL_E_VERSION) {
            fprintf(stderr, "%s: kvl_count gives %d, not KVL_E_VERSION\n", libraryPath, count);
            goto done;
        }
        printf("%s: refused, version 16\n", libraryPath);
        failed = 0;
        goto done;
    }
#endif
    if (count < 0 || size < 3 || kvl_count(lib + cut, size - cut) != count) {
        fprintf(stderr, "%s: kvl_count gives %d\n", libraryPath, count);
        goto done;
    }
    for (i = 0; i < count; i++) {
        status = kvl_size(lib, size, i, &w, &h);
        if (status != 0 || kvl_size(lib + cut, size - cut, i, &w2, &h2) != 0 || w != w2 ||
            h != h2) {
            fprintf(stderr, "%s: texture %d: kvl_size gives %d\n", libraryPath, i, status);
            goto done;
        }
        bytes = 3UL * (unsigned long)w * (unsigned long)h;
        status = i % 2 ? kvl_generate(lib + cut, size - cut, i, rgb, scratch)
                       : kvl_generate(lib, size, i, rgb, scratch);
        if (status != 0) {
            fprintf(stderr, "%s: texture %d: kvl_generate gives %d\n", libraryPath, i, status);
            goto done;
        }
        if (rawSize - at < bytes || memcmp(rgb, raw + at, bytes) != 0) {
            unsigned long k = 0;
            while (at + k < rawSize && k < bytes && rgb[k] == raw[at + k]) k++;
            fprintf(stderr, "%s: texture %d (%d x %d) differs from the engine at byte %lu\n",
                    libraryPath, i, w, h, k);
            goto done;
        }
        at += bytes;
    }
    if (at != rawSize) {
        fprintf(stderr, "%s: the engine made %lu bytes, the runtime %lu\n", libraryPath, rawSize,
                at);
        goto done;
    }
    printf("%s: %d textures equal\n", libraryPath, count);
    failed = 0;
done:
    free(lib);
    free(raw);
    return failed;
}

int main(int argc, char **argv) {
    int i, failed = 0;
    if (argc < 3 || argc % 2 == 0) {
        fprintf(stderr,
                "usage: runtime_check LIBRARY.kvl ENGINE.raw [LIBRARY.kvl ENGINE.raw ...]\n");
        return 2;
    }
    for (i = 1; i + 1 < argc; i += 2) failed |= check(argv[i], argv[i + 1]);
    return failed;
}
