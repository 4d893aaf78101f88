#include "screen/PickList.h"

#include "common/Multitasker.h"
#include "common/TextHelpers.h"
#include "platform/Pc.h"
#include "runtime/Heap.h"
#include "screen/ColourSet.h"
#include "screen/CursorCtl.h"
#include "screen/Scr.h"
#include "screen/WinBox.h"

uint16_t PickIndex;
ShortStr PickText;
ShortStr PickData;

namespace {

using namespace pc::video::colour;

// Below this much in one block the list stops growing, so that the rest of
// the program keeps room to work.
constexpr uint32_t kItemReserve = 10240;

uint8_t* KeepCounted(const ShortStr& text) {
    auto* kept = static_cast<uint8_t*>(runtime::NearAllocate(uint16_t(text.Length() + 1)));
    kept[0] = text.Length();
    for (uint8_t i = 1; i <= text.Length(); ++i) kept[i] = uint8_t(text[i]);
    return kept;
}

void FreeCounted(uint8_t* kept) {
    if (kept != nullptr) runtime::NearFree(kept, uint16_t(kept[0] + 1));
}

ShortStr CountedText(const uint8_t* kept) { return ShortStr(reinterpret_cast<const char*>(kept + 1), kept[0]); }

constexpr uint8_t kDefaultLeft = 15, kDefaultTop = 4, kDefaultWidth = 45, kDefaultHeight = 17;
constexpr uint8_t kRowsBesideList = 5;   // the frame's two edges and the two lines of controls around a blank
constexpr uint8_t kMinItemWidth = 13;    // "[End of List]" fits under the rows
constexpr uint16_t kRowKeyBase = 256;    // row i's zone gives 256 - i
constexpr uint16_t kFirstDragPause = 300;
constexpr uint16_t kDragPauseStep = 100;
constexpr uint8_t kControlsWidth = 28;
constexpr uint8_t kAbsentControl = 3;    // columns left where PgUp or PgDn would stand
constexpr char kHorizontal = char(0xC4);
constexpr char kUpArrow = char(0x18);
constexpr char kDownArrow = char(0x19);

void MoveRight(uint8_t columns) { ScrGoto(uint8_t(ScrCol() + columns), ScrRow()); }

}  // namespace

void ClearPick() {
    PickIndex = 0;
    PickText = ShortStr();
    PickData = ShortStr();
}

void HelpNoteBox(const HelpNote& note) {
    PushColour();
    MouseHide();
    PushCursor();
    HideCursor();
    UseAlert(kWhite, note.background);
    OpenShadowBox(note.box, note.title);
    ScrWriteLn(ShortStr());
    ScrWrite(CenterText(note.line, int16_t(WinWidth - 1)));
    ButtonBar* bar = ButtonBar::Init("O", 'O');
    bar->Run();
    ButtonBar::Free(bar);
    RestoreRegion();
    MouseShow();
    PopCursor();
    PopColour();
}

void NoHelpBox(uint8_t) {
    static constexpr HelpNote kNoHelp{{22, 8, 53, 16}, "Help", "Sorry, no help available", kRed};
    HelpNoteBox(kNoHelp);
}

PickList* PickList::Init(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const ShortStr& title, HelpProcedure help) {
    return new PickList(x1, y1, x2, y2, title, help);
}

PickList::PickList(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const ShortStr& title, HelpProcedure help) {
    HelpProc = help != nullptr ? help : NoHelpBox;
    X1 = x1 != 0 ? x1 : kDefaultLeft;
    Y1 = y1 != 0 ? y1 : kDefaultTop;
    X2 = x2 != 0 ? x2 : uint8_t(X1 + kDefaultWidth);
    Y2 = y2 != 0 ? y2 : uint8_t(Y1 + kDefaultHeight);

    PushColour();
    if (!MouseReady) MouseInit();
    PointerShown = MouseShown();
    while (MouseShown()) MouseHide();
    PushCursor();
    HideCursor();
    UseNormal(kWhite, kBlue);
    OpenShadowBox(Rect{X1, Y1, X2, Y2}, title);
    ScrClear();
    ScrGoto(uint8_t((WinWidth - 14) / 2), uint8_t(WinHeight / 2));
    ScrWrite("Please Wait...");
    ScrGoto(1, 1);

    ItemWidth = kMinItemWidth;
    // A box too low for a list still gets one row; none taller than the
    // rows a page can hold.
    int16_t rows = int16_t(WinHeight - kRowsBesideList);
    RowsPerPage = uint8_t(rows < 1 ? 1 : rows > kMaxPageRows ? kMaxPageRows : rows);
    ItemCount = 0;
    Selected = 1;
    RowsOnPage = 0;
    ListLeft = ListRight = 0;
    Cursor = FirstItem = LastItem = PageTop = nullptr;
    for (PickItem*& item : RowItem) item = nullptr;
    SaveHotZones(SavedZones);
    ResetToFirst = true;
    FrameDrawn = false;
    SavedEnterPicksZone = EnterPicksZone;
    Finished = false;
}

void PickList::AddItem(const ShortStr& text) {
    if (runtime::LargestNearBlock() < kItemReserve) return;
    PickItem* item = new PickItem;
    item->Next = nullptr;
    item->Previous = nullptr;
    item->Text = KeepCounted(text);
    item->Data = nullptr;
    ++ItemCount;
    if (FirstItem == nullptr) {
        FirstItem = item;
    } else {
        LastItem->Next = item;
        item->Previous = LastItem;
    }
    PageTop = LastItem = item;
    if (text.Length() > ItemWidth) ItemWidth = text.Length();
}

void PickList::SetItemData(const ShortStr& text) {
    if (LastItem == nullptr || runtime::LargestNearBlock() < kItemReserve) return;
    FreeCounted(LastItem->Data);
    LastItem->Data = KeepCounted(text);
}

void PickList::SetStart(uint16_t n) {
    if (n == 0 || n > ItemCount) return;
    PageTop = FirstItem;
    while (RowsPerPage < n) {
        for (uint8_t i = 0; i < RowsPerPage; ++i) PageTop = PageTop->Next;
        n = uint16_t(n - RowsPerPage);
    }
    Selected = uint8_t(n);
    ResetToFirst = false;
}

void PickList::BuildPage() {
    for (PickItem*& item : RowItem) item = nullptr;
    RowsOnPage = 0;
    Cursor = PageTop;
    for (uint8_t i = 1; i <= RowsPerPage && Cursor != nullptr; ++i) {
        RowsOnPage = i;
        RowItem[i - 1] = Cursor;
        Cursor = Cursor->Next;
    }
}

void PickList::AddControl(const ShortStr& label, KeyStroke key, uint8_t& zone) {
    MoveRight(1);
    uint8_t start = ScrCol();
    ScrWrite(label);
    ++zone;
    SetHotZone(zone, start, uint16_t(ScrCol() - 1), ScrRow(), ScrRow(), key);
}

void PickList::DrawControls() {
    PushColour();
    MouseHide();
    if (!FrameDrawn) {
        UseSingleFrame();
        DrawFrame(Rect{int16_t(X1 + ListLeft - 1), int16_t(Y1 + 1), int16_t(X1 + ListRight + 1), int16_t(Y2 - 4)},
                  ShortStr());
        // List row 1 is the first row inside that frame.
        SetWindow(Rect{int16_t(X1 + 1), int16_t(Y1 + 2), int16_t(X2 - 1), int16_t(Y2 - 1)});
        UseDoubleFrame();
        FrameDrawn = true;
    }
    bool paged = RowsPerPage < ItemCount;
    uint8_t left = uint8_t((WinWidth - kControlsWidth) / 2);
    uint8_t zone = RowsOnPage;
    UseReverse(kBlue, kGreen);
    ScrGoto(left, uint8_t(WinHeight - 2));
    if (paged) AddControl(" PgUp ", keystroke::kPgUp, zone);
    else MoveRight(kAbsentControl);
    AddControl(" Home ", keystroke::kHome, zone);
    UseReverse(kWhite, kGreen);
    AddControl("  Ok  ", keystroke::kEnter, zone);
    UseReverse(kBlue, kGreen);
    AddControl(" Cancel ", keystroke::kEsc, zone);

    ScrGoto(left, WinHeight);
    if (paged) AddControl(" PgDn ", keystroke::kPgDn, zone);
    else MoveRight(kAbsentControl);
    AddControl(" End  ", keystroke::kEnd, zone);
    AddControl(" Help ", keystroke::kF1, zone);
    AddControl(ShortStr(" ").Append(kUpArrow).Append(' '), keystroke::kUp, zone);
    AddControl(ShortStr(" ").Append(kDownArrow).Append(' '), keystroke::kDown, zone);
    PopColour();
    ScrWrite(" ");
    MouseShow();
}

void PickList::DrawRow(uint8_t row) {
    PushColour();
    MouseHide();
    ScrGoto(ListLeft, row);
    if (row == Selected) UseReverse(kWhite, kCyan);
    else UseNormal(kWhite, kBlack);
    ScrWrite(ShortStr(" ").Append(LeftJustify(CountedText(RowItem[row - 1]->Text), ItemWidth, ' ')).Append(' '));
    PopColour();
    MouseShow();
}

void PickList::DrawPage() {
    PushColour();
    ClearHotZones();
    MouseHide();
    BuildPage();
    if (Selected > RowsOnPage) Selected = RowsOnPage;
    DrawControls();
    for (uint8_t i = 1; i <= RowsPerPage; ++i) {
        if (i <= RowsOnPage) {
            DrawRow(i);
            SetHotZone(i, ListLeft, ListRight, i, i, uint16_t(kRowKeyBase - i));
        } else {
            UseNormal(kWhite, kBlue);
            ScrGoto(ListLeft, i);
            ScrWrite(RepeatChar(' ', int16_t(ItemWidth + 2)));
        }
    }
    if (RowsPerPage < ItemCount) {
        // The markers sit in the frame's bottom edge.
        uint8_t edge = uint8_t(RowsPerPage + 1);
        UseNormal(kWhite, kBlue);
        ScrGoto(ListLeft, edge);
        ScrWrite(RepeatChar(kHorizontal, ItemWidth));
        UseBright(kYellow, kBlue);
        if (RowItem[RowsOnPage - 1] == LastItem) {
            ScrGoto(uint8_t(ListRight - 13), edge);
            ScrWrite("[End of List]");
        } else {
            ScrGoto(uint8_t(ListRight - 9), edge);
            ScrWrite("[More...]");
        }
    }
    MouseShow();
    PopColour();
}

void PickList::LineUp() {
    if (RowItem[Selected - 1]->Previous == nullptr) return;
    if (Selected == 1) {
        PageTop = RowItem[0]->Previous;
        DrawPage();
    } else {
        --Selected;
        DrawRow(Selected);
        DrawRow(uint8_t(Selected + 1));
    }
}

void PickList::LineDown() {
    if (RowItem[Selected - 1]->Next == nullptr) return;
    if (Selected == RowsOnPage) {
        PageTop = RowItem[0]->Next;
        DrawPage();
    } else {
        ++Selected;
        DrawRow(Selected);
        DrawRow(uint8_t(Selected - 1));
    }
}

void PickList::PageUp() {
    if (RowItem[0]->Previous == nullptr) return;
    for (uint8_t i = 0; i < RowsPerPage && PageTop != FirstItem; ++i) PageTop = PageTop->Previous;
    DrawPage();
}

void PickList::PageDown() {
    if (RowItem[RowsOnPage - 1]->Next == nullptr) return;
    for (uint8_t i = 0; i < RowsPerPage && PageTop != LastItem; ++i) PageTop = PageTop->Next;
    DrawPage();
}

void PickList::Choose() {
    PickItem* item = RowItem[Selected - 1];
    PickText = CountedText(item->Text);
    if (item->Data != nullptr) PickData = CountedText(item->Data);
    PickIndex = 1;
    for (PickItem* before = item->Previous; before != nullptr; before = before->Previous) ++PickIndex;
    Finished = true;
}

void PickList::Run() {
    ScrClear();
    SavedEnterPicksZone = EnterPicksZone;
    EnterPicksZone = false;
    MouseShow();
    ListLeft = uint8_t((WinWidth - ItemWidth) / 2);
    ListRight = uint8_t(ListLeft + ItemWidth + 1);
    if (ResetToFirst) {
        PageTop = FirstItem;
        ResetToFirst = false;
    }
    ClearPick();
    if (ItemCount != 0) {
        Finished = false;
        DrawPage();
        while (!Finished) {
            // Dragging the bar: onto the frame row above or below the list it
            // scrolls, slowly at first.
            if (MouseButtonDown(pc::mouse::kButtonLeft) &&
                InRect(MouseWinCol(ClickX), MouseWinRow(ClickY), ListLeft, Selected, ListRight, Selected)) {
                uint16_t delay = kFirstDragPause;
                while (MouseButtonDown(pc::mouse::kButtonLeft)) {
                    const PickItem* selected = RowItem[Selected - 1];
                    uint16_t row = MouseWinRow(MouseY), column = MouseWinCol(MouseX);
                    if (!InRect(column, row, ListLeft, 0, ListRight, uint16_t(RowsOnPage + 4))) break;
                    if (row < Selected) {
                        LineUp();
                        if (row == 0 && delay > 0) {
                            ScrDelay(delay);
                            delay = uint16_t(delay - kDragPauseStep);
                        }
                    } else if (Selected < row && row <= RowsOnPage + 1) {
                        LineDown();
                        if (row > RowsOnPage && delay > 0) {
                            ScrDelay(delay);
                            delay = uint16_t(delay - kDragPauseStep);
                        }
                    }
                    // Held still, or against the list's end: a wait for the pointer.
                    if (RowItem[Selected - 1] == selected) ReleaseTimeSlice();
                }
            }
            GetInput();
            if (InputState == kInputMouse && InputKey != 0 && InputKey >= kRowKeyBase - RowsOnPage) {
                // A click on a row selects it; it does not choose.
                uint8_t old = Selected;
                Selected = uint8_t(kRowKeyBase - InputKey);
                DrawRow(old);
                DrawRow(Selected);
                InputKey = 0;
            }
            if (InputKey == keystroke::kF1) {
                HelpProc(0);
                continue;
            }
            switch (InputKey) {
                case keystroke::kEnter: Choose(); break;
                case keystroke::kEsc:
                    PickIndex = 0;
                    PickText = ShortStr();
                    Finished = true;
                    break;
                case keystroke::kDown: LineDown(); break;
                case keystroke::kUp: LineUp(); break;
                case keystroke::kPgDn: PageDown(); break;
                case keystroke::kPgUp: PageUp(); break;
                case keystroke::kHome:
                    // The first Home goes to the top of the page, the second
                    // to the first item.
                    if (Selected == 1) PageTop = FirstItem;
                    Selected = 1;
                    DrawPage();
                    break;
                case keystroke::kEnd:
                    // The first End goes to the last row of the page, the
                    // second to a page of the last item alone.
                    if (Selected == RowsOnPage && RowItem[RowsOnPage - 1] != LastItem) PageTop = LastItem;
                    BuildPage();
                    Selected = RowsOnPage;
                    DrawPage();
                    break;
                default: break;
            }
        }
    }
    MouseHide();
    EnterPicksZone = SavedEnterPicksZone;
}

void PickList::Done() {
    for (PickItem* item = FirstItem; item != nullptr;) {
        PickItem* next = item->Next;
        FreeCounted(item->Text);
        FreeCounted(item->Data);
        delete item;
        item = next;
    }
    PopColour();
    if (PointerShown) MouseShow();
    PopCursor();
    RestoreHotZones(SavedZones);
    MouseHide();
    RestoreRegion();
    MouseShow();
    delete this;
}
