/* Makes every texture of a library on several threads at once. The runtime keeps no state (the
   text hook aside, set once before the threads start), so each thread only needs its own
   scratch memory; here each texture's image goes straight to its place in one buffer.
       threads LIBRARY.kvl THREADS OUTPUT.raw
   writes every texture's image in library order, the bytes `kvl render --raw` writes. */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>

#define KVL_RUNTIME_IMPLEMENTATION
#include "runtime/kvl_runtime.h"

typedef struct job {
    const unsigned char *lib;
    unsigned long size;
    int count;
    unsigned char *images;       /* every texture's image, in library order */
    const unsigned long *offset; /* where texture i's image starts in `images` */
    pthread_mutex_t lock;
    int next;   /* the next texture to make */
    int status; /* the first status other than KVL_OK */
} job;

/* Takes textures one at a time until none is left: a thread that gets small textures makes
   more of them. */
static void *worker(void *arg) {
    job *j = (job *)arg;
    unsigned char *scratch = (unsigned char *)malloc(KVL_MAX_BYTES);
    int i, status;
    for (;;) {
        pthread_mutex_lock(&j->lock);
        i = j->next++;
        pthread_mutex_unlock(&j->lock);
        if (i >= j->count) break;
        status = scratch ? kvl_generate(j->lib, j->size, i, j->images + j->offset[i], scratch)
                         : KVL_E_INVALID;
        if (status != KVL_OK) {
            pthread_mutex_lock(&j->lock);
            if (j->status == KVL_OK) j->status = status;
            pthread_mutex_unlock(&j->lock);
        }
    }
    free(scratch);
    return NULL;
}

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

/* Writes the images into a temporary file and renames it over NAME once it is complete. */
static int write_all(const char *name, const unsigned char *bytes, unsigned long n) {
    char temporary[4096];
    FILE *f;
    int ok;
    if (snprintf(temporary, sizeof temporary, "%s.part", name) >= (int)sizeof temporary) return 0;
    f = fopen(temporary, "wb");
    if (!f) return 0;
    ok = fwrite(bytes, 1, n, f) == n;
    ok = fclose(f) == 0 && ok;
    if (ok) ok = rename(temporary, name) == 0;
    if (!ok) remove(temporary);
    return ok;
}

int main(int argc, char **argv) {
    job j;
    pthread_t *threads;
    unsigned long *offset, total = 0;
    int i, w, h, n, started = 0, failed = 0;
    if (argc != 4 || (n = atoi(argv[2])) < 1 || n > 1024) {
        fprintf(stderr, "usage: threads LIBRARY.kvl THREADS(1..1024) OUTPUT.raw\n");
        return 2;
    }
    j.lib = read_all(argv[1], &j.size);
    j.count = j.lib ? kvl_count(j.lib, j.size) : KVL_E_INVALID;
    if (j.count < 0) {
        fprintf(stderr, "threads: %s is not a library (%d)\n", argv[1], j.count);
        return 1;
    }
    offset = (unsigned long *)malloc(sizeof *offset * ((size_t)j.count + 1));
    threads = (pthread_t *)malloc(sizeof *threads * (size_t)n);
    if (!offset || !threads) return 1;
    for (i = 0; i < j.count; i++) {
        if (kvl_size(j.lib, j.size, i, &w, &h) != KVL_OK) return 1;
        offset[i] = total;
        total += 3UL * (unsigned long)w * (unsigned long)h;
    }
    j.images = (unsigned char *)malloc(total + 1);
    if (!j.images) return 1;
    j.offset = offset;
    j.next = 0;
    j.status = KVL_OK;
    pthread_mutex_init(&j.lock, NULL);
    for (i = 0; i < n; i++) {
        if (pthread_create(&threads[i], NULL, worker, &j) != 0) break;
        started++;
    }
    if (started == 0) worker(&j); /* no thread could start: make them here */
    for (i = 0; i < started; i++) pthread_join(threads[i], NULL);
    if (j.status != KVL_OK) {
        fprintf(stderr, "threads: a texture of %s failed with status %d\n", argv[1], j.status);
        failed = 1;
    } else if (!write_all(argv[3], j.images, total)) {
        fprintf(stderr, "threads: cannot write %s\n", argv[3]);
        failed = 1;
    }
    pthread_mutex_destroy(&j.lock);
    free(j.images);
    free(threads);
    free(offset);
    free((void *)j.lib);
    return failed;
}
