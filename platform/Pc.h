// The PC's numbers, named once: interrupts, DOS services, data-area bytes,
// device bits and error codes that the suite and its virtual PC use.
#pragma once

#include "base/Types.h"

namespace pc {

namespace interrupt {
constexpr uint8_t kDivideError = 0x00;
constexpr uint8_t kSingleStep = 0x01;
constexpr uint8_t kProgramTerminate = 0x20;  // DOS's oldest way out, at the start of every prefix
constexpr uint8_t kDos = 0x21;
constexpr uint8_t kCtrlBreak = 0x23;
constexpr uint8_t kCriticalError = 0x24;
constexpr uint8_t kDosIdle = 0x28;  // DOS calls it while it waits for the console; idle handlers hook it
constexpr uint8_t kVideo = 0x10;
constexpr uint8_t kEquipment = 0x11;   // AX: the equipment word
constexpr uint8_t kMemorySize = 0x12;  // AX: conventional memory in KB
constexpr uint8_t kDisk = 0x13;
constexpr uint8_t kKeyboard = 0x16;
constexpr uint8_t kTimer = 0x1A;
constexpr uint8_t kSystemServices = 0x15;  // the AT BIOS's; DESQview hooks it too
constexpr uint8_t kMultiplex = 0x2F;
constexpr uint8_t kMouse = 0x33;
constexpr uint8_t kExpandedMemory = 0x67;
}  // namespace interrupt

// Instruction bytes the system puts in memory, or a program looks for there.
namespace opcode {
constexpr uint8_t kInt = 0xCD;  // followed by the interrupt's number
constexpr uint8_t kIret = 0xCF;  // a vector that points at one has no service behind it
constexpr uint8_t kJumpShort = 0xEB;
}  // namespace opcode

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
constexpr uint8_t kFewestDrives = 5;  // AL of kSelectDrive: DOS counts A: to E: at least
constexpr uint8_t kOpenFcb = 0x0F;
constexpr uint8_t kCreateFcb = 0x16;
constexpr uint8_t kSetDta = 0x1A;
constexpr uint8_t kGetDta = 0x2F;
constexpr uint8_t kGetFreeSpace = 0x36;  // DL drive: 0 current, 1 A:, 2 B: ...
constexpr uint8_t kKeepResident = 0x31;  // AL the return code, DX the paragraphs kept
constexpr uint8_t kMakeDirectory = 0x39;
constexpr uint8_t kChangeDirectory = 0x3B;
constexpr uint8_t kCreate = 0x3C;
constexpr uint8_t kOpen = 0x3D;  // AL the open mode: access code in bits 0-2, sharing code in bits 4-6 (DOS 3+)
namespace access {
constexpr uint8_t kRead = 0;
constexpr uint8_t kWrite = 1;
constexpr uint8_t kReadWrite = 2;
constexpr uint8_t kMask = 0x07;  // the access code's bits of the open mode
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
constexpr uint16_t kIoctlFixed = 1;
constexpr uint8_t kCurrentDirectory = 0x47;
constexpr uint8_t kCurrentDirectorySize = 64;  // bytes DOS may write: the path, NUL-ended, without drive and first backslash
constexpr uint16_t kCurrentDirectoryDone = 0x0100;  // AX as MS-DOS leaves it after the path
constexpr uint8_t kAllocate = 0x48;        // BX paragraphs; a refusal gives the largest free block in BX
constexpr uint16_t kAllocateAll = 0xFFFF;  // more than DOS ever has: asks for the largest free block
constexpr uint8_t kFreeBlock = 0x49;  // ES the block
constexpr uint8_t kResizeBlock = 0x4A;
constexpr uint8_t kExec = 0x4B;
constexpr uint8_t kExecLoadAndRun = 0x00;  // in AL
constexpr uint8_t kExecTailMax = 126;       // characters of a child's command tail, before its CR
constexpr uint8_t kFcbSize = 16;            // the opening part of a file control block that load-and-execute copies
constexpr uint8_t kFcbNameSize = 11;        // blank-padded name and extension, after the drive byte
constexpr uint8_t kFcbBytes = 37;           // a whole file control block
constexpr uint16_t kEnvironmentMax = 32768; // bytes of an environment's strings
constexpr uint8_t kTerminate = 0x4C;
constexpr uint8_t kGetReturnCode = 0x4D;  // AL the child's code, AH how it ended:
constexpr uint8_t kEndNormal = 0;
constexpr uint8_t kEndCtrlC = 1;
constexpr uint8_t kEndCriticalError = 2;
constexpr uint8_t kEndResident = 3;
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
// The first DOS with sharing codes in the open mode, true names, create-new,
// the program's own name behind its environment and the multiplex interrupt.
constexpr uint8_t kThreeMajor = 3;

// The handles a program starts with; the files it opens get the next ones.
constexpr uint16_t kStandardInput = 0;
constexpr uint16_t kStandardOutput = 1;
constexpr uint16_t kStandardError = 2;
constexpr uint16_t kStandardAux = 3;
constexpr uint16_t kStandardPrinter = 4;
constexpr uint16_t kFirstFileHandle = 5;
constexpr uint16_t kLastHandle = 19;  // 20 handles a program, unless it asks for more

constexpr uint16_t kFreeSpaceFailed = 0xFFFF;  // AX of kGetFreeSpace: invalid drive or not ready
// FAT32's free-space call (FreeDOS, DOS 7.10 and later), AX: DS:DX the
// drive's root ("C:\"), ES:DI the record below, CX its size. A DOS without
// it leaves the record as it was: its size word stays 0. Its counts are
// 32-bit, where those of kGetFreeSpace stop at 16 bits and DOS caps that
// call's bytes at 2 GB.
constexpr uint16_t kExtendedFreeSpace = 0x7303;
constexpr uint8_t kExtendedFreeSpaceMajor = 7;  // the first DOS version with it
namespace extendedspace {
constexpr uint8_t kSize = 0;               // word: the record's size, as DOS filled it
constexpr uint8_t kVersion = 2;            // word: 0
constexpr uint8_t kSectorsPerCluster = 4;  // dword
constexpr uint8_t kBytesPerSector = 8;     // dword
constexpr uint8_t kAvailClusters = 12;     // dword
constexpr uint8_t kTotalClusters = 16;     // dword
constexpr uint8_t kRecordBytes = 44;
}  // namespace extendedspace

// The IOCTL device-information word (DX of kIoctlGetDeviceInfo). For a
// device its high byte is that of the driver's attributes (driver::kCharacter,
// driver::kIoctl); for a file the low bits hold its drive.
constexpr uint16_t kDeviceInfoConsoleInput = 0x0001;
constexpr uint16_t kDeviceInfoConsoleOutput = 0x0002;
constexpr uint16_t kDeviceInfoNul = 0x0004;
constexpr uint16_t kDeviceInfoClock = 0x0008;
constexpr uint16_t kDeviceInfoSpecial = 0x0010;    // the console's fast output (interrupt 29h)
constexpr uint16_t kDeviceInfoBinary = 0x0020;     // raw: no Ctrl-Z, Ctrl-C or tab handling
constexpr uint16_t kDeviceInfoNotAtEnd = 0x0040;   // input: not at its end yet
constexpr uint16_t kDeviceInfoIsDevice = 0x0080;
constexpr uint16_t kDeviceInfoIoctl = 0x4000;      // takes IOCTL control strings
constexpr uint16_t kDeviceInfoFileDrive = 0x003F;  // a file's drive: 0 A, 1 B, 2 C, ...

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
constexpr uint16_t kErrorBadLength = 24;  // a request's record too short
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
// What set-attributes may change; the directory and volume bits are DOS's own.
constexpr uint8_t kChangeable = kReadOnly | kHidden | kSystem | kArchive;
}  // namespace attr

// A file's name as directory entries hold it: 8 characters and 3 of extension.
constexpr uint8_t kNameLength = 8;
constexpr uint8_t kExtensionLength = 3;
constexpr uint8_t kDirectoryEntryBytes = 32;

// What a directory search leaves in the disk transfer area (43 bytes).
namespace findrecord {
constexpr uint8_t kReservedBytes = 21;  // DOS's own, for find next
constexpr uint8_t kAttributes = 21;
constexpr uint8_t kTime = 22;  // dword: the packed time, then the date
constexpr uint8_t kSize = 26;  // dword
constexpr uint8_t kName = 30;  // "NAME.EXT", NUL-ended
constexpr uint8_t kNameBytes = 13;
constexpr uint8_t kRecordBytes = 43;
}  // namespace findrecord

// The parameter block of kExecLoadAndRun (ES:BX).
namespace exec {
constexpr uint8_t kEnvironment = 0;  // word: the child's environment segment, 0 for a copy of the parent's
constexpr uint8_t kTail = 2;         // far pointer: the command tail
constexpr uint8_t kFirstFcb = 6;     // far pointers to the two file control blocks
constexpr uint8_t kSecondFcb = 10;
constexpr uint8_t kBlockBytes = 14;
constexpr uint16_t kParentsEnvironment = 0;  // at kEnvironment
}  // namespace exec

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
constexpr uint8_t kDateShift = 16;  // of the dword: the date word above the time word
}  // namespace stamp
}  // namespace dos

// A device driver's header, at the start of the driver: the next driver's
// address (kLastDriver in the last), attributes, entry points, and for a
// character device its name.
namespace driver {
constexpr uint16_t kNext = 0x00;  // far pointer
constexpr uint32_t kLastDriver = 0xFFFFFFFF;
constexpr uint16_t kAttributes = 0x04;
constexpr uint16_t kName = 0x0A;
constexpr uint16_t kHeaderBytes = 0x12;
constexpr uint16_t kCharacter = 0x8000;  // attribute: a character device, not a block device
constexpr uint16_t kIoctl = 0x4000;      // attribute: takes IOCTL control strings
constexpr uint16_t kLastInChain = 0xFFFF;  // each word of kNext in the last driver
constexpr uint16_t kBlockDevice = 0x0000;  // attribute word: bit 15 clear, no further capabilities
// The request header whose address DOS hands the strategy routine.
constexpr uint16_t kRequestStatus = 0x03;        // word
constexpr uint16_t kRequestUnits = 0x0D;         // byte: the units a block driver has
constexpr uint16_t kRequestBreakAddress = 0x0E;  // offset, segment: the first byte DOS may keep for itself again
constexpr uint16_t kRequestBpbArray = 0x12;      // offset, segment
constexpr uint16_t kStatusError = 0x8000;
constexpr uint16_t kStatusDone = 0x0100;
constexpr uint16_t kErrorNotReady = 0x02;  // in the status word's low byte
}  // namespace driver

namespace ems {
constexpr uint8_t kGetPageCounts = 0x42;
constexpr uint8_t kStatusNotSupported = 0x84;
constexpr uint16_t kDeviceNameOffset = driver::kName;  // name field of the manager's device header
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
// The release call of multitasking hosts and power managers: a host that
// understands it gives the processor away until the program's turn comes
// again (a power manager halts until the next interrupt) and answers AL 0;
// nobody there leaves AX as it was.
namespace idle {
constexpr uint16_t kReleaseTimeSlice = 0x1680;  // AX of interrupt kMultiplex
constexpr uint8_t kReleased = 0x00;             // AL from a host that took it
}  // namespace idle
// An XMS driver: found through the multiplex interrupt, then called far at
// its entry point with the function in AH.
namespace xms {
constexpr uint16_t kInstallCheck = 0x4300;  // in AX; AL kInstalled when a driver is there
constexpr uint8_t kInstalled = 0x80;
constexpr uint16_t kGetEntry = 0x4310;  // in AX; ES:BX the entry point
constexpr uint8_t kQueryFree = 0x08;    // AX the largest free block, DX the total free, in KB
}  // namespace xms

// The character device the QEMM memory manager installs.
namespace qemm {
constexpr char kDeviceName[] = "QEMM386$";
}  // namespace qemm

// A Microsoft-compatible mouse driver (interrupt 33h, function in AX).
namespace mouse {
constexpr uint16_t kReset = 0x0000;       // AX kInstalled when there, BX the buttons
constexpr uint16_t kInstalled = 0xFFFF;
constexpr uint16_t kButtonState = 0x0003; // BX the buttons held
constexpr uint16_t kVersion = 0x0024;     // BH.BL the version, CH the type, CL the IRQ (0 on a PS/2)
constexpr uint16_t kShowPointer = 0x0001;
constexpr uint16_t kHidePointer = 0x0002;
// CX the events to report, ES:DX the handler (0000:0000 and CX 0: none).
// The driver far-calls it with AX the events, BX the buttons, CX and DX the
// pointer, in pixels of its virtual screen.
constexpr uint16_t kSetEventHandler = 0x000C;
// Bits of the events word.
constexpr uint16_t kEventMoved = 0x01;
constexpr uint16_t kEventLeftPressed = 0x02;
constexpr uint16_t kEventLeftReleased = 0x04;
constexpr uint16_t kEventRightPressed = 0x08;
constexpr uint16_t kEventRightReleased = 0x10;
// Bits of the buttons word.
constexpr uint16_t kButtonLeft = 0x01;
constexpr uint16_t kButtonRight = 0x02;
constexpr uint16_t kButtonMiddle = 0x04;
constexpr uint16_t kPixelsPerCell = 8;  // in the text modes of 80 columns
// Type codes of kVersion.
constexpr uint8_t kTypeBus = 1;
constexpr uint8_t kTypeSerial = 2;
constexpr uint8_t kTypeInPort = 3;
constexpr uint8_t kTypePs2 = 4;
constexpr uint8_t kTypeHp = 5;
}  // namespace mouse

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
constexpr uint8_t kScrollLockActive = 0x10;
constexpr uint8_t kInsertActive = 0x80;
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
// The ROM: its release date as eight characters (MM/DD/YY) and the model byte.
constexpr uint16_t kRomSegment = 0xF000;
constexpr uint16_t kRomDate = 0xFFF5;
constexpr uint8_t kRomDateLength = 8;
constexpr uint16_t kModelByte = 0xFFFE;
namespace model {
constexpr uint8_t kPc = 0xFF;
constexpr uint8_t kPcXt = 0xFE;
constexpr uint8_t kPcJr = 0xFD;
constexpr uint8_t kPcAt = 0xFC;
constexpr uint8_t kPcXtEnhanced = 0xFB;
constexpr uint8_t kPcXt286 = 0xFA;
constexpr uint8_t kPcConvertible = 0xF9;
}  // namespace model
// The equipment word of interrupt 11h.
namespace equipment {
constexpr uint16_t kFloppies = 0x0001;      // diskette drives present; their count less one in bits 6-7
constexpr uint16_t kCoprocessor = 0x0002;
constexpr uint16_t kVideoMask = 0x0030;     // the initial video mode
constexpr uint16_t kVideoColour80 = 0x0020;
constexpr uint16_t kVideoMonochrome = 0x0030;
constexpr uint8_t kFloppyShift = 6;
constexpr uint16_t kFloppyMask = 0x03;
constexpr uint8_t kParallelShift = 14;
}  // namespace equipment
}  // namespace bios

// Fixed-disk services of interrupt 13h (in AH); DL the drive.
namespace disk {
constexpr uint8_t kGetParameters = 0x08;  // DL the number of hard disks; carry when there is none
constexpr uint8_t kFirstHardDisk = 0x80;
constexpr uint8_t kStatusNoDrive = 0x07;  // AH with the carry
}  // namespace disk

// System services of interrupt 15h (in AH).
namespace system {
constexpr uint8_t kExtendedMemorySize = 0x88;  // AX the KB above 1 MB; carry when not provided
constexpr uint8_t kStatusNotSupported = 0x86;  // AH with the carry
constexpr uint8_t kExtendedMemoryAl = 0xFF;    // AL as callers have given it; the BIOS ignores it
}  // namespace system

// I/O ports.
namespace port {
constexpr uint16_t kGamePort = 0x201;  // bits 0-1 joystick A's axes, 2-3 joystick B's, while they time out
constexpr uint8_t kJoystickA = 0x03;
constexpr uint8_t kJoystickB = 0x0C;
// The interrupt identification registers of COM1 to COM4; bits 3-7 of a
// UART's are always clear, a port without one reads FFh.
constexpr uint16_t kCom1Identification = 0x3FA;
constexpr uint16_t kCom2Identification = 0x2FA;
constexpr uint16_t kCom3Identification = 0x3EA;
constexpr uint16_t kCom4Identification = 0x2EA;
constexpr uint8_t kIdentificationUnused = 0xF8;
// The 8254 timer: channel 0's count (two reads, low byte then high), and the
// control port whose word 00h latches it for them.
constexpr uint16_t kTimerChannel0 = 0x40;
constexpr uint16_t kTimerControl = 0x43;
}  // namespace port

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
constexpr uint8_t kLast40ColumnMode = 1;  // modes 0 and 1 have 40 columns
constexpr uint8_t kGrey80 = 2;
constexpr uint8_t kCga320Colour = 4;  // the graphics modes of 320 pixels a row
constexpr uint8_t kCga320Grey = 5;
constexpr uint8_t kEga320 = 0x0D;
constexpr uint16_t kMonochromeSegment = 0xB000;
constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kTextBufferBytes = 0x8000;  // a colour adapter's text pages
constexpr uint16_t kColourCursorShape = 0x0607;  // CX of kGetCursor: start and end scan line, an underline
constexpr uint8_t kBell = 7;
constexpr uint16_t kBiosMode = 0x49;      // data-area byte
constexpr uint16_t kBiosColumns = 0x4A;   // data-area word
constexpr uint16_t kBiosCursor = 0x50;    // data-area word for page 0: column, row
constexpr uint16_t kBiosCursorShape = 0x60;  // data-area word: start and end scan line
constexpr uint16_t kBiosRows = 0x84;      // data-area byte: rows less one (EGA and later; 0 before)
constexpr uint8_t kStandardRows = 25;
constexpr uint8_t kColour40Columns = 40;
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
constexpr uint8_t kNormal = 0x07;  // light grey on black, as DOS and the BIOS clear the screen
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
// Channel 0 of the 8254 makes the tick, from a reload of 65536 (written as
// 0). IBM's BIOS runs it in mode 3, the square wave: its count drops by 2 at
// each input clock, shows even values only and wraps twice a tick. Others
// (SeaBIOS, under QEMU) run mode 2, the rate generator: it drops by 1 and
// wraps once a tick.
constexpr uint8_t kLatchChannel0 = 0x00;     // the control word
constexpr uint32_t kInputHz = 1193182;
constexpr uint32_t kClocksPerTick = 65536;
constexpr uint8_t kSquareWaveDropPerClock = 2;
}  // namespace timer

// Keyboard services of interrupt 16h (in AH).
namespace keyboard {
constexpr uint8_t kRead = 0x00;
constexpr uint8_t kStatus = 0x01;
constexpr uint8_t kReadExtended = 0x10;
constexpr uint8_t kStatusExtended = 0x11;
// AL the shift flags as at 0040:0017; a BIOS without the enhanced services
// leaves AX as it was.
constexpr uint8_t kShiftStatusExtended = 0x12;
constexpr uint8_t kStore = 0x05;  // CX: scan code high, character low; into the queue as if typed
// Character codes the BIOS gives for keys the suite's prompts know.
constexpr uint8_t kCtrlC = 0x03;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kTab = 0x09;
// The character code of an extended key, whose scan code says which it is.
constexpr uint8_t kExtended = 0x00;
// The enhanced services' character code of the extra keys of a 101-key
// keyboard (the grey cursor block); the classic services give kExtended.
constexpr uint8_t kEnhancedPrefix = 0xE0;
// What KeyRead makes of a key word of 0000h (Ctrl-Break's): Ctrl-C.
constexpr uint8_t kBreakCharacter = kCtrlC;
// Scan codes, the high byte of a key word (character code low).
namespace scan {
constexpr uint8_t kEscape = 0x01;
constexpr uint8_t k2 = 0x03;  // Ctrl-2 gives it with character code 0
constexpr uint8_t kR = 0x13;
constexpr uint8_t kT = 0x14;
constexpr uint8_t kY = 0x15;
constexpr uint8_t kU = 0x16;
constexpr uint8_t kEnter = 0x1C;
constexpr uint8_t kA = 0x1E;
constexpr uint8_t kX = 0x2D;
constexpr uint8_t kC = 0x2E;
constexpr uint8_t kB = 0x30;
constexpr uint8_t kN = 0x31;
constexpr uint8_t kSpace = 0x39;
constexpr uint8_t kTab = 0x0F;  // Shift-Tab gives it with character code 0
constexpr uint8_t kF1 = 0x3B;
constexpr uint8_t kHome = 0x47;
constexpr uint8_t kUp = 0x48;
constexpr uint8_t kPageUp = 0x49;
constexpr uint8_t kLeft = 0x4B;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F;
constexpr uint8_t kDown = 0x50;
constexpr uint8_t kPageDown = 0x51;
constexpr uint8_t kShiftF6 = 0x59;
constexpr uint8_t kAltF7 = 0x6E;
constexpr uint8_t kAlt2 = 0x79;
}  // namespace scan
}  // namespace keyboard

namespace psp {
constexpr uint16_t kTerminateCall = 0x00;  // opcode::kInt, interrupt::kProgramTerminate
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

// Behind an environment's strings: the NUL that closes them, a word that
// counts the strings after it (1), and from DOS 3 on the program's own full
// name, NUL-ended. Offsets from the closing NUL.
namespace environment {
constexpr uint16_t kCountAfterEnd = 1;
constexpr uint16_t kNameAfterEnd = 3;
}  // namespace environment

// The word the processor probe answers with (platform::ProbeProcessor).
namespace cpu {
constexpr uint16_t kProcessorMask = 0x000F;
constexpr uint8_t k8088 = 0;
constexpr uint8_t k8086 = 1;  // the odd code of each pair: the longer queue, the 16-bit bus
constexpr uint8_t kV20 = 2;
constexpr uint8_t kV30 = 3;
constexpr uint8_t k80188 = 4;
constexpr uint8_t k80186 = 5;
constexpr uint8_t k80286 = 7;   // 6 named so too; the probe gives 7
constexpr uint8_t k80386 = 9;   // 8 named so too; the probe gives 9
constexpr uint8_t kLongQueue = 0x01;
constexpr uint16_t kCoprocessorMask = 0x0030;
constexpr uint16_t k8087 = 0x0010;
constexpr uint16_t k80287 = 0x0020;
constexpr uint16_t k80387 = 0x0030;
constexpr uint16_t kWeitek = 0x0040;      // never set by the probe
constexpr uint16_t kDefective = 0x0100;   // traps directly after a load of SS
}  // namespace cpu

// Bits of the flags register that services answer in.
namespace flags {
constexpr uint16_t kCarry = 0x0001;  // DOS: the call failed, the error in AX
constexpr uint16_t kZero = 0x0040;   // keyboard status: no key waiting
// Bits 12-15: I/O privilege level (12-13), nested task (14) and a reserved
// bit. An 8086, 8088 or 80186 keeps all four set; an 80286 in real mode
// keeps 12-14 clear; an 80386 lets a program change them.
constexpr uint16_t kTopBits = 0xF000;
constexpr uint16_t kPrivilegeAndNestedTask = 0x7000;
constexpr uint16_t kTrap = 0x0100;   // single-step
constexpr uint16_t kInterrupts = 0x0200;
}  // namespace flags

// Real-mode memory: segments start every paragraph and reach 64 KB.
namespace memory {
constexpr uint16_t kParagraphBytes = 16;
constexpr uint8_t kParagraphShift = 4;
constexpr uint32_t kSegmentParagraphs = 0x1000;
constexpr uint16_t kConventionalTop = 0xA000;  // segment: 640 KB, where video memory starts
constexpr uint32_t kMegabyte = 0x100000;  // what 20 address lines reach
// Above it, the 64 KB that segment FFFFh reaches with the A20 line on (all
// but its last 16 bytes).
constexpr uint32_t kHighMemoryBytes = 0x10000;
}  // namespace memory

// The I/O ports.
namespace port {
constexpr uint8_t kNothingThere = 0xFF;  // what a port no device answers reads as
}  // namespace port

}  // namespace pc
