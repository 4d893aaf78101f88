// What every tool's frame shares: the suite's notice line and the two banner
// lines with the empty line after them.
#pragma once

extern const char NoticeLine[];
// What a tool says, followed by " on " and the name, where it reads back a
// change that DOS answered done to and finds it not made (DOSBox's DOS with
// attributes and time stamps): the same words in every tool.
extern const char ChangeNotMade[];

// `banner`, NoticeLine and an empty line.
void WriteBannerLines(const char* banner);
