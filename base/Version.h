// The suite's version, the one place it is written: the banners take it from
// here, and the release script reads this line for the package's record and
// the names of the release files. Plain preprocessor text, so that the
// assembly sources can include it too.
#pragma once

#define VELQUOR_VERSION "1.0"
