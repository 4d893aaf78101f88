// The command tail, split before the main routine runs into switches (each
// piece that begins with "/", upper-cased, without the slash) and parameters
// (case kept). All switches are taken out first, wherever they stand.
#pragma once

#include "base/ShortStr.h"

void CmdLineStart();

int16_t CmdSwitchCount();
int16_t CmdParamCount();
// The n-th item, counting from 1; an empty text when there is none.
ShortStr CmdSwitch(int16_t n);
ShortStr CmdParam(int16_t n);
