// The PC's numbers, named once: interrupts, DOS services, data-area bytes,
// device bits and error codes that the suite and its virtual PC use.
#pragma once

#include "base/Types.h"

namespace pc {

namespace interrupt {
constexpr uint8_t kDivideError = 0x00;
constexpr uint8_t kDos = 0x21;
constexpr uint8_t kCtrlBreak = 0x23;
constexpr uint8_t kCriticalError = 0x24;
constexpr uint8_t kVideo = 0x10;
constexpr uint8_t kKeyboard = 0x16;
constexpr uint8_t kTimer = 0x1A;
constexpr uint8_t kSystemServices = 0x15;  // the AT BIOS's; DESQview hooks it too
constexpr uint8_t kExpandedMemory = 0x67;
}  // namespace interrupt

// DOS services: the function number goes in AH.
namespace dos {
constexpr uint8_t kPrintString = 0x09;
constexpr uint8_t kInputStatus = 0x0B;  // AL FFh: a key waiting; DOS looks for Ctrl-C here
constexpr uint8_t kGetCurrentDrive = 0x19;
constexpr uint8_t kSetVector = 0x25;
constexpr uint8_t kGetDate = 0x2A;
constexpr uint8_t kGetTime = 0x2C;
constexpr uint8_t kSetDate = 0x2B;       // CX year, DH month, DL day
constexpr uint8_t kSetDateRefused = 0xFF;  // AL of kSetDate: no such date, none set
constexpr uint8_t kGetVersion = 0x30;
constexpr uint8_t kGetVector = 0x35;
constexpr uint8_t kDiskReset = 0x0D;  // writes out every buffer DOS holds
constexpr uint8_t kSelectDrive = 0x0E;
constexpr uint8_t kOpenFcb = 0x0F;
constexpr uint8_t kCreateFcb = 0x16;
constexpr uint8_t kSetDta = 0x1A;
constexpr uint8_t kGetDta = 0x2F;
constexpr uint8_t kGetFreeSpace = 0x36;  // DL drive: 0 current, 1 A:, 2 B: ...
constexpr uint8_t kChangeDirectory = 0x3B;
constexpr uint8_t kCreate = 0x3C;
constexpr uint8_t kOpen = 0x3D;  // AL the open mode: access code in bits 0-2, sharing code in bits 4-6 (DOS 3+)
namespace access {
constexpr uint8_t kRead = 0;
constexpr uint8_t kWrite = 1;
constexpr uint8_t kReadWrite = 2;
}  // namespace access
namespace share {
constexpr uint8_t kCompatibility = 0;
constexpr uint8_t kDenyAll = 1;
constexpr uint8_t kDenyWrite = 2;
constexpr uint8_t kDenyRead = 3;
constexpr uint8_t kDenyNone = 4;
constexpr uint8_t kShift = 4;
}  // namespace share
constexpr uint8_t kClose = 0x3E;
constexpr uint8_t kReadHandle = 0x3F;
constexpr uint8_t kWriteHandle = 0x40;
constexpr uint8_t kDelete = 0x41;
constexpr uint8_t kSeek = 0x42;  // AL where the offset counts from
constexpr uint8_t kSeekFromStart = 0;
constexpr uint8_t kSeekFromCurrent = 1;
constexpr uint8_t kSeekFromEnd = 2;
constexpr uint8_t kAttributes = 0x43;
constexpr uint8_t kAttributesGet = 0x00;  // in AL
constexpr uint8_t kAttributesSet = 0x01;
constexpr uint8_t kIoctl = 0x44;
constexpr uint8_t kIoctlGetDeviceInfo = 0x00;  // in AL
constexpr uint8_t kIoctlIsRemovable = 0x08;    // in AL, drive in BL; AX 0 removable, 1 fixed (DOS 3+)
constexpr uint16_t kIoctlRemovable = 0;        // AX of kIoctlIsRemovable
constexpr uint8_t kCurrentDirectory = 0x47;
constexpr uint8_t kCurrentDirectorySize = 64;  // bytes DOS may write: the path, NUL-ended, without drive and first backslash
constexpr uint8_t kAllocate = 0x48;        // BX paragraphs; a refusal gives the largest free block in BX
constexpr uint16_t kAllocateAll = 0xFFFF;  // more than DOS ever has: asks for the largest free block
constexpr uint8_t kResizeBlock = 0x4A;
constexpr uint8_t kExec = 0x4B;
constexpr uint8_t kExecLoadAndRun = 0x00;  // in AL
constexpr uint8_t kExecTailMax = 126;       // characters of a child's command tail, before its CR
constexpr uint8_t kFcbSize = 16;            // the opening part of a file control block that load-and-execute copies
constexpr uint8_t kFcbNameSize = 11;        // blank-padded name and extension, after the drive byte
constexpr uint8_t kFcbBytes = 37;           // a whole file control block
constexpr uint16_t kEnvironmentMax = 32768; // bytes of an environment's strings
constexpr uint8_t kTerminate = 0x4C;
constexpr uint8_t kGetReturnCode = 0x4D;
constexpr uint8_t kFindFirst = 0x4E;
constexpr uint8_t kFindNext = 0x4F;
constexpr uint8_t kRename = 0x56;
constexpr uint8_t kFileTime = 0x57;
constexpr uint8_t kFileTimeGet = 0x00;  // in AL
constexpr uint8_t kFileTimeSet = 0x01;
constexpr uint8_t kCreateNew = 0x5B;  // fails with kErrorFileExists where the name is taken (DOS 3+)
constexpr uint8_t kTrueName = 0x60;   // DS:SI name, ES:DI kTrueNameSize bytes for DOS's own form of it (DOS 3+)
constexpr uint8_t kTrueNameSize = 128;
// The first service of the handle family: a critical error there comes back
// as 150 plus its code, below it as FFFFh.
constexpr uint8_t kFirstHandleService = 0x39;
// The first DOS with sharing codes in the open mode, true names, create-new
// and the program's own name behind its environment.
constexpr uint8_t kThreeMajor = 3;

constexpr uint16_t kStandardOutput = 1;
constexpr uint16_t kFreeSpaceFailed = 0xFFFF;  // AX of kGetFreeSpace: invalid drive or not ready
constexpr uint16_t kDeviceInfoIsDevice = 0x0080;  // IOCTL device-information bit

constexpr uint16_t kErrorInvalidFunction = 1;
constexpr uint16_t kErrorFileNotFound = 2;
constexpr uint16_t kErrorPathNotFound = 3;
constexpr uint16_t kErrorTooManyOpenFiles = 4;
constexpr uint16_t kErrorAccessDenied = 5;
constexpr uint16_t kErrorInvalidHandle = 6;
constexpr uint16_t kErrorNotEnoughMemory = 8;
constexpr uint16_t kErrorBadEnvironment = 10;  // load-and-execute: the environment passes 32 KB
constexpr uint16_t kErrorBadFormat = 11;       // load-and-execute: an .EXE header DOS cannot load
constexpr uint16_t kErrorInvalidAccess = 12;
constexpr uint16_t kErrorInvalidDrive = 15;
constexpr uint16_t kErrorNotSameDevice = 17;
constexpr uint16_t kErrorNoMoreFiles = 18;
constexpr uint16_t kErrorCrc = 23;
constexpr uint16_t kErrorWriteFault = 29;
constexpr uint16_t kErrorReadFault = 30;
constexpr uint16_t kErrorFileExists = 80;
constexpr uint16_t kCriticalErrorBase = 150;
constexpr uint16_t kCriticalErrorOlderService = 0xFFFF;  // AX of a service below kFirstHandleService
// Codes the critical-error handler receives (low byte of DI).
constexpr uint8_t kCriticalWriteProtect = 0;
constexpr uint8_t kCriticalNotReady = 2;
// What DOS allows the handler to answer (bits of AH), and its answers (AL).
constexpr uint8_t kCriticalFailAllowed = 0x08;
constexpr uint8_t kCriticalAnswerFail = 3;
// The first DOS to which the run time's handler answers Fail: 3.10. DOS then
// finishes its own work and ends the call with an error of its own (83, "fail
// on interrupt 24h"; FreeDOS gives 19 plus the critical-error code).
constexpr uint8_t kFailFirstMajor = 3;
constexpr uint8_t kFailFirstMinor = 10;
constexpr uint16_t kErrorFailOnCritical = 83;

// Directory-entry attribute bits.
namespace attr {
constexpr uint8_t kReadOnly = 0x01;
constexpr uint8_t kHidden = 0x02;
constexpr uint8_t kSystem = 0x04;
constexpr uint8_t kVolume = 0x08;
constexpr uint8_t kDirectory = 0x10;
constexpr uint8_t kArchive = 0x20;
constexpr uint8_t kDevice = 0x40;  // what a search reports for a character device's name
}  // namespace attr

// A packed date and time as directory entries and the time-stamp service
// hold them: date in the high word, time in the low word.
namespace stamp {
constexpr uint16_t kFirstYear = 1980;
constexpr uint8_t kYearShift = 9;  // of the date word
constexpr uint8_t kMonthShift = 5;
constexpr uint16_t kMonthMask = 15;
constexpr uint16_t kDayMask = 31;
constexpr uint8_t kHourShift = 11;  // of the time word
constexpr uint8_t kMinuteShift = 5;
constexpr uint16_t kMinuteMask = 63;
constexpr uint16_t kTwoSecondsMask = 31;  // seconds are kept in twos
}  // namespace stamp
}  // namespace dos

namespace ems {
constexpr uint8_t kGetPageCounts = 0x42;
constexpr uint8_t kStatusNotSupported = 0x84;
constexpr uint16_t kDeviceNameOffset = 0x0A;  // name field of the manager's device header
constexpr uint8_t kDeviceNameLength = 8;
constexpr char kDeviceName[] = "EMMXXXX0";
constexpr uint16_t kPageKilobytes = 16;
}  // namespace ems

// DESQview: its presence call is a set-date with an impossible date
// (CX:DX spell "DESQ"), which it answers with AL other than kSetDateRefused
// and its version in BX, major high.
namespace desqview {
constexpr uint8_t kPresenceAl = 0x01;
constexpr uint16_t kPresenceCx = 0x4445;
constexpr uint16_t kPresenceDx = 0x5351;
constexpr uint16_t kVersion2Swapped = 0x0002;  // what 2.00 answers
constexpr uint16_t kGiveUpTimeSlice = 0x1000;  // AX of interrupt kSystemServices
}  // namespace desqview

namespace bios {
constexpr uint16_t kDataSegment = 0x0040;
constexpr uint16_t kPrintScreenStatusSegment = 0x0050;  // byte at 0050h:0000h
constexpr uint8_t kPrintScreenReady = 0;
constexpr uint8_t kPrintScreenBusy = 1;
constexpr uint8_t kPrintScreenError = 0xFF;  // the last print screen failed
// The shift and lock keys held, bits of a data-area byte.
constexpr uint16_t kShiftFlags = 0x17;
constexpr uint8_t kShiftRight = 0x01;
constexpr uint8_t kShiftLeft = 0x02;
constexpr uint8_t kShiftCtrl = 0x04;
constexpr uint8_t kShiftAlt = 0x08;
// The keyboard queue in the data area: head and tail offsets, then 16 words
// of character and scan code.
constexpr uint16_t kKeyboardHead = 0x1A;
constexpr uint16_t kKeyboardTail = 0x1C;
constexpr uint16_t kKeyboardBufferStart = 0x1E;
constexpr uint16_t kKeyboardBufferEnd = 0x3E;
// Where the queue starts and ends (words at 0080h and 0082h): the offsets
// above on most machines, elsewhere on some AT BIOSes.
constexpr uint16_t kKeyboardBufferStartPointer = 0x80;
constexpr uint16_t kKeyboardBufferEndPointer = 0x82;
// The clock the timer interrupt keeps: a dword of ticks since midnight, and
// the byte it sets when the count passes midnight; whoever reads the clock
// through interrupt 1Ah clears it, and DOS moves its date on when it sees it.
constexpr uint16_t kTimerTicks = 0x6C;
constexpr uint16_t kTimerMidnight = 0x70;
}  // namespace bios

// Video services of interrupt 10h (in AH), and what the BIOS keeps of them.
namespace video {
constexpr uint8_t kSetMode = 0x00;
constexpr uint8_t kSetCursorType = 0x01;  // CH start scan line, CL end
constexpr uint8_t kSetCursor = 0x02;
constexpr uint8_t kGetCursor = 0x03;
constexpr uint8_t kReadCharAttr = 0x08;
constexpr uint8_t kTeletype = 0x0E;
constexpr uint8_t kGetMode = 0x0F;
constexpr uint16_t kFontInfo = 0x1130;  // in AX; DL returns the rows less one
constexpr uint8_t kAlternateSelect = 0x12;  // with BL kEgaInformation: an EGA changes BL, older adapters leave it
constexpr uint8_t kEgaInformation = 0x10;
constexpr uint16_t kDisplayCombination = 0x1A00;  // in AX; a VGA answers AL kDisplayCombinationDone
constexpr uint8_t kDisplayCombinationDone = 0x1A;
constexpr uint16_t kCursorHidden = 0x2000;  // CX of kSetCursorType: start line bit 5, no cursor
constexpr uint16_t kColourCursor = 0x0607;  // scan lines 6 to 7
constexpr uint16_t kMonochromeCursor = 0x0C0D;  // 12 to 13 of the 14-line cell
constexpr uint8_t kMonochromeMode = 7;
constexpr uint8_t kColour80 = 3;
constexpr uint16_t kMonochromeSegment = 0xB000;
constexpr uint16_t kColourSegment = 0xB800;
constexpr uint8_t kBell = 7;
constexpr uint16_t kBiosMode = 0x49;      // data-area byte
constexpr uint16_t kBiosColumns = 0x4A;   // data-area word
constexpr uint16_t kBiosCursor = 0x50;    // data-area word for page 0: column, row
constexpr uint16_t kBiosRows = 0x84;      // data-area byte: rows less one (EGA and later; 0 before)
constexpr uint8_t kStandardRows = 25;
constexpr uint8_t kColour80Columns = 80;
constexpr uint8_t kGraphics320x200 = 0x13;  // VGA, 256 colours
// A text cell's attribute: foreground colour in bits 0-3 (bit 3 the bright
// half), background in bits 4-6, blink in bit 7.
namespace attribute {
constexpr uint8_t kForeground = 0x0F;
constexpr uint8_t kBright = 0x08;
constexpr uint8_t kBackground = 0x70;
constexpr uint8_t kBackgroundShift = 4;
constexpr uint8_t kColourMask = 0x07;  // a background colour: no bright half
constexpr uint8_t kBlink = 0x80;
}  // namespace attribute
// The sixteen text colours.
namespace colour {
constexpr uint8_t kBlack = 0;
constexpr uint8_t kBlue = 1;
constexpr uint8_t kGreen = 2;
constexpr uint8_t kCyan = 3;
constexpr uint8_t kRed = 4;
constexpr uint8_t kMagenta = 5;
constexpr uint8_t kBrown = 6;
constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kDarkGrey = 8;
constexpr uint8_t kLightBlue = 9;
constexpr uint8_t kLightGreen = 10;
constexpr uint8_t kLightCyan = 11;
constexpr uint8_t kLightRed = 12;
constexpr uint8_t kLightMagenta = 13;
constexpr uint8_t kYellow = 14;
constexpr uint8_t kWhite = 15;
}  // namespace colour
}  // namespace video

// The BIOS clock: interrupt 1Ah, AH = 0, ticks since midnight in CX:DX and
// the midnight byte in AL, which the call clears.
namespace timer {
constexpr uint8_t kReadTicks = 0x00;
// Where the BIOS wraps the count to 0: 1193180 / 65536 ticks a second.
constexpr uint32_t kTicksPerDay = 0x1800B0;
constexpr uint32_t kTicksPerTenSeconds = 182;  // 18.2 a second, as near as waits need it
}  // namespace timer

// Keyboard services of interrupt 16h (in AH).
namespace keyboard {
constexpr uint8_t kRead = 0x00;
constexpr uint8_t kStatus = 0x01;
constexpr uint8_t kReadExtended = 0x10;
constexpr uint8_t kStatusExtended = 0x11;
constexpr uint8_t kStore = 0x05;  // CX: scan code high, character low; into the queue as if typed
// Character codes the BIOS gives for keys the suite's prompts know.
constexpr uint8_t kCtrlC = 0x03;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kEnter = 0x0D;
// The character code of an extended key, whose scan code says which it is.
constexpr uint8_t kExtended = 0x00;
// Scan codes, the high byte of a key word (character code low).
namespace scan {
constexpr uint8_t kEscape = 0x01;
constexpr uint8_t k2 = 0x03;  // Ctrl-2 gives it with character code 0
constexpr uint8_t kR = 0x13;
constexpr uint8_t kY = 0x15;
constexpr uint8_t kEnter = 0x1C;
constexpr uint8_t kA = 0x1E;
constexpr uint8_t kX = 0x2D;
constexpr uint8_t kC = 0x2E;
constexpr uint8_t kB = 0x30;
constexpr uint8_t kN = 0x31;
constexpr uint8_t kSpace = 0x39;
constexpr uint8_t kF1 = 0x3B;
constexpr uint8_t kShiftF6 = 0x59;
constexpr uint8_t kAltF7 = 0x6E;
constexpr uint8_t kAlt2 = 0x79;
}  // namespace scan
}  // namespace keyboard

namespace psp {
constexpr uint16_t kCommandTail = 0x80;  // length byte, then the text
constexpr uint16_t kMemoryTop = 0x02;
constexpr uint16_t kParagraphs = 0x10;   // size of the prefix
constexpr uint16_t kEnvironment = 0x2C;  // word: the segment of the program's environment
// DOS puts at most 126 characters there, then a CR; a reader takes no more
// than the 127 that fit behind the length byte, whatever the byte says.
constexpr uint8_t kCommandTailMostText = 126;
constexpr uint8_t kCommandTailMostRead = 127;
// Where DOS points the disk transfer area of a new program: over the tail.
constexpr uint16_t kDefaultTransferArea = 0x80;
}  // namespace psp

// Bits of the flags register that services answer in.
namespace flags {
constexpr uint16_t kCarry = 0x0001;  // DOS: the call failed, the error in AX
constexpr uint16_t kZero = 0x0040;   // keyboard status: no key waiting
}  // namespace flags

// Real-mode memory: segments start every paragraph and reach 64 KB.
namespace memory {
constexpr uint16_t kParagraphBytes = 16;
constexpr uint8_t kParagraphShift = 4;
constexpr uint32_t kSegmentParagraphs = 0x1000;
}  // namespace memory

}  // namespace pc
