// The file-reading half of the help viewer: VQGUIDE.HLP read line by line,
// one topic's text loaded into a list of lines, and the index of every topic
// for the topic list. Nothing here touches the screen.
//
// The file: its first line's first word is the signature; a line starting
// with a full stop opens a topic (".NAME Title"); every other line is text of
// the topic above it. Lines are read up to 255 characters and kept up to 70.
#pragma once

#include "base/ShortStr.h"

namespace helpfile {

constexpr uint8_t kStoredWidth = 70;    // characters kept of a line or entry
constexpr uint16_t kMaxKept = 101;      // lines of a topic, entries of the index
constexpr uint16_t kBufferBytes = 512;  // one sector's worth per DOS read

extern const char kSignature[];  // "\\HELPFILE//"

// A help file open for reading, with its read-ahead buffer.
struct HelpText {
    uint16_t handle;
    uint16_t filled;
    uint16_t next;
    bool atEnd;  // end of the file or a Ctrl-Z met
    char buffer[kBufferBytes];
};

// Opens the file for reading in compatibility sharing mode; the DOS error
// code, 0 when open.
[[nodiscard]] uint16_t OpenHelpText(const ShortStr& name, HelpText& file);
void CloseHelpText(HelpText& file);
// No line left: the end of the file or a Ctrl-Z next.
bool HelpTextEnd(HelpText& file);
// The next line without its CR LF, cut to 255 characters (the rest skipped).
// A read error ends the program with the run time's disk-read error.
ShortStr ReadHelpLine(HelpText& file);

// A line of the loaded topic and an entry of the topic index are the same
// record, so that one routine fills, reads and frees either list.
struct TextRecord {
    TextRecord* next;
    TextRecord* prev;
    uint8_t length;
    char text[kStoredWidth];
};
using HelpLine = TextRecord;
using TopicEntry = TextRecord;

// The loaded topic.
extern HelpLine* FirstLine;
extern HelpLine* LastLine;
extern uint16_t LineCount;
extern uint16_t MaxLineLen;  // as read, before the cut to 70
extern ShortStr TopicTitle;
extern ShortStr TopicName;  // the topic to load
extern bool HelpValid;
extern bool HelpHasTopics;  // LoadTopic met a header line: false for a file that has none

// The topic index, in file order.
extern TopicEntry* FirstEntry;
extern TopicEntry* LastEntry;
extern uint16_t TopicCount;
extern uint16_t TopicMaxLen;  // as read, before the cut to 70

ShortStr LineText(const HelpLine& line);
inline ShortStr EntryText(const TopicEntry& entry) { return LineText(entry); }

void AddHelpLine(const ShortStr& text);
void AddTopicEntry(const ShortStr& text);
void FreeHelpLines();
void FreeTopicEntries();

// With the file open at its start: tests the signature, finds TopicName and
// reads its title and text (or the two-line "No Help" text); closes the file.
void LoadTopic(HelpText& file);
// Opens the file, reads every header line into the index, closes it. The DOS
// error code of the open, 0 when the index was read.
[[nodiscard]] uint16_t ScanTopics(const ShortStr& name);

}  // namespace helpfile
