// A PC that lives in the host process: 1 MB of memory with its vector table,
// BIOS data area and ROM, a DOS that answers through interrupt 21h, and the
// drivers a test installs. A test sets the machine up, runs a tool's real
// main routine on it through the platform seam, and inspects what it did.
//
// One file a service group, as emulators have it:
//   VirtualPc.cpp   memory, vectors and services, a program's run, the seam's view
//   Platform.cpp    the seam (platform/Platform.h) on this machine
//   Handlers.cpp    vectors 00h, 23h, 24h: the system's handlers, and stand-ins
//                   for the run time's (platform/dos/Start.S)
//   Dos.cpp         DOS's core (21h): version, date and time, vectors, standard
//                   output and console, memory block, load-and-execute, the
//                   program segment prefix and environment
//   FileSystem.cpp  DOS's drives and files
//   Video.cpp       BIOS video (10h) and the text screen
//   Keyboard.cpp    BIOS keyboard (16h) and its queue
//   Timer.cpp       the BIOS clock (1Ah) and its tick count, the machine's
//                   time, and the 8254 timer's channel 0 that makes the ticks
//   Ems.cpp         an expanded memory manager (67h)
//   Bios.cpp        the BIOS's machine facts: equipment (11h), memory size
//                   (12h), fixed disks (13h), extended memory (15h), the ROM's
//                   date and model byte
//   Ports.cpp       I/O ports: the game port, the serial ports' registers
//                   and the timer's
//   Mouse.cpp       a mouse driver (33h)
//   Xms.cpp         the multiplex interrupt (2Fh) and an XMS driver behind it
//   Qemm.cpp        the QEMM memory manager's device
//   DesqView.cpp    DESQview's presence call (21h) and time-slice release (15h)
//   Idle.cpp        DOS's idle call (28h) and a host that takes the release
//                   call of multitasking hosts (2Fh AX 1680h)
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/Pc.h"
#include "platform/Platform.h"
#include "platform/virtual_pc/FileSystem.h"

namespace vpc {

// Something the rig itself cannot do or a tool asked of the machine what no
// PC would answer (a service that is not there, a vector to nowhere).
struct RigError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where the machine keeps things (segments).
namespace layout {
constexpr uint16_t kDos = 0x0070;            // DOS's own code, where MS-DOS loads it
constexpr uint16_t kDriverArea = 0x0600;     // device headers of installed drivers
constexpr uint16_t kEnvironment = 0x0780;
constexpr uint16_t kPrefix = 0x0800;         // the program segment prefix
constexpr uint16_t kCode = kPrefix + pc::psp::kParagraphs;  // where the tool's code would be loaded
constexpr uint16_t kData = 0x0900;           // DS = SS
constexpr uint16_t kHeapStart = kData + 0x0400;
constexpr uint16_t kConventionalTop = pc::memory::kConventionalTop;
constexpr uint16_t kRuntimeHandlers = 0xF100;  // stands for the run time's handler code
constexpr uint16_t kHostWindows = 0xDF00;      // near objects outside the machine's memory
constexpr uint16_t kBiosServices = 0xF000;
constexpr uint16_t kBiosEntries = 0xE000;  // offset in kBiosServices of the first entry point
constexpr uint16_t kEntrySpacing = 16;     // bytes from one interrupt's entry point to the next
}  // namespace layout

enum class StdOut { Device, File };

// The video adapter: what the EGA information call (10h, AH 12h BL 10h) and
// the VGA display-combination call (10h, AX 1A00h) find.
enum class Adapter { Mono, Cga, Ega, Vga };

// What a child program started through load-and-execute finds.
struct ChildRun {
    std::string program;           // the name as the tool passed it
    std::string tail;              // its command tail, without the CR
    uint16_t freeParagraphs;       // the memory DOS has for it
    bool runtimeVectorsInPlace;    // the parent's handlers still hooked (they must not be)
};

// How a child ends: its return code, the kind of ending (pc::dos::kEndNormal,
// kEndCtrlC, kEndResident) and what a resident one keeps just above its parent.
struct ChildEnd {
    uint8_t code = 0;
    uint8_t kind = pc::dos::kEndNormal;
    uint16_t residentParagraphs = 0;
};

// How the BIOS runs the timer's channel 0 (see pc::timer): mode 3, the square
// wave, as IBM's does, or mode 2, the rate generator, as SeaBIOS does.
enum class TimerMode { SquareWave, RateGenerator };

// What gives the processor away when a program waits (see InstallIdleHost).
enum class IdleHost { DosIdleOnly, TakesTheRelease };

// A mouse driver: what its reset, button-state and version calls answer.
struct MouseSetup {
    bool answersReset = true;  // AX FFFFh; else the reset says no mouse
    uint16_t buttons = 2;
    uint8_t versionMajor = 8, versionMinor = 20;
    uint8_t type = pc::mouse::kTypeSerial;
    uint8_t irq = 4;
    // The buttons held at each button-state call in turn; the last stays.
    std::vector<uint16_t> buttonStates{0};
};

// One DOS write to standard output, as the tool made it.
struct OutputWrite {
    std::string bytes;
};

class VirtualPc {
public:
    using Service = std::function<void(platform::Registers&)>;
    using Program = std::function<void()>;
    using ChildProgram = std::function<ChildEnd(const ChildRun&)>;

    VirtualPc();
    ~VirtualPc();
    VirtualPc(const VirtualPc&) = delete;
    VirtualPc& operator=(const VirtualPc&) = delete;

    // --- Setting the machine up
    void SetDosVersion(uint8_t major, uint8_t minor);
    void SetDate(uint16_t year, uint8_t month, uint8_t day);  // the weekday follows
    // Sets the BIOS clock's tick count to the first tick at or after the time;
    // DOS's time of day is the count read back.
    void SetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths);
    // An expanded memory manager under `name` ("EMMXXXX0" for a real one).
    void InstallEms(uint16_t freePages, uint16_t totalPages, const std::string& name = "EMMXXXX0");
    // DESQview running the program: it answers the presence call with
    // `version` in BX (as it gives it: 2.00 says 0002h).
    void InstallDesqView(uint16_t version);
    // A power manager or multitasking host that gives the processor away
    // until the next timer tick: on DOS's idle call, and with TakesTheRelease
    // on the release call too, which it answers with AL 0. Without one, DOS's
    // idle call returns at once and nobody answers the release call.
    void InstallIdleHost(IdleHost host);
    void SetStdOut(StdOut kind);
    // The processor probe's answer, a word of pc::cpu; an 80386 with an
    // 80387 unless set.
    void SetProcessor(uint16_t identification) { processor_ = identification; }
    // The BIOS's answers: the equipment word (11h), the KB of conventional
    // memory (12h), the hard disks of 13h AH=08h (0: carry, DL as it was,
    // as QEMU's BIOS answers), the KB of 15h AH=88h (`provided` false:
    // carry). A fresh machine: one diskette drive, a colour adapter, one
    // parallel port, 640 KB, no hard disk, no extended memory.
    void SetEquipment(uint16_t word) { equipment_ = word; }
    void SetConventionalKb(uint16_t kilobytes) { conventionalKb_ = kilobytes; }
    void SetHardDisks(uint8_t count) { hardDisks_ = count; }
    void SetExtendedMemory(uint16_t kilobytes, bool provided = true);
    // The ROM's model byte and its eight date bytes (taken as they are).
    void SetRom(uint8_t model, const std::string& date);
    // What reading `port` gives, in turn; the last value stays. A port
    // nobody set reads FFh, the floating bus. The timer's ports (40h, 43h)
    // are the machine's own.
    void SetPort(uint16_t port, const std::vector<uint8_t>& values);
    uint32_t PortReads(uint16_t port) const;
    // How long a port access takes: a microsecond, as on the ISA bus, unless
    // set (a faster machine reads the timer more than once an input clock).
    void SetPortAccessTime(uint32_t nanoseconds);
    // The square wave unless set.
    void SetTimerMode(TimerMode mode) { timerMode_ = mode; }
    // A mouse driver hooked into interrupt 33h; MouseCalls counts the calls it gets.
    void InstallMouse(const MouseSetup& setup);
    uint32_t MouseCalls() const { return mouseCalls_; }
    // The user moves the pointer (x, y in the driver's pixels) and holds
    // `buttons`; `events` says what happened (pc::mouse::kEvent*). The
    // driver far-calls the program's event handler with the events it asked
    // for, at once or, while the program holds interrupts off, as soon as
    // it lets them in again.
    void MoveMouse(uint16_t events, uint16_t buttons, uint16_t x, uint16_t y);
    // The driver's own count of show and hide calls: 0 shown, below hidden.
    int16_t MousePointerLevel() const { return pointerLevel_; }
    platform::FarPtr MouseHandler() const { return mouseHandler_; }
    uint16_t MouseHandlerEvents() const { return mouseHandlerEvents_; }
    // How often the program has held interrupts off, and whether it does now.
    uint32_t InterruptHolds() const { return interruptHolds_; }
    bool InterruptsHeld() const { return interruptsHeld_; }
    uint16_t HoldInterrupts();
    void ResumeInterrupts(uint16_t heldFlags);
    // An XMS driver: its largest free block and total free memory, in KB.
    void InstallXms(uint16_t largestFreeKb, uint16_t totalFreeKb);
    // QEMM's device QEMM386$, which DOS can open.
    void InstallQemm();
    // After `acceptedBytes` more bytes, writes to standard output fail: with
    // `dosError` 0 DOS writes fewer bytes than asked (a full disk), else it
    // reports that error.
    void FailStdOutAfter(uint32_t acceptedBytes, uint16_t dosError);
    // The n-th write to a console device (1 = first) meets a Ctrl-Break.
    void CtrlBreakAtWrite(uint32_t n);
    void SetMemoryTop(uint16_t segment);
    // The video adapter: a text mode and its rows (25, 43, 50; more than 25
    // needs an EGA or VGA, which `ega` says: a VGA unless SetAdapter said an
    // EGA; without, a monochrome adapter in mode 7, else a CGA); the screen
    // starts blank.
    void SetVideo(uint8_t mode, uint8_t rows, bool ega = true);
    // The adapter kind, then a text mode on it.
    void SetVideo(Adapter adapter, uint8_t mode, uint8_t rows);
    uint16_t CursorShape() const { return cursorShape_; }  // as set through 10h AH 01h
    // Called after each placing of the cursor through the BIOS (10h AH 02h),
    // for a look at the screen while a program draws.
    void WatchCursorPlacing(std::function<void()> watcher) { cursorWatcher_ = std::move(watcher); }
    // Keys as the BIOS queues them: character code low, scan code high.
    void TypeKeys(const std::vector<uint16_t>& keys);
    // A program that load-and-execute can start under its full name; it
    // needs `paragraphs` of free memory to load.
    void AddProgram(const std::string& fullName, ChildProgram program, uint16_t paragraphs = 0x100);
    // A program that DOS finds under its full name and refuses to load with
    // `dosError`: a bad .EXE header (11), a bad environment (10), a file it
    // may not read (5).
    void AddUnloadableProgram(const std::string& fullName, uint16_t dosError);
    // The next resize of the program's block fails with `dosError`.
    void FailNextResize(uint16_t dosError);

    // The environment a program finds ("PATH=C:\DOS"), and the full name of
    // the program itself that DOS 3 puts behind it.
    void SetEnvironment(const std::vector<std::string>& variables);
    void SetProgramPath(const std::string& fullName);
    // Keys that arrive one at a time, each once the program has found the
    // keyboard empty: typed after a question that first throws away what was
    // typed ahead.
    void TypeLateKeys(const std::vector<uint16_t>& keys);
    // Called whenever the program asks the keyboard's status and finds
    // nothing typed and nothing left to type: a test looks at the screen of
    // a program that waits, and types its keys then.
    using Watcher = std::function<void()>;
    void WatchKeyboardPolls(Watcher watcher);
    // A 101-key keyboard's BIOS (the default) answers AH 10h, 11h and 12h and
    // gives the grey cursor keys character code E0h there; an older one
    // leaves those calls' registers as they were. Either way AH 00h and 01h
    // give the grey keys character code 0.
    void SetEnhancedKeyboard(bool present) { enhancedKeyboard_ = present; }
    FileSystem& Files() { return *files_; }

    // A service reached through `address`, e.g. a driver's entry point.
    void AttachService(platform::FarPtr address, Service service);
    void SetVector(uint8_t number, platform::FarPtr handler);
    platform::FarPtr Vector(uint8_t number) const;

    // --- Running a program: the run time starts and calls `program` as the
    // tool's main routine; `commandTail` is what follows the program name
    // (" OFF"). Returns the ERRORLEVEL. The captured output is that of this run.
    int Run(Program program, const std::string& commandTail);

    // --- Inspecting
    std::string StdOutBytes() const { return stdout_; }
    const std::vector<OutputWrite>& StdOutWrites() const { return writes_; }
    std::string StdErrBytes() const { return stderr_; }
    bool RuntimeVectorsInPlace() const;  // any of 00h, 23h, 24h still the run time's
    const std::vector<ChildRun>& ChildRuns() const { return childRuns_; }
    // A row of the text screen (1-based): its characters, or its attributes.
    std::string ScreenRow(uint8_t row);
    std::string ScreenAttributes(uint8_t row);
    uint32_t Beeps() const { return beeps_; }
    // DESQview's give-up-time-slice calls (interrupt 15h, AX = 1000h), counted
    // whoever answers them.
    uint32_t TimeSliceReleases() const { return timeSliceReleases_; }
    // DOS's idle calls (interrupt 28h) and the release calls of multitasking
    // hosts (interrupt 2Fh, AX = 1680h), counted whoever answers them.
    uint32_t DosIdleCalls() const { return dosIdleCalls_; }
    uint32_t ReleaseCalls() const { return releaseCalls_; }
    // Called at each of those calls and DESQview's pause, before they are
    // answered: a test acts while a program waits without asking the keyboard.
    void WatchGiveBacks(Watcher watcher) { giveBackWatcher_ = std::move(watcher); }
    // The BIOS clock in its data area: ticks since midnight and the midnight
    // byte. Looking here does not move it; each answer of DOS's time of day
    // moves it on a tick, as time passes while a program watches it.
    uint32_t ClockTicks();
    uint8_t MidnightFlag();
    // The machine's time since it started, in microseconds. It moves on only
    // where something takes time: a port access, and a program watching the
    // clock. A reading of the tick count (through interrupt 1Ah or straight
    // from the data area) with no port access since the program's last one,
    // or since the machine started, is a program waiting for the count to
    // change: the machine moves on to the next tick. The timer's channel 0
    // counts as this time goes, in the mode SetTimerMode gives.
    uint64_t Microseconds() const;
    uint16_t ProgramBlockEnd() const { return blockEnd_; }  // first paragraph above it
    uint8_t& Byte(uint16_t segment, uint16_t offset);
    uint8_t* Resolve(platform::FarPtr address, uint32_t count);
    // What the seam reads a program's view of memory through: the clock
    // ticks when the count is read.
    const uint8_t* Read(platform::FarPtr address, uint32_t count);

    // --- The seam's view (used by platform/virtual_pc/Platform.cpp)
    static VirtualPc& Active();
    void CallInterrupt(uint8_t number, platform::Registers& registers);
    platform::FarPtr AddressOf(const void* object);
    void* NearPointer(platform::FarPtr address);
    platform::ProgramLayout Layout() const;
    void CallFar(platform::FarPtr entry, platform::Registers& registers);
    uint16_t Processor() const { return processor_; }
    uint8_t InPort(uint16_t port);
    void OutPort(uint16_t port, uint8_t value);
    uint8_t DosMajor() const { return dosMajor_; }
    uint32_t DosNow();  // the date and time, packed as a directory entry holds them
    // DOS meets a critical error: it calls the handler in vector 24h, and
    // allows Fail from DOS 3.0 on. The system's handler would ask the user,
    // which no test can answer (RigError); the run time's (platform/dos/Start.S)
    // answers Fail from DOS 3.10 on, and else goes straight back into the
    // program's call.
    enum class CriticalAnswer { Fail, BackIntoProgram };
    CriticalAnswer RaiseCriticalError(uint8_t code);
    void WriteConsole(const std::string& text) { ShowOnScreen(text); }  // DOS's console device
    // DOS has noticed a Ctrl-Break: it calls the handler in vector 23h. The
    // run time's ends the program or, while it holds breaks off, returns; the
    // system's would end it without its exit steps (RigError).
    void CtrlBreak();

private:
    // Thrown by the run time's critical-error handler where it does not
    // return to DOS but goes straight back into the program's call.
    struct LeavesDos {};

    // VirtualPc.cpp
    void Interrupt(uint8_t number, platform::Registers& registers);  // as the INT instruction
    static uint32_t Linear(platform::FarPtr address) { return uint32_t(address.segment) * 16 + address.offset; }
    // Handlers.cpp
    void InstallSystemHandlers();
    void InstallRuntimeHandlers();
    // Dos.cpp
    void InstallDos();
    void DosReadsClock();
    void NextDay();
    void DosTime(uint8_t& hour, uint8_t& minute, uint8_t& second, uint8_t& hundredths);
    void PrepareProgram(const std::string& commandTail);
    void Dos(platform::Registers& r);
    void DosWrite(platform::Registers& r);
    void DosIoctl(platform::Registers& r);
    void DosAllocate(platform::Registers& r);
    void DosResize(platform::Registers& r);
    void DosExec(platform::Registers& r);
    void DosSetDate(platform::Registers& r);
    std::string ReadText(platform::FarPtr address, char end, size_t limit);
    void WriteStdOut(const std::string& bytes, platform::Registers& r);
    void ShowOnScreen(const std::string& text);
    // Video.cpp
    void InstallVideo();
    void Video(platform::Registers& r);
    uint16_t VideoSegment() const;
    // DesqView.cpp
    bool DesqViewPresence(platform::Registers& r);  // false: not its call, DOS's own
    // Keyboard.cpp
    void InstallKeyboard();
    void Keyboard(platform::Registers& r);
    uint16_t NextKey(bool remove);
    void RefillKeyboardBuffer();
    // Timer.cpp
    void InstallTimer();
    void TickClock();
    void PassTime(uint32_t fractions);
    void PassToNextTick();
    void WatchClock();
    uint16_t TimerCount() const;
    void LatchTimer();
    uint8_t ReadTimer();
    // Idle.cpp
    void InstallDosIdle();
    // Bios.cpp, Xms.cpp
    void InstallBios();
    void InstallMultiplex();

    std::vector<uint8_t> memory_;
    std::map<uint32_t, Service> services_;
    std::vector<uintptr_t> hostWindows_;

    uint8_t dosMajor_ = 5, dosMinor_ = 0;
    uint16_t year_ = 2026;
    uint8_t month_ = 12, day_ = 21, weekday_ = 1;
    uint16_t memoryTop_ = layout::kConventionalTop;
    uint16_t blockEnd_ = layout::kConventionalTop;
    uint16_t freeEnd_ = layout::kConventionalTop;  // lowered by a child that stays resident
    uint16_t failNextResize_ = 0;
    uint16_t returnWord_ = 0;
    struct Child {
        ChildProgram program;
        uint16_t paragraphs;
        uint16_t loadError = 0;
    };
    std::map<std::string, Child> programs_;
    std::vector<ChildRun> childRuns_;

    StdOut stdoutKind_ = StdOut::Device;
    std::string stdout_, stderr_;
    std::vector<OutputWrite> writes_;
    bool failStdOut_ = false;
    uint32_t stdoutAcceptBytes_ = 0;
    uint16_t stdoutFailError_ = 0;
    uint32_t consoleWrites_ = 0, breakAtWrite_ = 0;
    std::deque<uint16_t> pendingKeys_;
    std::deque<uint16_t> lateKeys_;
    bool enhancedKeyboard_ = true;
    Watcher pollWatcher_;
    std::vector<std::string> environment_{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"};
    std::string programPath_ = "C:\\TOOL.EXE";
    std::unique_ptr<FileSystem> files_;
    uint8_t videoMode_ = pc::video::kColour80, videoRows_ = pc::video::kStandardRows;
    bool ega_ = true;
    Adapter adapter_ = Adapter::Vga;
    uint16_t cursorShape_ = 0x0607;
    std::function<void()> cursorWatcher_;
    uint32_t beeps_ = 0;
    uint16_t processor_ = pc::cpu::k80386 | pc::cpu::k80387;
    uint16_t equipment_ = pc::bios::equipment::kFloppies | pc::bios::equipment::kVideoColour80 | 1u << pc::bios::equipment::kParallelShift;
    uint16_t conventionalKb_ = 640;
    uint8_t hardDisks_ = 0;
    uint16_t extendedKb_ = 0;
    bool extendedProvided_ = true;
    struct PortValues {
        std::vector<uint8_t> values;
        uint32_t reads = 0;
    };
    std::map<uint16_t, PortValues> ports_;
    // The machine's time, in ten-thousandths of the timer's input clock.
    uint64_t now_ = 0;
    uint32_t sinceTick_ = 0;
    uint64_t lastClockLook_ = 0;
    uint32_t portAccessTime_;
    // Channel 0's mode, its latched count, and which of its bytes the next
    // read gives.
    TimerMode timerMode_ = TimerMode::SquareWave;
    bool timerLatched_ = false;
    uint16_t timerLatch_ = 0;
    bool timerHighByteNext_ = false;
    MouseSetup mouse_;
    uint32_t mouseCalls_ = 0;
    size_t mouseStatesRead_ = 0;
    uint16_t mouseX_ = 320, mouseY_ = 100, mouseButtons_ = 0;
    int16_t pointerLevel_ = -1;
    platform::FarPtr mouseHandler_{0, 0};
    uint16_t mouseHandlerEvents_ = 0;
    struct MouseEventCall {
        uint16_t events, buttons, x, y;
    };
    std::deque<MouseEventCall> heldMouseEvents_;
    uint32_t interruptHolds_ = 0;
    bool interruptsHeld_ = false;
    void CallMouseHandler(const MouseEventCall& call);
    bool xmsInstalled_ = false;
    bool desqView_ = false;
    uint16_t desqViewVersion_ = 0;
    uint32_t timeSliceReleases_ = 0;
    uint32_t dosIdleCalls_ = 0;
    uint32_t releaseCalls_ = 0;
    Watcher giveBackWatcher_;

    bool criticalFailed_ = false;  // during the call under way: the handler answered Fail
    uint8_t criticalCode_ = 0;
    VirtualPc* previous_;
};

// The exception that stands for DOS ending the program.
struct ProgramEnded {
    uint8_t code;
};

}  // namespace vpc
