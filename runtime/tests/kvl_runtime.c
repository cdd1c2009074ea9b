/* The runtime's implementation as one C unit, for the programs and tests that link it. */
#define KVL_RUNTIME_IMPLEMENTATION
#include "runtime/kvl_runtime.h"
