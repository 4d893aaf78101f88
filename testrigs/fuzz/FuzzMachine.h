// What the fuzz targets share: the input read as a stream of bytes (zeros
// past its end, so that every input means some machine), a virtual PC set
// up from it, and a run of a program on it in which a problem of the rig is
// a finding like any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/ShortStr.h"
#include "platform/virtual_pc/VirtualPc.h"

namespace fuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
    uint16_t Word() { return uint16_t(Byte() | Byte() << 8); }
    uint32_t Long() { return uint32_t(Word()) | uint32_t(Word()) << 16; }
    std::string Bytes(size_t count);
    // A text of at most `limit` bytes, its length first; never a NUL in it.
    std::string Text(size_t limit);

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// The command tail as the program prefix holds it: the length byte as some
// program may have set it (any value), and the 127 bytes behind it at most.
struct Tail {
    uint8_t length = 0;
    std::string text;
};
Tail ReadTail(Input& in);

// What the input asked of the machine, for the checks after a run.
struct Setup {
    bool stdoutFile = false;  // else the console, where the lines show on the screen
    bool stdoutFails = false;
    bool ctrlBreak = false;
    bool closeFails = false;  // the rig keeps a handle whose close failed
    bool anyFault = false;    // the same question may get another answer
    uint16_t memoryTop = 0;   // the end of the program's block, when set
};

// The machine: DOS version, date, standard output (device or file, failing
// or not, a Ctrl-Break at a write), memory, video, expanded memory, the
// print-screen byte, drives A: and D: beside C:, the current drive.
Setup SetUpMachine(vpc::VirtualPc& machine, Input& in);
// A directory tree on C: of up to 24 entries (names, attributes, sizes,
// stamps), a volume label, the current directory, PATH, DPATH, the
// program's own name and a FLAG.EXE. Returns the directories, each full
// with its final backslash, the roots of the drives first.
std::vector<std::string> SetUpFiles(vpc::VirtualPc& machine, Input& in);

// Every entry in `directories` by its full name.
std::map<std::string, vpc::FileInfo> Snapshot(vpc::VirtualPc& machine, const std::vector<std::string>& directories);
// Keys typed ahead and late, then Ctrl-C late for every question the tool
// may still ask: each of the suite's questions ends at a Ctrl-C.
void SetUpKeys(vpc::VirtualPc& machine, Input& in);
// Up to three failing DOS file calls.
void SetUpFaults(vpc::VirtualPc& machine, Input& in, Setup& setup);

// The boxes of CLOKEX and VQGUIDE stand at places of an 80-column screen,
// the only width the suite is made for: a 40-column mode becomes its
// 80-column twin.
void EightyColumns(vpc::VirtualPc& machine);

// What the user had on the screen: every cell of the visible page from a
// pattern of the input, the cursor on a row from which two more lines fit
// without a scroll, and a cursor shape. Returns the cursor's row (1-based).
uint8_t SetUpScreen(vpc::VirtualPc& machine, Input& in);

// Runs `program` as the main routine with `tail` in the prefix; returns the
// ERRORLEVEL. A RigError ends the process with its message.
int Run(vpc::VirtualPc& machine, const Tail& tail, const std::function<void()>& program);

// What a program must leave as it found it: the vector table, the text
// screen's cells, the BIOS's video state (mode, cursor places, shape, rows)
// and the cursor shape last set, the keys in the BIOS queue.
struct Surface {
    std::string vectors;
    std::string screen;
    uint8_t columns = 80, rows = 25;
    std::string video;
    uint16_t cursorShape = 0;
    std::vector<uint16_t> queue;
};
Surface Look(vpc::VirtualPc& machine);
// The first difference of `what` as a finding: a vector by its number, a
// cell by its row and column. Rows from `changeableRow` to
// `changeableRow + changeableRows - 1` may differ, and the rest of the
// cursor's line may be blank.
void ExpectSameVectors(const Surface& before, const Surface& after);
void ExpectSameScreen(const Surface& before, const Surface& after, uint8_t changeableRow = 0,
                      uint8_t changeableRows = 0);
void ExpectSameVideo(const Surface& before, const Surface& after, bool cursorPlace);
// A key the program itself put into the queue (character and the scan code
// of Esc, as the viewer stuffs them) must not be left for the next program.
void ExpectNoStuffedKeys(const Surface& after);

// The user at a program that waits: each time it finds the keyboard empty,
// the next step of a script read from the input (a key, a mouse event, a
// click, some looks of nothing while time passes); once the script is done,
// `endKey` at every look, and a program that still waits after many of them
// is a finding. Buttons held down are let go while the program waits for
// the pointer, giving its time away.
class User {
public:
    User(vpc::VirtualPc& machine, Input& in, uint16_t endKey);
    void Attach();

private:
    struct Step {
        uint8_t kind;
        uint16_t a, b, c, d;
    };
    void Next();
    vpc::VirtualPc& machine_;
    std::deque<Step> steps_;
    uint16_t endKey_;
    uint32_t idle_ = 0, ends_ = 0;
    uint16_t release_ = 0, x_ = 0, y_ = 0;
    uint16_t held_ = 0;  // buttons down
    uint32_t heldWaits_ = 0;
    void LetGo();
};

// The checks of every run: nothing on standard error, the run time's
// vectors gone, no file handle open (unless a close failed), and an
// ERRORLEVEL from `codes`, Ctrl-Break's, or that of a run-time error line.
void CheckEnd(vpc::VirtualPc& machine, const Setup& setup, int code, const std::vector<int>& codes);
bool EndsWithRuntimeError(const std::string& output, int code);

// Reports a broken expectation, with what `Context` says of the input, and
// ends the process. With FUZZ_SHOW set in the environment, Show prints too.
[[noreturn]] void Fail(const std::string& what);
extern std::string Context;
bool Showing();
void Show(const std::string& what);

std::string Text(const ShortStr& s);

}  // namespace fuzz
