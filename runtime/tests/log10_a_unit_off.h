/* A C library whose log10 is one unit in the last place below the true value wherever the
   result is not exact: the toolchain check must find the Radial glow layers that this moves.
   Given to the compiler with -include, ahead of everything else. */
#include <math.h>
#define log10(x) (log10(x) == floor(log10(x)) ? log10(x) : nextafter(log10(x), -HUGE_VAL))
