/* The base runtime (kvl_runtime.h with KVL_NO_EXTENSIONS), built as C: base_runtime.c. */
#ifndef KVL_BASE_RUNTIME_H
#define KVL_BASE_RUNTIME_H

#include "runtime/kvl_runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

int base_runtime_count(const unsigned char *lib, unsigned long size);
int base_runtime_generate(const unsigned char *lib, unsigned long size, int index,
                          unsigned char *rgb, unsigned char *scratch);
/* The number of operators in its table, and the second byte of operator op's row (its record
   length and flags; 128 for an operator left out). */
int base_runtime_operators(void);
int base_runtime_row(int op);
/* Sets its text hook, which is its own. */
void base_runtime_use_text_hook(kvl_text_fn hook);

#ifdef __cplusplus
}
#endif

#endif
