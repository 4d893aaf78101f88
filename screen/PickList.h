// The list-selection dialog: a shadowed box that says "Please Wait..."
// while the caller adds items, then one page of them in an inner frame with
// a selection bar, scroll markers and clickable control labels. Keys, clicks
// and dragging the bar move through the list; Enter or Ok chooses, Esc or
// Cancel gives up, F1 calls a help procedure. The choice is left in PickIndex,
// PickText and PickData.
#pragma once

#include "base/ShortStr.h"
#include "runtime/NearObject.h"
#include "screen/ButtonBar.h"
#include "screen/KeyIn.h"
#include "screen/MouseIn.h"
#include "screen/WinBox.h"

// One set of results for every pick list: the 1-based position of the
// chosen item in the whole list (0 when the user gave up), its text and its
// data string.
extern uint16_t PickIndex;
extern ShortStr PickText;
extern ShortStr PickData;

void ClearPick();
// The help procedure of a list that has none: a box that says so, with OK.
void NoHelpBox(uint8_t argument);
// A help procedure's box: the line centred in white on the background over
// the screen, with an OK button; colours, cursor, pointer and what lay
// beneath are put back once OK is chosen.
struct HelpNote {
    Rect box;
    const char* title;
    const char* line;
    uint8_t background;
};
void HelpNoteBox(const HelpNote& note);

// The texts are counted strings in blocks of their own length: a list of a
// hundred items must fit the near heap beside everything else.
struct PickItem : runtime::NearObject {
    PickItem* Next;
    PickItem* Previous;
    uint8_t* Text;
    uint8_t* Data;  // none until SetItemData
};

constexpr uint8_t kMaxPageRows = 50;

// Created by Init, run once, destroyed by Done. The virtual operations are
// declared in the order of their slots in the table, and the fields in their
// documented order, which the object's layout keeps.
class PickList final : public runtime::NearObject {
public:
    // 0 coordinates take the defaults; help nullptr means NoHelpBox.
    static PickList* Init(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const ShortStr& title, HelpProcedure help);

    // Items and data strings offered while the near heap's largest free
    // block is below 10240 bytes are dropped.
    virtual void AddItem(const ShortStr& text);
    virtual void SetItemData(const ShortStr& text);  // of the item added last
    virtual void SetStart(uint16_t n);  // ignored above ItemCount
    virtual void Run();
    virtual void BuildPage();
    virtual void AddControl(const ShortStr& label, KeyStroke key, uint8_t& zone);
    // Frees the items, closes the box, puts back colours, cursor, hot zones
    // and pointer as Init found them, and frees the object.
    virtual void Done();

    uint8_t ListLeft, ListRight;  // window-relative columns of the rows
    uint8_t RowsOnPage;
    uint8_t Selected;  // page row, 1-based
    uint8_t RowsPerPage;
    uint8_t ItemWidth;
    uint8_t X1, Y1, X2, Y2;
    uint16_t ItemCount;
    PickItem* Cursor;
    PickItem* FirstItem;
    PickItem* LastItem;
    PickItem* PageTop;  // while items are added, the one added last
    HelpProcedure HelpProc;
    bool FrameDrawn;
    bool ResetToFirst;
    bool SavedEnterPicksZone;
    bool Finished;
    bool PointerShown;
    uint8_t SavedZones[kHotZoneBytes];
    PickItem* RowItem[kMaxPageRows];  // rows 1..50 at 0..49

private:
    PickList(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const ShortStr& title, HelpProcedure help);
    void DrawPage();
    void DrawRow(uint8_t row);
    void DrawControls();
    void LineUp();
    void LineDown();
    void PageUp();
    void PageDown();
    void Choose();
};
