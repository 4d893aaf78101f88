// The help viewer proper: a topic of the help file in a large shadowed box,
// a page at a time, with PgUp, PgDn, CANCEL and Topics buttons below it;
// Topics opens the list of all topics, and a choice there shows that topic
// the same way, until the user cancels. Problems with the file are shown in
// an error box. Everything it draws it puts back.
#pragma once

#include "base/ShortStr.h"
#include "screen/WinBox.h"

namespace helpview {

constexpr uint8_t kDefaultLeft = 5;
constexpr uint8_t kDefaultTop = 5;
constexpr uint8_t kDefaultWidth = 70;   // right column less left column
constexpr uint8_t kDefaultHeight = 15;  // bottom row less top row
constexpr uint8_t kPathShown = 30;      // characters of the path in a message

extern Rect HelpBox;
extern ShortStr HelpPath;
extern bool PointerWasShown;
extern uint8_t LinesPerPage;
extern bool AtEnd;  // the topic's last line is on the page
extern uint16_t TopicIndex;  // the current topic's place in the topic list

// A 0 coordinate takes its default: the box (5, 5, 75, 20). Returns when
// the user cancels.
void ShowHelp(const ShortStr& fileName, const ShortStr& topic, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
// The message centred in a red box with an OK button, until it is chosen.
void ErrorBox(const ShortStr& message);
// Opens the progress box and returns; the caller's RestoreRegion closes it.
void PleaseWait(const ShortStr& text);

// The steps of ShowHelp, on the loaded topic in the help box's interior.
void DrawHelpPage();
void HelpPageUp();
void HelpPageDown();
void ShowTopicList();
void TopicListHelp(uint8_t argument);

}  // namespace helpview
