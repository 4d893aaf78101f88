// What every tool's frame shares: the suite's notice line and the two banner
// lines with the empty line after them.
#pragma once

extern const char NoticeLine[];

// `banner`, NoticeLine and an empty line.
void WriteBannerLines(const char* banner);
