// The run for one entry of the list: name the output, look it up, decide by
// the options, and copy where the decision says so.
#include "common/ConOut.h"
#include "common/DosFile.h"
#include "common/FilePath.h"
#include "common/NumberText.h"
#include "common/ToolFrame.h"
#include "platform/Pc.h"
#include "tools/mirrix/Mirrix.h"
#include "tools/mirrix/NameTable.h"

bool OutExists;
bool CopyDone;

namespace {

uint32_t InSize, OutSize;
uint32_t InTime;
bool stampsKept;  // a copy's stamp has read back as set: this DOS keeps them  // up to 4 GB - 1
uint8_t OutAttributes;
ShortStr CopyReason;
DestinationFound outputFound;  // what the lookup saw under OutName, for the copy
ShortStr outputLeaf;           // OutName's "NAME.EXT" in a destination directory
bool namesTried;               // the destination was read, or not worth reading
bool searchSkipped;            // the directory's read stood in for this output's search
bool directoriesDiffer;        // every input's true name differs from its output's

// Year, month and day as one number (20240501), and the time likewise.
struct StampNumbers {
    int32_t date = 0;
    int32_t time = 0;
};

StampNumbers Unpack(int32_t packed) {
    uint16_t date = uint16_t(uint32_t(packed) >> 16), time = uint16_t(packed);
    StampNumbers numbers;
    using namespace pc::dos::stamp;
    numbers.date = int32_t(kFirstYear + (date >> kYearShift)) * 10000 + ((date >> kMonthShift) & kMonthMask) * 100 +
                   (date & kDayMask);
    numbers.time = int32_t(time >> kHourShift) * 10000 + ((time >> kMinuteShift) & kMinuteMask) * 100 +
                   (time & kTwoSecondsMask) * 2;
    return numbers;
}

// False when the entry is passed over: it would be copied onto itself.
bool FormNames(int16_t i) {
    // The list's search has just found the name as a file where it stands, so
    // locating it would only come back with its expansion.
    InName = ExpandPath(FileListName(i));
    if (OutSpecIsDirectory) {
        SplitPath(InName, PathKind::NotDirectory);
        outputLeaf = ShortStr(SplitName).Append(SplitExt);
        OutName = JoinPath(OutSpec, outputLeaf);
    } else {
        OutName = OutSpec;
    }
    if (OptDirOfInput) {
        ShortStr name = OutName.Sub(1, 1);
        name.Append(PathDir(InName, PathKind::NotDirectory).Sub(2, 255));
        // A name joined to the directory may itself name a subdirectory there.
        SplitPath(OutName, OutSpecIsDirectory ? PathKind::Unknown : PathKind::NotDirectory);
        name.Append(SplitName).Append(SplitExt);
        OutName = name;
    }
    if (directoriesDiffer) return true;
    if (TrueName(InName) == TrueName(OutName)) {
        ConWriteLn(ShortStr("File ").Append(InName).Append(" cannot be copied onto itself"));
        return false;
    }
    // The inputs share one directory and so do the outputs, under the same
    // names: where the first two differ, so do all.
    directoriesDiffer = OutSpecIsDirectory && !OptDirOfInput;
    return true;
}

// Files of any attributes are outputs; a directory in the output's place is
// let through the search only so that the copy knows something holds the name.
constexpr uint8_t kAnyEntry = dosfile::attr::kArchive | dosfile::attr::kHidden | dosfile::attr::kSystem |
                              dosfile::attr::kDirectory;

// Some DOS versions say "file not found" where others say "no more files".
bool NothingFound(uint16_t result) {
    return result == dosfile::error::kNoMoreFiles || result == dosfile::error::kFileNotFound;
}

// Hidden, system and directory entries are let through too, so that the one
// search also tells the copy whether anything holds the name. A hidden or
// system output is an output all the same.
[[nodiscard]] uint16_t SearchOutput(dosfile::FindRecord& found) {
    uint16_t result = dosfile::FindFirst(OutName, kAnyEntry, found);
    if (result == 0 || NothingFound(result)) return result;
    if (result == dosfile::error::kPathNotFound)
        ReportAndExit(false, ShortStr("Output directory for ").Append(OutName).Append(" not found"));
    if (result == dosfile::error::kAccessDenied)
        ReportAndExit(false, ShortStr("Access to output directory for ").Append(OutName).Append(" denied"));
    ReportAndExit(false, ShortStr("Error ").Append(IntToStr(result)).Append(" accessing output file ").Append(OutName));
}

StampNumbers NoOutput(DestinationFound found) {
    outputFound = found;
    OutExists = false;
    OutSize = 0;
    return StampNumbers();
}

StampNumbers AFileThere(uint8_t attributes, uint32_t size, uint32_t time) {
    outputFound = DestinationFound::AFile;
    OutExists = true;
    OutAttributes = attributes;
    OutSize = size;
    return Unpack(int32_t(time));
}

StampNumbers LookUpOutput() {
    dosfile::FindRecord found;
    uint16_t result = SearchOutput(found);
    if (NothingFound(result)) return NoOutput(DestinationFound::Nothing);
    // A directory of that name: the copy goes the way it always went.
    if ((found.attributes & dosfile::attr::kDirectory) != 0) return NoOutput(DestinationFound::Unknown);
    return AFileThere(found.attributes, found.size, found.time);
}

bool Decide(const StampNumbers& in, const StampNumbers& out) {
    if (OptForce) {
        CopyReason = "force option";
        return true;
    }
    if (OptMustExist && !OutExists) {
        CopyReason = "output doesn't exist";
        return false;
    }
    if (in.date > out.date || (in.date == out.date && in.time > out.time)) {
        CopyReason = "input file is newer";
        return true;
    }
    if (OptSizeLarger && in.date == out.date && in.time == out.time && InSize < OutSize) {
        CopyReason = "dates match and output size larger";
        return true;
    }
    CopyReason = "no match on criteria";
    return false;
}

// The destination is read once where every output lies in it under its
// input's name. Not under /P, where each copy waits for the user and so may
// the decisions after it; under /F:nnn the memory stays FLAG's.
bool TableMayServe() { return OutSpecIsDirectory && !OptDirOfInput && !OptFlag && !OptPause; }

// A missing output may be copied without a search of its own only where the
// copy follows at once: its own create then meets a directory that has gone
// or been barred since, and an output another station made meanwhile makes
// the copy fail rather than replace it.
bool MissingMayStandIn() { return !OptTest && !OptMustExist && !OptPause; }

// A copy whose search the names stood in for has failed: the search is made
// after all, so that a directory gone or barred ends the run with the words
// the search would have found before the copy.
void SearchAfterAll() {
    if (!searchSkipped) return;
    searchSkipped = false;
    dosfile::FindRecord found;
    static_cast<void>(SearchOutput(found));  // only the run it ends counts here
}

// DOSBox's DOS answers done to a time stamp and keeps none: each copy is
// read back until one shows its stamp, which tells a DOS that keeps them.
void CheckStamp() {
    if (stampsKept) return;
    dosfile::FindRecord found;
    stampsKept = dosfile::FindFirst(OutName, kAnyEntry, found) == 0 && found.time == InTime;
    if (stampsKept) return;
    ConWrite(ChangeNotMade);
    ConWrite(" on ");
    ConWriteLn(OutName);
}

void CopyStep() {
    if (OptPause && !ConfirmUpdate()) return;
    ConWrite(OutExists ? "Updating " : "Copying ");
    ConWriteLn(ShortStr(InName).Append(" to ").Append(OutName));
    if (OptFlag) FlagOutput("SRW");
    CopyDone = false;
    while (!OptTest && !CopyDone) {
        // The true free space: FAT32's call where DOS has it, since the older
        // one stops at 2 GB. A drive DOS does not know never has room.
        dosfile::DriveSpace space;
        if (!dosfile::GetDriveSpace(uint8_t(OutName[1] - 'A' + 1), space) || space.AvailBytes() < InSize) {
            SearchAfterAll();
            ConWrite("File won't fit on destination - ");
            AskRecovery();
            continue;
        }
        CopyFile(InName, OutName, outputFound, OutExists ? OutAttributes : 0);
        if (CopyResult != copy_result::kDone) {
            SearchAfterAll();
            ConWrite("Copy failed - ");
            ConWriteLn(CopyResultText(CopyResult));
            if (!CopyKeptName.Empty()) ConWriteLn(ShortStr("New copy kept as ").Append(CopyKeptName));
            AskRecovery();
        } else {
            CopyDone = true;
            ExitCode = 1;
            CheckStamp();
        }
    }
    if (OptFlag) FlagOutput(FlagAttr);
}

}  // namespace

void CopyEntry(int16_t i) {
    if (!FormNames(i)) return;
    InSize = FileListSize(i);
    InTime = uint32_t(FileListTime(i));
    StampNumbers in = Unpack(int32_t(InTime));
    if (!namesTried) {
        namesTried = true;
        if (TableMayServe()) NameTableRead(OutSpec, i);
    }
    // What the read found decides what is left alone; an output that is to
    // be replaced is looked up fresh, and the fresh look decides.
    ListedOutput listed;
    Listed answer = NameTableFind(outputLeaf, listed);
    searchSkipped = false;
    bool copy;
    if (answer == Listed::Unknown) {
        copy = Decide(in, LookUpOutput());
    } else {
        StampNumbers seen = answer == Listed::Present ? AFileThere(listed.attributes, listed.size, listed.time)
                                                      : NoOutput(DestinationFound::Nothing);
        copy = Decide(in, seen);
        if (copy) {
            if (answer == Listed::Absent && MissingMayStandIn()) searchSkipped = true;
            else copy = Decide(in, LookUpOutput());
        }
    }
    if (copy) {
        CopyStep();
        if (OptTest) ConWriteLn(ShortStr("(Copied because ").Append(CopyReason).Append(')'));
    } else if (OptTest) {
        ConWriteLn(ShortStr("(").Append(InName).Append(" skipped because ").Append(CopyReason).Append(')'));
    }
}
