// VOLSCAN [dr:] [/?]: the allocation figures of a drive and how many
// diskettes or tapes a backup of its used space fills. Exit code 0 always.
#include "base/Version.h"
#include "common/ConOut.h"
#include "common/DosFile.h"
#include "common/DosVer.h"
#include "common/TextHelpers.h"
#include "common/ToolFrame.h"
#include "platform/Pc.h"
#include "platform/Platform.h"
#include "runtime/ProgramArgs.h"
#include "runtime/Runtime.h"
#include "tools/volscan/FigureText.h"

using namespace volscan;

namespace {

constexpr char Banner[] = "Velquor - VolScan - Version " VELQUOR_VERSION;

// FAT32 counts clusters past 16 bits and bytes past 32.
struct DriveFigures {
    bool KindKnown;
    bool Removable;
    uint32_t SectorsPerCluster;
    uint32_t AvailClusters;
    uint32_t BytesPerSector;
    uint32_t TotalClusters;
    uint32_t UsedClusters;
    uint32_t BytesPerCluster;
    uint64_t TotalBytes;
    uint64_t AvailBytes;
    uint64_t UsedBytes;
};

DriveFigures Drive;
uint16_t DriveNumber;  // 0 the current drive, 1 A:, 2 B: ...
ShortStr DriveText;    // "A:", empty until known

// The banner is already out: the message, the syntax, and exit code 0.
[[noreturn]] void ReportAndExit(bool showSyntax, const ShortStr& message) {
    if (!message.Empty()) ConWriteLn(message);
    if (showSyntax) {
        ConWriteLn("Syntax:  VOLSCAN [dr:][/?]");
        ConWriteLn();
        ConWriteLn("   dr:        Drive whose configuration is to be displayed.");
        ConWriteLn("   /?         Display help message.");
    }
    runtime::ExitProgram(0);
}

[[noreturn]] void ArgumentError() {
    ReportAndExit(false, "Command-line parameter, if present, must specify a disk drive.");
}

bool DriveInfoRead(uint16_t drive) {
    Drive = DriveFigures{};
    platform::Registers registers{};
    registers.ax = uint16_t(pc::dos::kIoctl << 8 | pc::dos::kIoctlIsRemovable);
    registers.bx = drive;
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    // DOS 2 lacks the call and sets the carry.
    if (!registers.carry()) {
        Drive.KindKnown = true;
        Drive.Removable = registers.ax == pc::dos::kIoctlRemovable;
    }

    // A critical error (no diskette) ends up here too: the run time's handler
    // fails the call instead of asking the user.
    dosfile::DriveSpace space;
    if (!dosfile::GetDriveSpace(uint8_t(drive), space)) return false;
    Drive.SectorsPerCluster = space.sectorsPerCluster;
    Drive.AvailClusters = space.availClusters;
    Drive.BytesPerSector = space.bytesPerSector;
    Drive.TotalClusters = space.totalClusters;
    Drive.UsedClusters = Drive.TotalClusters - Drive.AvailClusters;
    Drive.BytesPerCluster = space.ClusterBytes();
    Drive.TotalBytes = uint64_t(Drive.TotalClusters) * Drive.BytesPerCluster;
    Drive.AvailBytes = space.AvailBytes();
    Drive.UsedBytes = Drive.TotalBytes - Drive.AvailBytes;
    return true;
}

ShortStr CurrentDriveText() {
    platform::Registers registers{};
    registers.setAh(pc::dos::kGetCurrentDrive);
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    return ShortStr().Append(char('A' + registers.al())).Append(':');
}

void CountLine(const char* label, uint32_t count) { ConWriteLn(ShortStr(label).Append(GroupThousands(count))); }

void BytesLine(const char* label, uint64_t bytes) {
    ConWriteLn(ShortStr(label)
                   .Append(GroupThousands(bytes))
                   .Append(" - ")
                   .Append(SizeKOrM(bytes))
                   .Append(PercentOfTotal(bytes, Drive.TotalBytes)));
}

void Report() {
    ShortStr heading("Allocation information for ");
    if (!Drive.KindKnown) heading.Append("(undetermined) ");
    else heading.Append(Drive.Removable ? "removable " : "fixed ");
    if (DriveNumber == 0) {
        DriveText = CurrentDriveText();
        heading.Append("current ");
    }
    ConWriteLn(heading.Append("drive ").Append(DriveText));

    CountLine("Total bytes per sector:     ", Drive.BytesPerSector);
    CountLine("Total sectors per cluster:  ", Drive.SectorsPerCluster);
    CountLine("Total bytes per cluster:    ", Drive.BytesPerCluster);
    ConWriteLn();
    CountLine("Total clusters:             ", Drive.TotalClusters);
    CountLine("Used clusters:              ", Drive.UsedClusters);
    CountLine("Available clusters:         ", Drive.AvailClusters);
    ConWriteLn();
    BytesLine("Total bytes:                ", Drive.TotalBytes);
    BytesLine("Used bytes:                 ", Drive.UsedBytes);
    BytesLine("Available bytes:            ", Drive.AvailBytes);
    ConWriteLn();
    for (const BackupMedium& medium : kBackupMedia)
        ConWriteLn(ShortStr(medium.label).Append(GroupThousands(MediaNeeded(Drive.UsedBytes, medium))).Append(" (estimated)"));
    ConWriteLn();
}

}  // namespace

void ProgramMain() {
    DosVerStart();
    ConOutStart();

    WriteBannerLines(Banner);
    if (!DosVersionSupported()) ReportAndExit(false, kDosVersionRequired);

    uint8_t count = runtime::ParamCount();
    if (count > 1) ArgumentError();
    if (count == 1) {
        DriveText = runtime::ParamStr(1);
        if (DriveText == "/?") ReportAndExit(true, ShortStr());
        if (DriveText.Length() != 2 || DriveText[2] != ':') ArgumentError();
        char& letter = DriveText[1];
        letter = UpperChar(letter);
        if (letter < 'A' || letter > 'Z') ReportAndExit(false, ShortStr("Invalid drive - ").Append(DriveText));
        DriveNumber = uint16_t(letter - 'A' + 1);
    }

    if (!DriveInfoRead(DriveNumber))
        ReportAndExit(false, ShortStr("Invalid drive or drive not ready - ").Append(DriveText));
    Report();
    runtime::ExitProgram(0);
}
