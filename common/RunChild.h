// Starting another program: the memory above the heap's top goes to DOS for
// the child, the system's interrupt handlers come back while it runs, and
// both are taken back afterwards. No message is written; the caller reads
// the results.
#pragma once

#include "base/ShortStr.h"

extern uint16_t ChildMemError;    // 0, or the DOS error of the last resize of the block
extern uint16_t ChildStartError;  // DOS error of the last start; 0 when the child ran

void ShrinkProgramBlock();   // the block ends at the heap's top
void RestoreProgramBlock();  // the block ends at the heap's end again

// `program` is the full name of a .COM or .EXE file, `tail` its parameters.
void RunChild(const ShortStr& program, const ShortStr& tail);

// The last child's return code (low byte) and how it ended (high byte:
// 0 normally, 1 by Ctrl-C, 2 by a critical error, 3 staying resident).
uint16_t ChildReturnWord();
