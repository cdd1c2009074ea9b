/* The whole of a file in one malloc'd buffer (one byte spare), for the runtime's C checkers;
   NULL when it cannot be read. */
#ifndef KVL_TESTS_READ_ALL_H
#define KVL_TESTS_READ_ALL_H

#include <stdio.h>
#include <stdlib.h>

static unsigned char *read_all(const char *path, unsigned long *size) {
    FILE *f = fopen(path, "rb");
    unsigned char *bytes = NULL;
    long n;
    if (!f) return NULL;
    if (fseek(f, 0, SEEK_END) == 0 && (n = ftell(f)) >= 0 && fseek(f, 0, SEEK_SET) == 0) {
        bytes = (unsigned char *)malloc((size_t)n + 1);
        if (bytes && fread(bytes, 1, (size_t)n, f) != (size_t)n) {
            free(bytes);
            bytes = NULL;
        }
        *size = (unsigned long)n;
    }
    fclose(f);
    return bytes;
}

#endif
