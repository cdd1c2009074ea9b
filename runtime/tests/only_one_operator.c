/* The runtime with every operator left out but one (the build names the others with
   -DKVL_NO_..., and the kept one by its number as ONLY_OPERATOR), behind one function whose
   name carries that number. The variants test links one of these for each operator. */
#define KVL_RUNTIME_STATIC
#define KVL_RUNTIME_IMPLEMENTATION
#include "runtime/kvl_runtime.h"

#define ONLY_JOIN2(a, b) a##b
#define ONLY_JOIN(a, b) ONLY_JOIN2(a, b)

int ONLY_JOIN(only_operator_generate_, ONLY_OPERATOR)(const unsigned char *lib, unsigned long size,
                                                      int index, unsigned char *rgb,
                                                      unsigned char *scratch) {
    return kvl_generate(lib, size, index, rgb, scratch);
}
