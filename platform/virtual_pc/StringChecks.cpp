// On the host, a counted string read past its length stops the run where it
// happened: the host tests and the fuzz targets see it as a crash.
#include <cstdio>
#include <cstdlib>

#include "base/ShortStr.h"

#ifdef VELQUOR_STRING_CHECKS
void ShortStr::PositionFault(uint16_t position, uint8_t length) {
    std::fprintf(stderr, "ShortStr: position %u of a text of length %u\n", unsigned(position), unsigned(length));
    std::abort();
}
#endif
