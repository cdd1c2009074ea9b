/* The runtime built with KVL_NO_EXTENSIONS, the base runtime, behind functions of its own
   names, for the tests that compare it with the runtime of every operator. */
#define KVL_NO_EXTENSIONS
#define KVL_RUNTIME_STATIC
#define KVL_RUNTIME_IMPLEMENTATION
#include "runtime/tests/base_runtime.h"

#include "runtime/kvl_runtime.h"

int base_runtime_count(const unsigned char *lib, unsigned long size) {
    return kvl_count(lib, size);
}

int base_runtime_generate(const unsigned char *lib, unsigned long size, int index,
                          unsigned char *rgb, unsigned char *scratch) {
    return kvl_generate(lib, size, index, rgb, scratch);
}

int base_runtime_operators(void) { return KVL__UNNAMED_GENERATOR; }

int base_runtime_row(int op) { return kvl__operators[op][1]; }

void base_runtime_use_text_hook(kvl_text_fn hook) { kvl_text_hook = hook; }
