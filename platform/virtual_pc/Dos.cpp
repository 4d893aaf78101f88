// DOS's core services (interrupt 21h): version, date and time, vectors,
// standard output and the console device, Ctrl-Break and critical errors,
// the program's memory block, load-and-execute, and the program segment
// prefix and environment a program starts with. Drives and files are
// FileSystem's.
#include "platform/virtual_pc/VirtualPc.h"

#include <cstring>
#include <utility>

#include "platform/Pc.h"
#include "platform/virtual_pc/Support.h"

namespace vpc {

using platform::FarPtr;
using platform::Registers;

namespace {

// Standard output redirected: a file on drive C:, written to.
constexpr uint16_t kFileOnDriveC = uint16_t('C' - 'A');

// Days since 1 March of year 0, in the proleptic Gregorian calendar.
int32_t DayNumber(int32_t year, int32_t month, int32_t day) {
    if (month < 3) {
        year -= 1;
        month += 12;
    }
    return 365 * year + year / 4 - year / 100 + year / 400 + (153 * (month - 3) + 2) / 5 + day - 1;
}

}  // namespace

void VirtualPc::InstallDos() {
    FarPtr dos{uint16_t(pc::interrupt::kDos * layout::kEntrySpacing), layout::kDos};
    AttachService(dos, [this](Registers& r) { Dos(r); });
    SetVector(pc::interrupt::kDos, dos);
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

void VirtualPc::SetStdOut(StdOut kind) { stdoutKind_ = kind; }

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

void VirtualPc::AddUnloadableProgram(const std::string& fullName, uint16_t dosError) {
    AddProgram(fullName, [](const ChildRun&) -> ChildEnd { throw RigError("an unloadable program ran"); });
    programs_[fullName].loadError = dosError;
}

void VirtualPc::FailNextResize(uint16_t dosError) { failNextResize_ = dosError; }

void VirtualPc::SetEnvironment(const std::vector<std::string>& variables) { environment_ = variables; }

void VirtualPc::SetProgramPath(const std::string& fullName) { programPath_ = fullName; }

// --- Date and time, from the BIOS clock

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

// DOS 2 and later take years 1980 to 2099; anything else is refused and the
// date stays.
void VirtualPc::DosSetDate(Registers& r) {
    static const uint8_t kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    uint16_t year = r.cx;
    uint8_t month = uint8_t(r.dx >> 8), day = uint8_t(r.dx);
    bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    bool valid = year >= pc::dos::stamp::kFirstYear && year <= 2099 && month >= 1 && month <= 12 && day >= 1 &&
                 day <= kDaysInMonth[month - 1] + (month == 2 && leap ? 1 : 0);
    if (!valid) {
        r.setAl(pc::dos::kSetDateRefused);
        return;
    }
    SetDate(year, month, day);
    r.setAl(0);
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

uint32_t VirtualPc::DosNow() {
    uint8_t hour, minute, second, hundredths;
    DosTime(hour, minute, second, hundredths);
    return PackedTime(year_, month_, day_, hour, minute, second);
}

// --- A program's start

void VirtualPc::PrepareProgram(const std::string& commandTail) {
    if (commandTail.size() > pc::psp::kCommandTailMostText)
        throw RigError("a command tail holds at most " + std::to_string(pc::psp::kCommandTailMostText) + " characters");
    const uint16_t psp = layout::kPrefix;
    std::memset(&Byte(psp, 0), 0, pc::psp::kParagraphs * pc::memory::kParagraphBytes);
    Byte(psp, pc::psp::kTerminateCall) = pc::opcode::kInt;
    Byte(psp, pc::psp::kTerminateCall + 1) = pc::interrupt::kProgramTerminate;
    Byte(psp, pc::psp::kMemoryTop) = uint8_t(memoryTop_);
    Byte(psp, pc::psp::kMemoryTop + 1) = uint8_t(memoryTop_ >> 8);
    Byte(psp, pc::psp::kEnvironment) = uint8_t(layout::kEnvironment);
    Byte(psp, pc::psp::kEnvironment + 1) = uint8_t(layout::kEnvironment >> 8);
    Byte(psp, pc::psp::kCommandTail) = uint8_t(commandTail.size());
    std::memcpy(&Byte(psp, pc::psp::kCommandTail + 1), commandTail.data(), commandTail.size());
    Byte(psp, uint16_t(pc::psp::kCommandTail + 1 + commandTail.size())) = '\r';

    std::string environment;
    for (const std::string& variable : environment_) environment += variable + '\0';
    environment += std::string("\0\1\0", 3) + programPath_ + '\0';
    if (environment.size() > uint32_t(layout::kPrefix - layout::kEnvironment) * pc::memory::kParagraphBytes)
        throw RigError("the environment does not fit below the program");
    std::memcpy(&Byte(layout::kEnvironment, 0), environment.data(), environment.size());
}

// --- The services

void VirtualPc::Dos(Registers& r) {
    SetCarry(r, false);
    bool console = (r.ah() == pc::dos::kWriteHandle && r.bx <= pc::dos::kStandardPrinter) ||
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
        case pc::dos::kSetDate:
            if (!DesqViewPresence(r)) DosSetDate(r);
            break;
        case pc::dos::kGetTime: {
            uint8_t hour, minute, second, hundredths;
            DosTime(hour, minute, second, hundredths);
            r.cx = uint16_t(hour << 8 | minute);
            r.dx = uint16_t(second << 8 | hundredths);
            // A program asking the time watches the clock: the machine moves
            // on to the next tick, after the answer, so that a set time reads
            // back as set.
            PassToNextTick();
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
        case pc::dos::kAllocate: DosAllocate(r); break;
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
        case pc::dos::kStandardOutput: WriteStdOut(bytes, r); break;
        case pc::dos::kStandardError:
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
            screen[((videoRows_ - 1) * columns + c) * 2 + 1] = pc::video::attribute::kNormal;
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

// Only the question "how much is free": the memory above the program's
// block, less the paragraph of the free block's own arena header.
void VirtualPc::DosAllocate(Registers& r) {
    uint16_t largest = uint16_t(freeEnd_ - blockEnd_ > 0 ? freeEnd_ - blockEnd_ - 1 : 0);
    if (r.bx <= largest) throw RigError("allocation of a memory block is not provided");
    r.bx = largest;
    Fail(r, pc::dos::kErrorNotEnoughMemory);
}

void VirtualPc::DosExec(Registers& r) {
    if (r.al() != pc::dos::kExecLoadAndRun) throw RigError("load-and-execute subfunction " + Hex(r.al(), 2) + "h");
    std::string name = ReadText(FarPtr{r.dx, r.ds}, '\0', 128);
    const uint8_t* parameters = Resolve(FarPtr{r.bx, r.es}, pc::dos::exec::kBlockBytes);
    const uint8_t* tailPointer = parameters + pc::dos::exec::kTail;
    FarPtr tailAddress{uint16_t(tailPointer[0] | tailPointer[1] << 8), uint16_t(tailPointer[2] | tailPointer[3] << 8)};
    uint8_t tailLength = *Resolve(tailAddress, 1);
    std::string tail(reinterpret_cast<const char*>(Resolve(FarPtr{uint16_t(tailAddress.offset + 1), tailAddress.segment},
                                                           tailLength)), tailLength);
    if (*Resolve(FarPtr{uint16_t(tailAddress.offset + 1 + tailLength), tailAddress.segment}, 1) != '\r')
        throw RigError("a command tail without its CR");
    // DOS takes a name relative to the current drive and directory too; a
    // directory on the way that is not there is error 3.
    auto child = programs_.find(name);
    if (child == programs_.end()) {
        try {
            child = programs_.find(files_->FullName(name));
        } catch (const RigError&) {
            Fail(r, pc::dos::kErrorPathNotFound);
            return;
        }
    }
    if (child == programs_.end()) {
        Fail(r, pc::dos::kErrorFileNotFound);
        return;
    }
    if (child->second.loadError != 0) {
        Fail(r, child->second.loadError);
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
    if (end.kind == pc::dos::kEndResident) freeEnd_ = uint16_t(blockEnd_ + end.residentParagraphs);
}

void VirtualPc::DosIoctl(Registers& r) {
    if (r.al() != pc::dos::kIoctlGetDeviceInfo) throw RigError("IOCTL " + Hex(r.al(), 2) + "h is not provided");
    if (files_->OwnsHandle(r.bx)) {
        r.dx = files_->DeviceInfo(r.bx);
        return;
    }
    if (r.bx > pc::dos::kStandardPrinter) {
        Fail(r, pc::dos::kErrorInvalidHandle);
        return;
    }
    bool device = r.bx != pc::dos::kStandardOutput || stdoutKind_ == StdOut::Device;
    r.dx = device ? deviceinfo::kConsole : kFileOnDriveC;
}

// --- What DOS calls through the vectors the run time takes over

void VirtualPc::CtrlBreak() {
    Registers registers{};
    Interrupt(pc::interrupt::kCtrlBreak, registers);
}

VirtualPc::CriticalAnswer VirtualPc::RaiseCriticalError(uint8_t code) {
    Registers r{};
    if (dosMajor_ >= pc::dos::kThreeMajor) r.setAh(pc::dos::kCriticalFailAllowed);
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

}  // namespace vpc
