// The program's own view of what DOS gave it: the command tail split into
// words at every character of code 32 or less (a slash means nothing here;
// tools that want switches use CmdLine instead), and the environment.
#pragma once

#include "base/ShortStr.h"

namespace runtime {

uint8_t ParamCount();
// The n-th word, counting from 1; an empty text when there is none.
ShortStr ParamStr(uint8_t n);

// The value of the environment variable `name` (upper case, as the command
// interpreter stores names); empty when it is not set.
ShortStr EnvironmentValue(const char* name);
// The name DOS 3.0 and later put behind the environment: the program's own
// full path. Only meaningful there; DOS 2 leaves nothing behind it.
ShortStr ProgramNameBehindEnvironment();

}  // namespace runtime
