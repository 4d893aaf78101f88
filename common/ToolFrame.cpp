#include "common/ToolFrame.h"

#include "common/ConOut.h"

const char NoticeLine[] = "Velquor utilities for DOS - free to copy and share";
const char ChangeNotMade[] = "DOS did not make the change it reported";

void WriteBannerLines(const char* banner) {
    ConWriteLn(banner);
    ConWriteLn(NoticeLine);
    ConWriteLn();
}
