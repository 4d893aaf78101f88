// The program's own view of its arguments: the DOS command tail split into
// words at every character of code 32 or less. A slash means nothing here;
// tools that want switches use CmdLine instead.
#pragma once

#include "common/ShortStr.h"

namespace runtime {

uint8_t ParamCount();
// The n-th word, counting from 1; an empty text when there is none.
ShortStr ParamStr(uint8_t n);

}  // namespace runtime
