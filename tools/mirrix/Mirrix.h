// The copier's state for the whole run, shared by its main routine, the
// per-file run and the questions.
#pragma once

#include "base/ShortStr.h"
#include "tools/mirrix/FileList.h"

extern bool OptDirOfInput;    // /D
extern bool OptMustExist;     // /E
extern bool OptForce;         // /F
extern bool OptFlag;          // /F:nnn
extern bool OptPause;         // /P
extern bool OptPauseOnError;  // /PE
extern bool OptSizeLarger;    // /S
extern bool OptTest;          // /TEST
extern ShortStr FlagAttr;
extern SortKey SortOrder;
extern uint16_t ExitCode;  // 1 once a file was copied; 99 on abort

extern ShortStr InSpec, OutSpec, InName, OutName;
// Asked once: nothing in a run makes or removes a directory.
extern bool OutSpecIsDirectory;
extern bool OutExists;
extern bool CopyDone;

constexpr uint16_t kAbortExitCode = 99;

void ShowBanner();
[[noreturn]] void ReportAndExit(bool showSyntax, const ShortStr& message);

// The per-file run for entry i.
void CopyEntry(int16_t i);

bool ConfirmUpdate();
void AskRecovery();
void FlagOutput(const ShortStr& attr);
