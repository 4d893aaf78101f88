#include "common/ToolFrame.h"

#include "common/ConOut.h"

const char NoticeLine[] = "Velquor utilities for DOS - free to copy and share";

void WriteBannerLines(const char* banner) {
    ConWriteLn(banner);
    ConWriteLn(NoticeLine);
    ConWriteLn();
}
