#include "platform/virtual_pc/VirtualPc.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/Pc.h"

// Where the linker put the module state of the code that runs as the DOS
// program (build-support/host-module-state.ld).
extern "C" char velquor_module_state_start[], velquor_module_state_end[];

namespace vpc {
namespace {

using platform::FarPtr;
using platform::Registers;

constexpr uint32_t kMemorySize = 0x110000;  // 1 MB and the area above it that A20 reaches
constexpr uint8_t kRuntimeVectors[] = {pc::interrupt::kDivideError, pc::interrupt::kCtrlBreak,
                                       pc::interrupt::kCriticalError};
constexpr uint16_t kDosEntrySegment = 0x0070;
using pc::bios::kKeyboardBufferEnd;
using pc::bios::kKeyboardBufferStart;
using pc::bios::kKeyboardHead;
using pc::bios::kKeyboardTail;

VirtualPc* active = nullptr;
VirtualPc::Program runningProgram;
bool programRunning = false;

// Unchecked: the section holds the address sanitizer's red zones between
// the globals, which a checked copy would refuse to touch. Its ends are
// 64-byte aligned (the linker script), so it goes in 8-byte words.
__attribute__((no_sanitize_address)) void CopyModuleState(char* to, const char* from, size_t count) {
    volatile uint64_t* out = reinterpret_cast<uint64_t*>(to);
    const volatile uint64_t* in = reinterpret_cast<const uint64_t*>(from);
    for (size_t i = 0; i < count / sizeof(uint64_t); ++i) out[i] = in[i];
}

size_t ModuleStateSize() { return size_t(velquor_module_state_end - velquor_module_state_start); }

// The module state as the process was loaded, before any run could change it.
const std::vector<char>& LoadedModuleState() {
    static const std::vector<char> loaded = [] {
        std::vector<char> bytes(ModuleStateSize());  // aligned as new gives it, for the words
        CopyModuleState(bytes.data(), velquor_module_state_start, bytes.size());
        return bytes;
    }();
    return loaded;
}
[[maybe_unused]] const bool loadedStateTaken = (LoadedModuleState(), true);

// A freshly loaded program: initialised data at its initial values, the rest
// zero, whatever an earlier run left.
void ReloadModuleState() {
    const std::vector<char>& loaded = LoadedModuleState();
    CopyModuleState(velquor_module_state_start, loaded.data(), loaded.size());
}

std::string Hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string Address(FarPtr address) { return Hex(address.segment, 4) + ":" + Hex(address.offset, 4); }

constexpr uint32_t kHundredthsPerDay = 24 * 60 * 60 * 100;

uint32_t PeekDword(const uint8_t& first) {
    const uint8_t* bytes = &first;
    return uint32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24);
}

void PokeDword(uint8_t& first, uint32_t value) {
    uint8_t* bytes = &first;
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

void SetCarry(Registers& r, bool carry) { r.flags = uint16_t(carry ? r.flags | 1 : r.flags & ~1); }

void Fail(Registers& r, uint16_t error) {
    r.ax = error;
    SetCarry(r, true);
}

// Days since 1 March of year 0, in the proleptic Gregorian calendar.
int32_t DayNumber(int32_t year, int32_t month, int32_t day) {
    if (month < 3) {
        year -= 1;
        month += 12;
    }
    return 365 * year + year / 4 - year / 100 + year / 400 + (153 * (month - 3) + 2) / 5 + day - 1;
}

}  // namespace

VirtualPc::VirtualPc() : memory_(kMemorySize, 0), previous_(active) {
    active = this;
    files_ = std::make_unique<FileSystem>(*this);
    InstallBios();
    InstallRuntimeHandlers();
    for (int i = 0; i < 3; ++i) originalVectors_[i] = Vector(kRuntimeVectors[i]);
}

VirtualPc::~VirtualPc() { active = previous_; }

VirtualPc& VirtualPc::Active() {
    if (active == nullptr) throw RigError("no virtual PC is set up");
    return *active;
}

void VirtualPc::InstallBios() {
    // Every interrupt that has a service here gets its own entry point in the
    // ROM; the rest of the vector table stays 0000:0000, as on many machines.
    auto entry = [](uint8_t number) { return FarPtr{uint16_t(0xE000 + number * 16), layout::kBiosServices}; };
    FarPtr dos{uint16_t(pc::interrupt::kDos * 16), kDosEntrySegment};
    AttachService(dos, [this](Registers& r) { Dos(r); });
    SetVector(pc::interrupt::kDos, dos);
    AttachService(entry(pc::interrupt::kKeyboard), [this](Registers& r) { Keyboard(r); });
    SetVector(pc::interrupt::kKeyboard, entry(pc::interrupt::kKeyboard));
    AttachService(entry(pc::interrupt::kVideo), [this](Registers& r) { Video(r); });
    SetVector(pc::interrupt::kVideo, entry(pc::interrupt::kVideo));
    AttachService(entry(pc::interrupt::kTimer), [this](Registers& r) {
        if (r.ah() != pc::timer::kReadTicks) throw RigError("clock service " + Hex(r.ah(), 2) + "h is not provided");
        TickClock();
        uint32_t ticks = ClockTicks();
        r.cx = uint16_t(ticks >> 16);
        r.dx = uint16_t(ticks);
        r.setAl(MidnightFlag());
        Byte(pc::bios::kDataSegment, pc::bios::kTimerMidnight) = 0;
    });
    SetVector(pc::interrupt::kTimer, entry(pc::interrupt::kTimer));
    SetTime(12, 0, 0, 0);
    SetVideo(videoMode_, videoRows_);
    // The system's handlers for the vectors the run time takes over: what
    // they would do, no test can answer.
    const std::pair<uint8_t, std::string> systemHandlers[] = {
        {pc::interrupt::kDivideError, "the system's handler for interrupt 00h was reached"},
        {pc::interrupt::kCtrlBreak,
         "Ctrl-Break with the system's handler: the program would end without its exit steps"},
        {pc::interrupt::kCriticalError, "a critical error with the system's handler: DOS would ask Abort, Retry, Fail"},
    };
    for (const auto& [number, why] : systemHandlers) {
        AttachService(entry(number), [why = why](Registers&) { throw RigError(why); });
        SetVector(number, entry(number));
    }
    Byte(pc::bios::kDataSegment, kKeyboardHead) = kKeyboardBufferStart;
    Byte(pc::bios::kDataSegment, kKeyboardTail) = kKeyboardBufferStart;
}

// --- Setting up

void VirtualPc::SetDosVersion(uint8_t major, uint8_t minor) {
    dosMajor_ = major;
    dosMinor_ = minor;
}

void VirtualPc::SetDate(uint16_t year, uint8_t month, uint8_t day) {
    year_ = year;
    month_ = month;
    day_ = day;
    // 1 March of year 0 was a Wednesday.
    weekday_ = uint8_t((DayNumber(year, month, day) + 3) % 7);
}

void VirtualPc::SetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths) {
    uint64_t sinceMidnight = ((hour * 60u + minute) * 60u + second) * 100u + hundredths;
    uint64_t ticks = (sinceMidnight * pc::timer::kTicksPerDay + kHundredthsPerDay - 1) / kHundredthsPerDay;
    if (ticks >= pc::timer::kTicksPerDay) ticks = pc::timer::kTicksPerDay - 1;
    PokeDword(Byte(pc::bios::kDataSegment, pc::bios::kTimerTicks), uint32_t(ticks));
}

// --- The clock

uint32_t VirtualPc::ClockTicks() {
    return PeekDword(Byte(pc::bios::kDataSegment, pc::bios::kTimerTicks));
}

uint8_t VirtualPc::MidnightFlag() { return Byte(pc::bios::kDataSegment, pc::bios::kTimerMidnight); }

// What the timer interrupt does at each tick.
void VirtualPc::TickClock() {
    uint8_t& count = Byte(pc::bios::kDataSegment, pc::bios::kTimerTicks);
    uint32_t ticks = PeekDword(count) + 1;
    if (ticks >= pc::timer::kTicksPerDay) {
        ticks = 0;
        Byte(pc::bios::kDataSegment, pc::bios::kTimerMidnight) = 1;
    }
    PokeDword(count, ticks);
}

// DOS reads the clock through interrupt 1Ah, which hands it the midnight byte
// and clears it; it does not count as a program watching the clock.
void VirtualPc::DosReadsClock() {
    uint8_t& midnight = Byte(pc::bios::kDataSegment, pc::bios::kTimerMidnight);
    if (midnight == 0) return;
    midnight = 0;
    NextDay();
}

void VirtualPc::NextDay() {
    static const uint8_t kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = year_ % 4 == 0 && (year_ % 100 != 0 || year_ % 400 == 0);
    uint8_t days = uint8_t(kDaysInMonth[month_ - 1] + (month_ == 2 && leap ? 1 : 0));
    if (day_ < days) SetDate(year_, month_, uint8_t(day_ + 1));
    else if (month_ < 12) SetDate(year_, uint8_t(month_ + 1), 1);
    else SetDate(uint16_t(year_ + 1), 1, 1);
}

void VirtualPc::DosTime(uint8_t& hour, uint8_t& minute, uint8_t& second, uint8_t& hundredths) {
    DosReadsClock();
    uint64_t ticks = ClockTicks();
    uint32_t sinceMidnight = uint32_t(ticks * kHundredthsPerDay / pc::timer::kTicksPerDay);
    hundredths = uint8_t(sinceMidnight % 100);
    second = uint8_t(sinceMidnight / 100 % 60);
    minute = uint8_t(sinceMidnight / 6000 % 60);
    hour = uint8_t(sinceMidnight / 360000);
}

void VirtualPc::InstallEms(uint16_t freePages, uint16_t totalPages, const std::string& name) {
    // A character-device header with the manager's name, its interrupt 67h
    // entry just behind it.
    const uint16_t segment = layout::kDriverArea;
    for (int i = 0; i < 4; ++i) Byte(segment, uint16_t(i)) = 0xFF;
    Byte(segment, 4) = 0x00;
    Byte(segment, 5) = 0xC0;
    for (size_t i = 0; i < 8; ++i)
        Byte(segment, uint16_t(pc::ems::kDeviceNameOffset + i)) = i < name.size() ? uint8_t(name[i]) : ' ';
    FarPtr entry{0x0012, segment};
    AttachService(entry, [freePages, totalPages](Registers& r) {
        if (r.ah() == pc::ems::kGetPageCounts) {
            r.setAh(0);
            r.bx = freePages;
            r.dx = totalPages;
        } else {
            r.setAh(pc::ems::kStatusNotSupported);
        }
    });
    SetVector(pc::interrupt::kExpandedMemory, entry);
}

void VirtualPc::SetStdOut(StdOut kind) { stdoutKind_ = kind; }

void VirtualPc::SetVideo(uint8_t mode, uint8_t rows, bool ega) {
    videoMode_ = mode;
    videoRows_ = rows;
    ega_ = ega;
    Byte(pc::bios::kDataSegment, pc::video::kBiosMode) = mode;
    Byte(pc::bios::kDataSegment, pc::video::kBiosColumns) = mode <= 1 ? 40 : 80;
    Byte(pc::bios::kDataSegment, pc::video::kBiosColumns + 1) = 0;
    Byte(pc::bios::kDataSegment, pc::video::kBiosCursor) = 0;
    Byte(pc::bios::kDataSegment, pc::video::kBiosCursor + 1) = 0;
    uint8_t* screen = Resolve(FarPtr{0, VideoSegment()}, 0x8000);
    for (uint32_t i = 0; i < 0x8000; i += 2) {
        screen[i] = ' ';
        screen[i + 1] = 0x07;
    }
}

uint16_t VirtualPc::VideoSegment() const {
    return videoMode_ == pc::video::kMonochromeMode ? pc::video::kMonochromeSegment : pc::video::kColourSegment;
}

std::string VirtualPc::ScreenRow(uint8_t row) {
    uint8_t columns = Byte(pc::bios::kDataSegment, pc::video::kBiosColumns);
    const uint8_t* cells = Resolve(FarPtr{uint16_t((row - 1) * columns * 2), VideoSegment()}, columns * 2u);
    std::string text;
    for (uint8_t column = 0; column < columns; ++column) text += char(cells[column * 2]);
    return text;
}

std::string VirtualPc::ScreenAttributes(uint8_t row) {
    uint8_t columns = Byte(pc::bios::kDataSegment, pc::video::kBiosColumns);
    const uint8_t* cells = Resolve(FarPtr{uint16_t((row - 1) * columns * 2), VideoSegment()}, columns * 2u);
    std::string attributes;
    for (uint8_t column = 0; column < columns; ++column) attributes += char(cells[column * 2 + 1]);
    return attributes;
}

void VirtualPc::Video(Registers& r) {
    uint8_t& column = Byte(pc::bios::kDataSegment, pc::video::kBiosCursor);
    uint8_t& row = Byte(pc::bios::kDataSegment, pc::video::kBiosCursor + 1);
    uint8_t columns = Byte(pc::bios::kDataSegment, pc::video::kBiosColumns);
    if (r.ax == pc::video::kFontInfo) {
        if (ega_) r.dx = uint16_t((r.dx & 0xFF00) | uint8_t(videoRows_ - 1));
        return;
    }
    switch (r.ah()) {
        case pc::video::kSetMode: SetVideo(r.al(), 25, ega_); break;
        case pc::video::kSetCursor:
            if ((r.bx >> 8) != 0) throw RigError("the virtual PC has one video page");
            column = uint8_t(r.dx);
            row = uint8_t(r.dx >> 8);
            break;
        case pc::video::kGetCursor: r.dx = uint16_t(row << 8 | column); r.cx = 0x0607; break;
        case pc::video::kReadCharAttr: {
            const uint8_t* cell = Resolve(FarPtr{uint16_t((row * columns + column) * 2), VideoSegment()}, 2);
            r.ax = uint16_t(cell[1] << 8 | cell[0]);
            break;
        }
        case pc::video::kTeletype:
            if (r.al() != pc::video::kBell) throw RigError("teletype output other than the bell is not provided");
            ++beeps_;
            break;
        case pc::video::kGetMode:
            r.ax = uint16_t(columns << 8 | videoMode_);
            r.bx = uint16_t(r.bx & 0x00FF);
            break;
        default: throw RigError("video service " + Hex(r.ah(), 2) + "h is not provided");
    }
}

void VirtualPc::FailStdOutAfter(uint32_t acceptedBytes, uint16_t dosError) {
    failStdOut_ = true;
    stdoutAcceptBytes_ = acceptedBytes;
    stdoutFailError_ = dosError;
}

void VirtualPc::CtrlBreakAtWrite(uint32_t n) { breakAtWrite_ = n; }

void VirtualPc::SetMemoryTop(uint16_t segment) { memoryTop_ = segment; }

void VirtualPc::AddProgram(const std::string& fullName, ChildProgram program, uint16_t paragraphs) {
    programs_[fullName] = Child{std::move(program), paragraphs};
    if (fullName.size() > 3 && fullName[1] == ':' && !files_->Exists(fullName)) files_->AddFile(fullName, "MZ");
}

void VirtualPc::FailNextResize(uint16_t dosError) { failNextResize_ = dosError; }

void VirtualPc::TypeLateKeys(const std::vector<uint16_t>& keys) {
    lateKeys_.insert(lateKeys_.end(), keys.begin(), keys.end());
}

void VirtualPc::TypeKeys(const std::vector<uint16_t>& keys) {
    pendingKeys_.insert(pendingKeys_.end(), keys.begin(), keys.end());
    RefillKeyboardBuffer();
}

void VirtualPc::AttachService(FarPtr address, Service service) { services_[Linear(address)] = std::move(service); }

void VirtualPc::SetVector(uint8_t number, FarPtr handler) {
    Byte(0, uint16_t(number * 4)) = uint8_t(handler.offset);
    Byte(0, uint16_t(number * 4 + 1)) = uint8_t(handler.offset >> 8);
    Byte(0, uint16_t(number * 4 + 2)) = uint8_t(handler.segment);
    Byte(0, uint16_t(number * 4 + 3)) = uint8_t(handler.segment >> 8);
}

FarPtr VirtualPc::Vector(uint8_t number) const {
    const uint8_t* entry = &memory_[number * 4];
    return FarPtr{uint16_t(entry[0] | entry[1] << 8), uint16_t(entry[2] | entry[3] << 8)};
}

// --- Running

void VirtualPc::PrepareProgram(const std::string& commandTail) {
    if (commandTail.size() > 126) throw RigError("a command tail holds at most 126 characters");
    const uint16_t psp = layout::kPrefix;
    std::memset(&Byte(psp, 0), 0, 256);
    Byte(psp, 0) = 0xCD;  // INT 20h, as DOS puts it there
    Byte(psp, 1) = 0x20;
    Byte(psp, pc::psp::kMemoryTop) = uint8_t(memoryTop_);
    Byte(psp, pc::psp::kMemoryTop + 1) = uint8_t(memoryTop_ >> 8);
    Byte(psp, 0x2C) = uint8_t(layout::kEnvironment);
    Byte(psp, 0x2D) = uint8_t(layout::kEnvironment >> 8);
    Byte(psp, pc::psp::kCommandTail) = uint8_t(commandTail.size());
    std::memcpy(&Byte(psp, pc::psp::kCommandTail + 1), commandTail.data(), commandTail.size());
    Byte(psp, uint16_t(pc::psp::kCommandTail + 1 + commandTail.size())) = '\r';

    std::string environment;
    for (const std::string& variable : environment_) environment += variable + '\0';
    environment += std::string("\0\1\0", 3) + programPath_ + '\0';
    if (environment.size() > uint32_t(layout::kPrefix - layout::kEnvironment) * 16)
        throw RigError("the environment does not fit below the program");
    std::memcpy(&Byte(layout::kEnvironment, 0), environment.data(), environment.size());
}

void VirtualPc::SetEnvironment(const std::vector<std::string>& variables) { environment_ = variables; }

void VirtualPc::SetProgramPath(const std::string& fullName) { programPath_ = fullName; }

uint32_t VirtualPc::DosNow() {
    uint8_t hour, minute, second, hundredths;
    DosTime(hour, minute, second, hundredths);
    return PackedTime(year_, month_, day_, hour, minute, second);
}

int VirtualPc::Run(Program program, const std::string& commandTail) {
    // One process holds one program's modules: a child runs through
    // load-and-execute as a stand-in, never as a second run inside this one.
    if (programRunning) throw RigError("a program is started while another one runs");
    struct Running {
        Running() { programRunning = true; }
        ~Running() { programRunning = false; }
    } running;
    ReloadModuleState();
    PrepareProgram(commandTail);
    blockEnd_ = memoryTop_;
    stdout_.clear();
    writes_.clear();
    stderr_.clear();
    runningProgram = std::move(program);
    files_->ProgramStarts();
    try {
        RuntimeMain();
    } catch (const ProgramEnded& ended) {
        files_->ProgramEnds();
        return ended.code;
    }
    throw RigError("the program returned without ending through DOS");
}

// --- Inspecting

bool VirtualPc::RuntimeVectorsInPlace() const {
    for (int i = 0; i < 3; ++i) {
        FarPtr vector = Vector(kRuntimeVectors[i]);
        if (vector.segment == layout::kRuntimeHandlers) return true;
    }
    return false;
}

uint8_t& VirtualPc::Byte(uint16_t segment, uint16_t offset) { return *Resolve(FarPtr{offset, segment}, 1); }

const uint8_t* VirtualPc::Read(FarPtr address, uint32_t count) {
    uint32_t first = Linear(address), tick = Linear(FarPtr{pc::bios::kTimerTicks, pc::bios::kDataSegment});
    if (first <= tick && tick < first + count) TickClock();
    return Resolve(address, count);
}

uint8_t* VirtualPc::Resolve(FarPtr address, uint32_t count) {
    uint16_t window = uint16_t(address.segment - layout::kHostWindows);
    if (address.segment >= layout::kHostWindows && window < hostWindows_.size())
        return reinterpret_cast<uint8_t*>(hostWindows_[window] + address.offset);
    uint32_t linear = Linear(address);
    if (linear + count > memory_.size()) throw RigError("an access past the machine's memory at " + Address(address));
    return &memory_[linear];
}

// --- The seam

platform::FarPtr VirtualPc::AddressOf(const void* object) {
    auto pointer = reinterpret_cast<uintptr_t>(object);
    auto base = reinterpret_cast<uintptr_t>(memory_.data());
    if (pointer >= base && pointer < base + memory_.size()) {
        uint32_t linear = uint32_t(pointer - base);
        return FarPtr{uint16_t(linear & 15), uint16_t(linear >> 4)};
    }
    // An object in host memory (the tool's data and stack): it gets a
    // segment of its own, so that DOS calls can reach it.
    uintptr_t windowBase = pointer & ~uintptr_t(0x7FFF);
    size_t index = 0;
    while (index < hostWindows_.size() && hostWindows_[index] != windowBase) ++index;
    if (index == hostWindows_.size()) {
        if (index == 256) throw RigError("too many host memory windows");
        hostWindows_.push_back(windowBase);
    }
    return FarPtr{uint16_t(pointer - windowBase), uint16_t(layout::kHostWindows + index)};
}

void* VirtualPc::NearPointer(FarPtr address) { return Resolve(address, 1); }

platform::ProgramLayout VirtualPc::Layout() const {
    return platform::ProgramLayout{layout::kPrefix, layout::kData, layout::kHeapStart, memoryTop_};
}

// What the INT instruction does: the service at the address the vector holds.
void VirtualPc::Interrupt(uint8_t number, Registers& registers) {
    FarPtr vector = Vector(number);
    auto service = services_.find(Linear(vector));
    if (service == services_.end())
        throw RigError("interrupt " + Hex(number, 2) + "h called through " + Address(vector) +
                       ", where no handler is");
    service->second(registers);
}

// The seam's gateway, as DosCallInterrupt is on the real machine: a call
// during which the run time's handler answered Fail comes back with the
// codes the handler promises, whatever DOS itself said.
void VirtualPc::CallInterrupt(uint8_t number, Registers& registers) {
    const uint8_t asked = registers.ah();
    criticalFailed_ = false;
    Interrupt(number, registers);
    if (std::exchange(criticalFailed_, false))
        Fail(registers, asked >= pc::dos::kFirstHandleService ? uint16_t(pc::dos::kCriticalErrorBase + criticalCode_)
                                                                : pc::dos::kCriticalErrorOlderService);
}

// Stand-ins for the run time's handler code in platform/dos/Start.S, at the
// addresses the seam gives for it: each does what its routine there does.
void VirtualPc::InstallRuntimeHandlers() {
    using platform::Handler;
    AttachService(platform::HandlerAddress(Handler::DivideError), [](Registers&) {
        RuntimeDivideError(0);  // the virtual PC has no code addresses
    });
    // Returns while breaks are held, and DOS carries on.
    AttachService(platform::HandlerAddress(Handler::CtrlBreak), [](Registers&) { RuntimeCtrlBreak(); });
    AttachService(platform::HandlerAddress(Handler::CriticalError), [this](Registers& r) {
        const bool answersFail = dosMajor_ > pc::dos::kFailFirstMajor ||
                                 (dosMajor_ == pc::dos::kFailFirstMajor && dosMinor_ >= pc::dos::kFailFirstMinor);
        if ((r.ah() & pc::dos::kCriticalFailAllowed) == 0 || !answersFail) throw LeavesDos{};
        criticalCode_ = uint8_t(r.di);
        criticalFailed_ = true;
        r.setAl(pc::dos::kCriticalAnswerFail);
    });
}

VirtualPc::CriticalAnswer VirtualPc::RaiseCriticalError(uint8_t code) {
    Registers r{};
    if (dosMajor_ >= 3) r.setAh(pc::dos::kCriticalFailAllowed);
    r.di = code;
    try {
        Interrupt(pc::interrupt::kCriticalError, r);
    } catch (const LeavesDos&) {
        return CriticalAnswer::BackIntoProgram;
    }
    if (r.al() != pc::dos::kCriticalAnswerFail)
        throw RigError("a critical-error answer other than Fail: " + Hex(r.al(), 2) + "h");
    return CriticalAnswer::Fail;
}

// --- DOS

void VirtualPc::Dos(Registers& r) {
    SetCarry(r, false);
    bool console = (r.ah() == pc::dos::kWriteHandle && r.bx <= 4) ||
                   (r.ah() == pc::dos::kIoctl && r.al() == pc::dos::kIoctlGetDeviceInfo);
    if (!console && files_->Serve(r)) return;
    switch (r.ah()) {
        case pc::dos::kPrintString: {
            std::string text;
            for (uint16_t i = 0;; ++i) {
                char c = char(*Resolve(FarPtr{uint16_t(r.dx + i), r.ds}, 1));
                if (c == '$') break;
                text += c;
            }
            Registers write = r;
            WriteStdOut(text, write);
            r.setAl('$');
            break;
        }
        case pc::dos::kSetVector: SetVector(r.al(), FarPtr{r.dx, r.ds}); break;
        case pc::dos::kGetDate:
            DosReadsClock();
            r.cx = year_;
            r.dx = uint16_t(month_ << 8 | day_);
            r.setAl(weekday_);
            break;
        case pc::dos::kGetTime: {
            uint8_t hour, minute, second, hundredths;
            DosTime(hour, minute, second, hundredths);
            r.cx = uint16_t(hour << 8 | minute);
            r.dx = uint16_t(second << 8 | hundredths);
            break;
        }
        case pc::dos::kGetVersion:
            r.ax = uint16_t(dosMinor_ << 8 | dosMajor_);
            r.bx = 0;
            r.cx = 0;
            break;
        case pc::dos::kGetVector: {
            FarPtr vector = Vector(r.al());
            r.es = vector.segment;
            r.bx = vector.offset;
            break;
        }
        case pc::dos::kWriteHandle: DosWrite(r); break;
        case pc::dos::kIoctl: DosIoctl(r); break;
        case pc::dos::kResizeBlock: DosResize(r); break;
        case pc::dos::kExec: DosExec(r); break;
        case pc::dos::kTerminate: throw ProgramEnded{r.al()};
        case pc::dos::kGetReturnCode: r.ax = returnWord_; break;
        default: throw RigError("DOS service " + Hex(r.ah(), 2) + "h is not provided by the virtual PC");
    }
}

void VirtualPc::DosWrite(Registers& r) {
    std::string bytes(reinterpret_cast<const char*>(Resolve(FarPtr{r.dx, r.ds}, r.cx)), r.cx);
    switch (r.bx) {
        case 1: WriteStdOut(bytes, r); break;
        case 2:
            stderr_ += bytes;
            r.ax = r.cx;
            break;
        default: Fail(r, pc::dos::kErrorInvalidHandle);
    }
}

void VirtualPc::WriteStdOut(const std::string& bytes, Registers& r) {
    // DOS notices the Ctrl-Break before it writes.
    if (stdoutKind_ == StdOut::Device && ++consoleWrites_ == breakAtWrite_) CtrlBreak();
    std::string accepted = bytes;
    if (failStdOut_) {
        if (stdoutAcceptBytes_ == 0 && stdoutFailError_ != 0) {
            Fail(r, stdoutFailError_);
            return;
        }
        if (accepted.size() > stdoutAcceptBytes_) accepted.resize(stdoutAcceptBytes_);
        stdoutAcceptBytes_ -= uint32_t(accepted.size());
    }
    stdout_ += accepted;
    writes_.push_back(OutputWrite{accepted});
    if (stdoutKind_ == StdOut::Device) ShowOnScreen(accepted);
    r.ax = uint16_t(accepted.size());
}

void VirtualPc::CtrlBreak() {
    Registers registers{};
    Interrupt(pc::interrupt::kCtrlBreak, registers);
}

// What DOS's console driver does with the text: the BIOS teletype at the
// cursor, scrolling the whole screen at the bottom; the new row is blank in
// 07 whatever was there, as the BIOS under QEMU leaves it.
void VirtualPc::ShowOnScreen(const std::string& text) {
    uint8_t& column = Byte(pc::bios::kDataSegment, pc::video::kBiosCursor);
    uint8_t& row = Byte(pc::bios::kDataSegment, pc::video::kBiosCursor + 1);
    uint8_t columns = Byte(pc::bios::kDataSegment, pc::video::kBiosColumns);
    uint8_t* screen = Resolve(FarPtr{0, VideoSegment()}, uint32_t(videoRows_) * columns * 2);
    auto newLine = [&] {
        if (row + 1 < videoRows_) {
            ++row;
            return;
        }
        std::memmove(screen, screen + columns * 2, size_t(videoRows_ - 1) * columns * 2);
        for (uint8_t c = 0; c < columns; ++c) {
            screen[((videoRows_ - 1) * columns + c) * 2] = ' ';
            screen[((videoRows_ - 1) * columns + c) * 2 + 1] = 0x07;
        }
    };
    for (char c : text) {
        if (c == '\r') column = 0;
        else if (c == '\n') newLine();
        else if (c == '\b') column = column > 0 ? uint8_t(column - 1) : 0;
        else if (c == pc::video::kBell) ++beeps_;
        else {
            screen[(row * columns + column) * 2] = uint8_t(c);
            if (++column == columns) {
                column = 0;
                newLine();
            }
        }
    }
}

std::string VirtualPc::ReadText(FarPtr address, char end, size_t limit) {
    std::string text;
    for (uint16_t i = 0; text.size() < limit; ++i) {
        char c = char(*Resolve(FarPtr{uint16_t(address.offset + i), address.segment}, 1));
        if (c == end) return text;
        text += c;
    }
    throw RigError("a text without its end at " + Address(address));
}

void VirtualPc::DosResize(Registers& r) {
    if (r.es != layout::kPrefix) throw RigError("resize of a block that is not the program's");
    if (failNextResize_ != 0) {
        Fail(r, failNextResize_);
        failNextResize_ = 0;
        return;
    }
    uint32_t end = uint32_t(r.es) + r.bx;
    if (end > freeEnd_) {
        r.bx = uint16_t(freeEnd_ - r.es);
        Fail(r, pc::dos::kErrorNotEnoughMemory);
        return;
    }
    blockEnd_ = uint16_t(end);
}

void VirtualPc::DosExec(Registers& r) {
    if (r.al() != pc::dos::kExecLoadAndRun) throw RigError("load-and-execute subfunction " + Hex(r.al(), 2) + "h");
    std::string name = ReadText(FarPtr{r.dx, r.ds}, '\0', 128);
    const uint8_t* parameters = Resolve(FarPtr{r.bx, r.es}, 14);
    FarPtr tailAddress{uint16_t(parameters[2] | parameters[3] << 8), uint16_t(parameters[4] | parameters[5] << 8)};
    uint8_t tailLength = *Resolve(tailAddress, 1);
    std::string tail(reinterpret_cast<const char*>(Resolve(FarPtr{uint16_t(tailAddress.offset + 1), tailAddress.segment},
                                                           tailLength)), tailLength);
    if (*Resolve(FarPtr{uint16_t(tailAddress.offset + 1 + tailLength), tailAddress.segment}, 1) != '\r')
        throw RigError("a command tail without its CR");
    auto child = programs_.find(name);
    if (child == programs_.end()) {
        Fail(r, pc::dos::kErrorFileNotFound);
        return;
    }
    uint16_t free = uint16_t(freeEnd_ - blockEnd_);
    if (free < child->second.paragraphs) {
        Fail(r, pc::dos::kErrorNotEnoughMemory);
        return;
    }
    childRuns_.push_back(ChildRun{name, tail, free, RuntimeVectorsInPlace()});
    ChildEnd end = child->second.program(childRuns_.back());
    returnWord_ = uint16_t(end.kind << 8 | end.code);
    if (end.kind == 3) freeEnd_ = uint16_t(blockEnd_ + end.residentParagraphs);
}

void VirtualPc::DosIoctl(Registers& r) {
    if (r.al() != pc::dos::kIoctlGetDeviceInfo) throw RigError("IOCTL " + Hex(r.al(), 2) + "h is not provided");
    if (files_->OwnsHandle(r.bx)) {
        r.dx = files_->DeviceInfo(r.bx);
        return;
    }
    if (r.bx > 4) {
        Fail(r, pc::dos::kErrorInvalidHandle);
        return;
    }
    bool device = r.bx != 1 || stdoutKind_ == StdOut::Device;
    r.dx = device ? 0x80D3 : 0x0002;  // console device; or a file on drive C:
}

// --- Keyboard: the BIOS queue in the data area, refilled from the keys still
// to be typed as the program takes them out.

void VirtualPc::RefillKeyboardBuffer() {
    while (!pendingKeys_.empty()) {
        uint16_t tail = Byte(pc::bios::kDataSegment, kKeyboardTail);
        uint16_t next = uint16_t(tail + 2 == kKeyboardBufferEnd ? kKeyboardBufferStart : tail + 2);
        if (next == Byte(pc::bios::kDataSegment, kKeyboardHead)) return;  // full
        Byte(pc::bios::kDataSegment, tail) = uint8_t(pendingKeys_.front());
        Byte(pc::bios::kDataSegment, uint16_t(tail + 1)) = uint8_t(pendingKeys_.front() >> 8);
        Byte(pc::bios::kDataSegment, kKeyboardTail) = uint8_t(next);
        pendingKeys_.pop_front();
    }
}

uint16_t VirtualPc::NextKey(bool remove) {
    uint16_t head = Byte(pc::bios::kDataSegment, kKeyboardHead);
    if (head == Byte(pc::bios::kDataSegment, kKeyboardTail) && remove && !lateKeys_.empty()) {
        pendingKeys_.push_back(lateKeys_.front());
        lateKeys_.pop_front();
        RefillKeyboardBuffer();
    }
    if (head == Byte(pc::bios::kDataSegment, kKeyboardTail)) {
        if (remove) throw RigError("the program waits for a key and none is left to type");
        return 0;
    }
    uint16_t key = uint16_t(Byte(pc::bios::kDataSegment, head) | Byte(pc::bios::kDataSegment, uint16_t(head + 1)) << 8);
    if (remove) {
        uint16_t next = uint16_t(head + 2 == kKeyboardBufferEnd ? kKeyboardBufferStart : head + 2);
        Byte(pc::bios::kDataSegment, kKeyboardHead) = uint8_t(next);
        RefillKeyboardBuffer();
    }
    return key;
}

void VirtualPc::Keyboard(Registers& r) {
    switch (r.ah()) {
        case pc::keyboard::kRead:
        case pc::keyboard::kReadExtended: r.ax = NextKey(true); break;
        case pc::keyboard::kStatus:
        case pc::keyboard::kStatusExtended: {
            uint16_t key = NextKey(false);
            if (Byte(pc::bios::kDataSegment, kKeyboardHead) == Byte(pc::bios::kDataSegment, kKeyboardTail) &&
                pendingKeys_.empty() && !lateKeys_.empty()) {
                // The program has seen the keyboard empty: the next late key
                // comes now, one call later, as a user's would.
                pendingKeys_.push_back(lateKeys_.front());
                lateKeys_.pop_front();
                r.flags = uint16_t(r.flags | 0x40);
                RefillKeyboardBuffer();
                break;
            }
            bool available = Byte(pc::bios::kDataSegment, kKeyboardHead) != Byte(pc::bios::kDataSegment, kKeyboardTail);
            if (available) r.ax = key;
            r.flags = uint16_t(available ? r.flags & ~0x40 : r.flags | 0x40);  // ZF set: no key
            break;
        }
        default: throw RigError("keyboard service " + Hex(r.ah(), 2) + "h is not provided");
    }
}

}  // namespace vpc

// The run time calls the tool's main routine by this name; on the virtual PC
// it is whichever program Run was given.
void ProgramMain() { vpc::runningProgram(); }
