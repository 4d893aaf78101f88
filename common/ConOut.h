// All line output of a tool goes to DOS standard output through here, so that
// it can be redirected. A device gets each text at once; a file gets it in
// 128-byte blocks. A failed write ends the tool with a run-time error.
#pragma once

#include "base/ShortStr.h"

extern bool ConOutOpen;  // false until the first write; the exit step closes it

void ConOutStart();

// Hands DOS what the buffer holds: before a child program writes to the
// same standard output, so that its lines come after the tool's.
void ConFlush();

void ConWrite(const ShortStr& text);
void ConWrite(const char* text);
void ConWriteLn(const ShortStr& text);
void ConWriteLn(const char* text);
void ConWriteLn();
