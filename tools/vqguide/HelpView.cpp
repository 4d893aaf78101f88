#include "tools/vqguide/HelpView.h"

#include "common/FilePath.h"
#include "common/TextHelpers.h"
#include "platform/Pc.h"
#include "runtime/Runtime.h"
#include "screen/ButtonBar.h"
#include "screen/ColourSet.h"
#include "screen/CursorCtl.h"
#include "screen/MouseIn.h"
#include "screen/PickList.h"
#include "screen/Scr.h"
#include "tools/vqguide/HelpFile.h"

namespace helpview {

using namespace helpfile;
namespace colour = pc::video::colour;

Rect HelpBox;
ShortStr HelpPath;
bool PointerWasShown;
uint8_t LinesPerPage;
bool AtEnd;
uint16_t TopicIndex;

namespace {

constexpr KeyStroke kTopicsKey = 'T';
constexpr char kTopicsLetter = 'T';
constexpr char kCancelLetter = 'C';
constexpr char kPageDownLetter = 'D';
constexpr char kOkLetter = 'O';
constexpr uint8_t kButtonRows = 5;  // below the text: the end marker, the buttons and their shadows
constexpr uint8_t kMoreFromRight = 10;
constexpr uint8_t kEndFromRight = 14;
constexpr Rect kWaitBox{17, 10, 58, 14};
constexpr uint8_t kErrorBoxRows = 8;  // bottom row less top row
constexpr Rect kListHelpBox{20, 8, 55, 16};
// The topic list's box: from column 15, 45 columns wide, a row above and
// below the help box; wider for titles of more than 40 characters, up to 60.
constexpr int16_t kListLeft = 15;
constexpr int16_t kListWidth = 45;
constexpr int16_t kListFrameRows = 6;  // of the list's box that hold no item
constexpr uint16_t kListTitleMost = 60;
constexpr uint16_t kListTitleRoom = 40;
constexpr int16_t kItemRoomLess = 5;

HelpLine* PageTop;
bool IndexBuilt;
HelpText Help;  // its buffer kept off the stack

ShortStr Quoted(const char* before, const ShortStr& path, const char* after) {
    ShortStr message(before);
    return message.Append('"').Append(ShortenPath(path, kPathShown)).Append('"').Append(after);
}

void RunOkBar() {
    ButtonBar* bar = ButtonBar::Init("O", kOkLetter);
    bar->Run();
    ButtonBar::Free(bar);
}

// One help page after another until Esc, CANCEL or Topics.
void ShowPages() {
    do {
        // The page is written straight into video memory: no pointer over it.
        MouseHide();
        DrawHelpPage();
        MouseShow();
        ButtonBar* bar = ButtonBar::Init("UDC", AtEnd ? kCancelLetter : kPageDownLetter);
        bar->AddButton("Topics", kTopicsLetter, kTopicsKey);
        bar->Run();
        ButtonBar::Free(bar);
        if (InputKey == keystroke::kPgDn) HelpPageDown();
        if (InputKey == keystroke::kPgUp) HelpPageUp();
    } while (InputKey != keystroke::kEsc && InputKey != kTopicsKey);
}

void ChooseTopic() {
    if (!IndexBuilt) {
        PleaseWait("Scanning topics - ");
        uint16_t error = ScanTopics(HelpPath);
        if (error != 0) runtime::RunError(error);
        RestoreRegion();
        IndexBuilt = true;
        TopicIndex = 1;
    }
    ShowTopicList();
    if (PickIndex == 0) {
        InputKey = keystroke::kEsc;
    } else {
        TopicName = PickData;
        TopicIndex = PickIndex;
    }
}

// Each topic read afresh from the file and shown, until Esc or a cancelled
// topic list; a file that cannot be read ends it after its error box.
void ShowTopics() {
    do {
        PleaseWait("Searching help file -");
        if (OpenHelpText(HelpPath, Help) != 0) {
            RestoreRegion();
            ErrorBox(Quoted("Error opening ", HelpPath, ""));
            return;
        }
        LoadTopic(Help);
        if (!HelpValid || !HelpHasTopics) {
            RestoreRegion();
            ErrorBox(Quoted("File ", HelpPath, HelpValid ? " holds no topics" : " is not a valid help file"));
            return;
        }
        RestoreRegion();
        PushColour();
        UseReverse(colour::kYellow, colour::kBlue);
        OpenShadowBox(HelpBox, TopicTitle);
        UseNormal(colour::kWhite, colour::kBlue);
        ScrClear();
        LinesPerPage = uint8_t(WinHeight - kButtonRows);
        PageTop = FirstLine;
        MouseShow();

        ShowPages();

        MouseHide();
        if (InputKey == kTopicsKey) ChooseTopic();
        FreeHelpLines();
        RestoreRegion();
        PopColour();
    } while (InputKey != keystroke::kEsc);
}

uint8_t OrDefault(uint8_t value, uint8_t fallback) { return value != 0 ? value : fallback; }

}  // namespace

void ShowHelp(const ShortStr& fileName, const ShortStr& topic, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
    IndexBuilt = false;
    if (!MouseReady) MouseInit();
    PointerWasShown = MouseShown();
    while (MouseShown()) MouseHide();

    HelpBox.x1 = OrDefault(x1, kDefaultLeft);
    HelpBox.y1 = OrDefault(y1, kDefaultTop);
    HelpBox.x2 = OrDefault(x2, uint8_t(HelpBox.x1 + kDefaultWidth));
    HelpBox.y2 = OrDefault(y2, uint8_t(HelpBox.y1 + kDefaultHeight));
    PushCursor();
    HideCursor();
    TopicName = topic;

    HelpPath = LocateFile(fileName);
    if (!IsFileEntry(HelpPath)) {
        ErrorBox(Quoted("Help file ", HelpPath, " not found"));
    } else {
        ShowTopics();
    }
    FreeTopicEntries();
    PopCursor();
    if (PointerWasShown) MouseShow();
}

void ErrorBox(const ShortStr& message) {
    PushColour();
    SetColour(colour::kYellow, colour::kRed);
    OpenShadowBox(Rect{HelpBox.x1, HelpBox.y1, HelpBox.x2, int16_t(HelpBox.y1 + kErrorBoxRows)}, "Error");
    UseAlert(colour::kYellow, colour::kRed);
    ScrClear();
    ScrGoto(1, 2);
    ScrWrite(CenterText(message, WinWidth));
    RunOkBar();
    PopColour();
    RestoreRegion();
}

void PleaseWait(const ShortStr& text) {
    PushColour();
    SetColour(colour::kWhite, colour::kLightGreen);
    SaveRegion(kWaitBox);
    DrawFrame(kWaitBox, ShortStr());
    ScrClear();
    ScrWriteLn(ShortStr());
    ShortStr line = text;
    ScrWrite(CenterText(line.Append("Please wait..."), int16_t(WinWidth - 1)));
    PopColour();
}

// The lines share one left margin, from the topic's longest line as read,
// so that the text is centred as a block. A line longer than the window
// (the margin then comes out below 1) starts in column 1 and is cut at the
// window's edge rather than run on into the row below.
void DrawHelpPage() {
    AtEnd = false;
    ScrClear();
    if (FirstLine == nullptr) {
        AtEnd = true;
    } else {
        int16_t margin = int16_t((int16_t(WinWidth) - int16_t(MaxLineLen)) / 2);
        uint8_t column = margin < 1 ? 1 : uint8_t(margin);
        const HelpLine* line = PageTop;
        for (uint8_t row = 1; row <= LinesPerPage; ++row) {
            ShortStr text = LineText(*line);
            uint8_t room = uint8_t(WinWidth - column + 1);
            if (text.Length() > room) text.SetLength(room);
            ScrGoto(column, row);
            ScrWrite(text);
            if (line == LastLine) {
                AtEnd = true;
                break;
            }
            line = line->next;
        }
    }
    if (AtEnd) {
        ScrGoto(uint8_t(WinWidth - kEndFromRight), uint8_t(LinesPerPage + 1));
        ScrWrite("[End of Help]");
    } else {
        ScrGoto(uint8_t(WinWidth - kMoreFromRight), uint8_t(LinesPerPage + 1));
        ScrWrite("[More...]");
    }
}

void HelpPageUp() {
    for (uint8_t i = 0; i < LinesPerPage && PageTop != nullptr && PageTop->prev != nullptr; ++i) PageTop = PageTop->prev;
}

void HelpPageDown() {
    if (AtEnd) return;
    for (uint8_t i = 0; i < LinesPerPage && PageTop != nullptr && PageTop->next != nullptr; ++i) PageTop = PageTop->next;
}

void ShowTopicList() {
    int16_t left = kListLeft;
    int16_t top = int16_t(HelpBox.y1 - 1);
    int16_t right = int16_t(left + kListWidth);
    int16_t bottom = int16_t(HelpBox.y2 + 1);
    int16_t height = int16_t(bottom - top);
    // A short list: the box shrinks to fit, the odd row taken off the bottom.
    if (height - (kListFrameRows + 1) > int16_t(TopicCount)) {
        int16_t spare = int16_t(height - kListFrameRows - int16_t(TopicCount));
        top = int16_t(top + spare / 2);
        bottom = int16_t(bottom - (spare + 1) / 2);
    }
    if (TopicMaxLen > kListTitleMost) TopicMaxLen = kListTitleMost;
    if (TopicMaxLen > kListTitleRoom) {
        int16_t widen = int16_t((TopicMaxLen - kListTitleRoom) / 2);
        left = int16_t(left - widen);
        right = int16_t(right + widen);
    }
    PickList* list = PickList::Init(uint8_t(left), uint8_t(top), uint8_t(right), uint8_t(bottom), "Help Topics",
                                    TopicListHelp);
    uint8_t room = uint8_t(right - left - kItemRoomLess);
    for (const TopicEntry* entry = FirstEntry; entry != nullptr; entry = entry->next) {
        ShortStr text = EntryText(*entry);
        list->AddItem(DeleteWordAt(text, 1).Sub(1, room));
        list->SetItemData(WordAt(text, 1));
    }
    // A list cut short still serves; one that could take no topic at all
    // would close at once with no word of why.
    if (list->ItemCount == 0 && FirstEntry != nullptr) runtime::RunError(runtime::error::kHeapOverflow);
    list->SetStart(TopicIndex);
    list->Run();
    list->Done();
}

void TopicListHelp(uint8_t) {
    static constexpr HelpNote kListHelp{kListHelpBox, "Help Topic List Help", "Select a topic from the list",
                                        colour::kLightGreen};
    HelpNoteBox(kListHelp);
}

}  // namespace helpview
