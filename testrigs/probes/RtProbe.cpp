// RTPROBE what: drives the run time into one of its situations on a real DOS,
// where the virtual PC cannot stand in for the machine code:
//   EXIT     three exit steps, then exit code 7: they run last-installed first
//   DIVIDE   a division by zero: run-time error 200 from the interrupt 0 handler
//   HEAP     near blocks until the data segment is full, then run-time error 203
//   FARHEAP  2,000 file-list entries in far memory, written and read back
//   CRITERR  a critical error (drive B: without a diskette): no prompt, carry
//            set, 150 plus the code for a handle service, FFFFh for an older
//            one, and DOS still answering afterwards
//   WRITEPROT the current drive write-protected: a create by handle and one
//            by FCB each meet the critical error (150, FFFFh)
//   BREAK    a Ctrl-C typed ahead, which DOS notices at its next console
//            call: the exit steps run and the exit code is 255
//   CHILD    runs itself as a child (RTPROBE GIVEN n, n the paragraphs given
//            back above the heap top), which says how much of that it got and
//            ends with 3; then a program that is not there (error 2)
//   KEYS n   reads n keys through the BIOS and shows each as scan code and
//            character, for the rig's keys typed ahead
//   ASK n    the same after emptying the keyboard buffer, as a question
//            does: only keys typed after that count
#include "common/ConOut.h"
#include "common/NumberText.h"
#include "common/RunChild.h"
#include "platform/Pc.h"
#include "runtime/Heap.h"
#include "runtime/ProgramArgs.h"
#include "runtime/Runtime.h"

namespace {

runtime::ExitProc before[3];
void StepA() { runtime::ExitStep = before[0]; ConWriteLn("exit step A"); }
void StepB() { runtime::ExitStep = before[1]; ConWriteLn("exit step B"); }
void StepC() { runtime::ExitStep = before[2]; ConWriteLn("exit step C"); }

void ExitSteps() {
    runtime::ExitProc steps[3] = {StepA, StepB, StepC};
    for (int i = 0; i < 3; ++i) {
        before[i] = runtime::ExitStep;
        runtime::ExitStep = steps[i];
    }
    runtime::ExitProgram(7);
}

volatile int32_t zero;
void Divide() { ConWriteLn(IntToStr(100 / zero)); }

void NearHeap() {
    for (;;) runtime::NearAllocate(4000);
}

void FarHeap() {
    constexpr uint16_t kEntries = 2000, kEntrySize = 32;
    static platform::FarPtr entries[kEntries];
    for (uint16_t i = 0; i < kEntries; ++i) {
        entries[i] = runtime::HeapAllocate(kEntrySize);
        platform::PokeWord(entries[i], i);
        platform::PokeWord(platform::FarPtr{kEntrySize - 2, entries[i].segment}, uint16_t(~i));
    }
    for (uint16_t i = 0; i < kEntries; ++i)
        if (platform::PeekWord(entries[i]) != i ||
            platform::PeekWord(platform::FarPtr{kEntrySize - 2, entries[i].segment}) != uint16_t(~i)) {
            ConWriteLn("far entry lost");
            return;
        }
    uint32_t span = uint32_t(entries[kEntries - 1].segment - entries[0].segment + 2) * pc::memory::kParagraphBytes;
    ConWriteLn(ShortStr("2000 entries over ").Append(IntToStr(int32_t(span))).Append(" bytes"));
    platform::FarPtr buffer = runtime::HeapAllocate(65520);
    runtime::HeapFree(buffer, 65520);
    ConWriteLn("65520-byte buffer taken and given back");
}

platform::Registers CallDos(uint8_t service, const void* name) {
    platform::FarPtr address = platform::AddressOf(name);
    platform::Registers registers{};
    registers.ax = uint16_t(service << 8);
    registers.ds = address.segment;
    registers.dx = address.offset;
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    return registers;
}

void Report(const char* what, const platform::Registers& registers) {
    ShortStr line(what);
    line.Append(": carry ").Append(registers.carry() ? "1" : "0").Append(", AX ").Append(HexDigits(registers.ax, 4));
    ConWriteLn(line);
}

void CriticalError() {
    static const char handleName[] = "B:\\PROBE.TXT";
    Report("open handle", CallDos(pc::dos::kOpen, handleName));
    static char fcb[pc::dos::kFcbBytes] = "\x02PROBE   TXT";  // drive B:, name and extension blank-padded
    Report("open FCB", CallDos(pc::dos::kOpenFcb, fcb));
    platform::Registers drive = CallDos(pc::dos::kGetCurrentDrive, handleName);
    ConWriteLn(ShortStr("current drive afterwards: ").Append(char('A' + drive.al())));
}

// On the current drive, a write-protected diskette: each kind of call meets
// the critical error, and DOS is left with nothing it still has to write.
void WriteProtected() {
    static const char name[] = "NEW.TXT";
    Report("create handle", CallDos(pc::dos::kCreate, name));
    static char fcb[pc::dos::kFcbBytes] = "\x00NEW     TXT";  // the current drive
    Report("create FCB", CallDos(pc::dos::kCreateFcb, fcb));
}

void CtrlBreak() {
    before[0] = runtime::ExitStep;
    runtime::ExitStep = StepA;
    // Into the BIOS queue as if typed: character 3 with the scan code of C.
    platform::Registers key{};
    key.setAh(pc::keyboard::kStore);
    key.cx = uint16_t(pc::keyboard::scan::kC << 8 | pc::keyboard::kCtrlC);
    platform::CallInterrupt(pc::interrupt::kKeyboard, key);
    for (uint16_t i = 0; i < 1000; ++i) {
        platform::Registers status{};
        status.setAh(pc::dos::kInputStatus);
        platform::CallInterrupt(pc::interrupt::kDos, status);
    }
    ConWriteLn("no break noticed");
}

// The program's own full name, which DOS 3 and later put after the environment.
ShortStr OwnName() {
    uint16_t environment = platform::PeekWord(platform::FarPtr{pc::psp::kEnvironment, runtime::PrefixSegment()});
    uint16_t at = 0;
    while (platform::PeekByte(platform::FarPtr{at, environment}) != 0 ||
           platform::PeekByte(platform::FarPtr{uint16_t(at + 1), environment}) != 0)
        ++at;
    ShortStr name;
    at = uint16_t(at + 1 + pc::environment::kNameAfterEnd);  // at + 1: the NUL that closes the strings
    for (; char c = char(platform::PeekByte(platform::FarPtr{at, environment})); ++at) name.Append(c);
    return name;
}

void Child() {
    platform::FarPtr top = runtime::HeapTop();
    uint16_t given = uint16_t(runtime::HeapEnd().segment - top.segment);
    RunChild(OwnName(), ShortStr(" GIVEN ").Append(IntToStr(given)));
    ConWriteLn(ShortStr("child: start error ").Append(IntToStr(ChildStartError)).Append(", return word ")
                   .Append(HexDigits(ChildReturnWord(), 4)));
    RunChild("A:\\NOWHERE.EXE", ShortStr());
    ConWriteLn(ShortStr("missing program: start error ").Append(IntToStr(ChildStartError)));
    runtime::HeapAllocate(65520);  // the heap reaches its old end again
    ConWriteLn("heap usable again");
}

// As the child: how much of what the parent gave back this program's block got.
void Given(const ShortStr& givenText) {
    uint16_t own = uint16_t(platform::PeekWord(platform::FarPtr{pc::psp::kMemoryTop, runtime::PrefixSegment()}) -
                            runtime::PrefixSegment());
    // DOS takes the copy of the environment and the blocks' headers out of it.
    constexpr int32_t kEnvironmentAllowance = 64;  // paragraphs: 1 KB
    int32_t missing = StrToLong(givenText) - own;
    if (missing >= 0 && missing <= kEnvironmentAllowance)
        ConWriteLn("child got what was given back, less its environment");
    else
        ConWriteLn(ShortStr("child: given ").Append(givenText).Append(" paragraphs, got ").Append(IntToStr(own)));
    runtime::ExitProgram(3);
}

platform::Registers Keyboard(uint8_t service) {
    platform::Registers registers{};
    registers.setAh(service);
    platform::CallInterrupt(pc::interrupt::kKeyboard, registers);
    return registers;
}

void ReadKeys(const ShortStr& countText, bool emptyFirst) {
    if (emptyFirst)
        while ((Keyboard(pc::keyboard::kStatus).flags & pc::flags::kZero) == 0) Keyboard(pc::keyboard::kRead);
    for (int32_t i = StrToLong(countText); i > 0; --i)
        ConWriteLn(ShortStr("key ").Append(HexDigits(Keyboard(pc::keyboard::kRead).ax, 4)));
}

}  // namespace

void ProgramMain() {
    ConOutStart();
    ShortStr what = runtime::ParamStr(1);
    if (what == "EXIT") ExitSteps();
    else if (what == "DIVIDE") Divide();
    else if (what == "HEAP") NearHeap();
    else if (what == "FARHEAP") FarHeap();
    else if (what == "CRITERR") CriticalError();
    else if (what == "WRITEPROT") WriteProtected();
    else if (what == "BREAK") CtrlBreak();
    else if (what == "CHILD") Child();
    else if (what == "GIVEN") Given(runtime::ParamStr(2));
    else if (what == "KEYS") ReadKeys(runtime::ParamStr(2), false);
    else if (what == "ASK") ReadKeys(runtime::ParamStr(2), true);
    else ConWriteLn("RTPROBE EXIT|DIVIDE|HEAP|FARHEAP|CRITERR|WRITEPROT|BREAK|CHILD|KEYS|ASK");
}
