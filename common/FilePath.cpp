#include "common/FilePath.h"

#include "common/DosFile.h"
#include "common/DosVer.h"
#include "common/OpenMode.h"
#include "common/TextHelpers.h"
#include "common/ToolFrame.h"
#include "runtime/Heap.h"
#include "runtime/ProgramArgs.h"
#include "runtime/Runtime.h"

ShortStr ProgramPath;
ShortStr SplitDir;
ShortStr SplitName;
ShortStr SplitExt;
uint16_t FileIoResult;
uint8_t FileFoundAttributes;
uint16_t CopyResult;
ShortStr CopyKeptName;

namespace {

constexpr uint8_t kSplitDirMax = 67;
constexpr uint8_t kSplitNameMax = pc::dos::kNameLength;
constexpr uint8_t kSplitExtMax = 1 + pc::dos::kExtensionLength;  // with its dot
constexpr uint8_t kOrdinaryFiles = dosfile::attr::kArchive;  // search attribute: no hidden, system or directories

ShortStr workPath;  // shared by LocateFile, IsDirectory and JoinPath

bool dosThreeOrLater;  // true names and create-new are there

// The program's own directory for LocateFile's search list: it cannot change
// during the run, so DOS is asked about the program's path once.
ShortStr programDirectory;
bool programDirectoryKnown;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsRoot(const ShortStr& path) { return path.Length() == 3 && path[2] == ':' && path[3] == '\\'; }

bool AnyEntry(const ShortStr& filespec) {
    dosfile::FindRecord record;
    bool found = dosfile::FindFirst(filespec, kOrdinaryFiles, record) == 0;
    FileFoundAttributes = found ? record.attributes : 0;
    return found;
}

}  // namespace

bool IsFileEntry(const ShortStr& name) {
    uint16_t attributes;
    if (dosfile::GetAttributes(name, attributes) != 0) return false;
    return (attributes & (dosfile::attr::kDirectory | dosfile::attr::kVolume)) == 0;
}

void InitProgramPath() {
    dosThreeOrLater = AskDosMajor() >= pc::dos::kThreeMajor;
    ProgramPath = dosThreeOrLater ? runtime::ProgramNameBehindEnvironment() : ShortStr();
}

ShortStr ExpandPath(const ShortStr& name) {
    ShortStr text = UpperStr(name);
    char drive;
    ShortStr rest;
    if (text.Length() >= 2 && text[2] == ':') {
        drive = text[1];
        rest = text.Sub(3, 255);
    } else {
        drive = char('A' + dosfile::CurrentDrive());
        rest = text;
    }
    if (rest.Empty() || !IsSeparator(rest[1])) {
        ShortStr current;
        // A drive DOS does not know leaves the root: the call on the path then fails with DOS's own error.
        static_cast<void>(dosfile::CurrentDirectory(uint8_t(drive - 'A' + 1), current));
        ShortStr absolute("\\");
        absolute.Append(UpperStr(current));
        if (!current.Empty()) absolute.Append('\\');
        absolute.Append(rest);
        rest = absolute;
    }
    // Rebuild from the parts; ".." never climbs above the root.
    ShortStr result;
    result.Append(drive).Append(':');
    uint16_t position = 1;
    while (position <= rest.Length()) {
        while (position <= rest.Length() && IsSeparator(rest[position])) ++position;
        uint16_t start = position;
        while (position <= rest.Length() && !IsSeparator(rest[position])) ++position;
        ShortStr part = rest.Sub(start, uint16_t(position - start));
        if (part.Empty() || part == ".") continue;
        if (part == "..") {
            while (result.Length() > 2 && result.Last() != '\\') result.SetLength(uint8_t(result.Length() - 1));
            if (result.Length() > 2) result.SetLength(uint8_t(result.Length() - 1));
            continue;
        }
        result.Append('\\').Append(part);
    }
    if (result.Length() == 2 || IsSeparator(rest.Last())) result.Append('\\');
    return result;
}

ShortStr LocateFile(const ShortStr& name) {
    if (IsDirectory(name)) return ExpandPath(name);

    if (!programDirectoryKnown) {
        programDirectory = PathDir(ProgramPath);
        programDirectoryKnown = true;
    }
    ShortStr list = programDirectory;
    if (list.Length() > 3 && list.Last() == '\\') list.SetLength(uint8_t(list.Length() - 1));
    if (!list.Empty()) list.Append(';');
    ShortStr dataPath = runtime::EnvironmentValue("DPATH");
    if (!dataPath.Empty()) {
        dataPath.Append(';').Append(list);
        list = dataPath;
    }
    list.Append(runtime::EnvironmentValue("PATH"));

    ShortStr found = name;
    if (!IsFileEntry(name)) {
        uint16_t position = 1;
        bool located = false;
        while (!located && position <= list.Length()) {
            uint16_t start = position;
            while (position <= list.Length() && list[position] != ';') ++position;
            workPath = list.Sub(start, uint16_t(position - start));
            ++position;
            if (workPath.Empty()) continue;
            if (workPath.Last() != ':' && workPath.Last() != '\\') workPath.Append('\\');
            workPath.Append(name);
            located = IsFileEntry(workPath);
        }
        if (located) found = workPath;
    }
    return ExpandPath(found);
}

void SplitPath(const ShortStr& path, PathKind kind) {
    ShortStr text = path;
    bool bareDrive = text.Length() == 2 && text[2] == ':';
    if (kind == PathKind::Unknown && !bareDrive && !(text.Length() > 0 && text.Last() == '\\') && IsDirectory(text))
        text.Append('\\');
    uint16_t dirEnd = text.Length();
    while (dirEnd > 0 && text[dirEnd] != '\\' && text[dirEnd] != ':') --dirEnd;
    uint16_t dot = text.Length();
    while (dot > dirEnd && text[dot] != '.') --dot;
    if (dot == dirEnd) dot = uint16_t(text.Length() + 1);
    SplitDir = text.Sub(1, dirEnd < kSplitDirMax ? dirEnd : kSplitDirMax);
    SplitName = UpperStr(text.Sub(uint16_t(dirEnd + 1), uint16_t(dot - dirEnd - 1)).Sub(1, kSplitNameMax));
    SplitExt = UpperStr(text.Sub(dot, kSplitExtMax));
}

ShortStr PathDir(const ShortStr& path, PathKind kind) {
    SplitPath(path, kind);
    return SplitDir.Empty() ? ShortStr() : ExpandPath(SplitDir);
}

ShortStr PathName(const ShortStr& path, PathKind kind) {
    SplitPath(path, kind);
    return SplitName;
}

ShortStr PathExt(const ShortStr& path, PathKind kind) {
    SplitPath(path, kind);
    return SplitExt;
}

bool IsDirectory(const ShortStr& path) {
    workPath = TrimBlanks(path);
    if (workPath.Empty()) return false;
    workPath = ExpandPath(workPath);
    if (workPath.Length() > 1 && workPath.Last() == '\\' && workPath[uint16_t(workPath.Length() - 1)] != ':')
        workPath.SetLength(uint8_t(workPath.Length() - 1));
    if (IsRoot(workPath)) return true;
    uint16_t attributes;
    if (dosfile::GetAttributes(workPath, attributes) != 0) return false;
    return (attributes & dosfile::attr::kDirectory) != 0;
}

bool FileExists(const ShortStr& name) { return !name.Empty() && AnyEntry(name); }

bool FileExistsOnPath(const ShortStr& name) {
    if (name.Empty()) return false;
    if (FileExists(name)) return true;
    ShortStr list = runtime::EnvironmentValue("PATH");
    for (uint16_t i = 1; i <= list.Length(); ++i)
        if (list[i] == ';') list[i] = ' ';
    do {
        ShortStr directory = WordAt(list, 1);
        list = TrimBlanks(DeleteWordAt(list, 1));
        if (AnyEntry(JoinPath(directory, name))) return true;
    } while (!list.Empty());
    return false;
}

ShortStr JoinPath(const ShortStr& directory, const ShortStr& name) {
    workPath = directory;
    if (!workPath.Empty() && workPath.Last() != ':' && workPath.Last() != '\\') workPath.Append('\\');
    workPath.Append(name);
    return workPath;
}

void DeleteFile(const ShortStr& name) { FileIoResult = dosfile::Delete(name); }

void RenameFile(const ShortStr& oldName, const ShortStr& newName) { FileIoResult = dosfile::Rename(oldName, newName); }

ShortStr ShortenPath(const ShortStr& path, uint8_t width) {
    ShortStr tail = TrimBlanks(path);
    while (tail.Length() > width) tail.Delete(1, 1);
    tail = TrimBlanks(tail);
    if (path.Length() > width && path.Length() >= 2 && path[2] == ':') {
        ShortStr shortened = path.Sub(1, 2);
        shortened.Append("...");
        shortened.Append(tail.Sub(6, 255));
        return shortened;
    }
    return tail;
}

ShortStr TrueName(const ShortStr& name) {
    ShortStr result;
    if (dosThreeOrLater && dosfile::TrueName(name, result) == 0) return result;
    ShortStr expanded = ExpandPath(name);
    result = ShortStr();
    uint8_t kept = 0, limit = 255;  // the drive and colon stay whole
    for (uint16_t i = 1; i <= expanded.Length(); ++i) {
        char c = expanded[i];
        if (c == '\\') {
            kept = 0;
            limit = pc::dos::kNameLength;
        } else if (c == '.' && limit == pc::dos::kNameLength) {
            kept = 0;
            limit = pc::dos::kExtensionLength;
        } else if (kept++ >= limit) {
            continue;
        }
        result.Append(c);
    }
    return result;
}

bool IsCharacterDevice(const ShortStr& name) {
    uint16_t handle, info = 0;
    SetOpenMode(OpenAccess::kRead, OpenShare::kDenyNone);
    uint16_t opened = dosfile::Open(name, handle);
    RestoreOpenMode();
    if (opened != 0) return false;
    bool device = dosfile::DeviceInfo(handle, info) == 0 && (info & pc::dos::kDeviceInfoIsDevice) != 0;
    dosfile::CloseUnwritten(handle);
    return device;
}

bool IsFoundDevice(const ShortStr& name, uint8_t attributes) {
    if ((attributes & dosfile::attr::kDevice) != 0) return true;
    return attributes == 0 && !dosThreeOrLater && IsCharacterDevice(name);
}

// --- The copy engine

namespace {

// The temporary file, made only where no file has its name: on DOS 2, which
// has no create-new, after a look for any entry of that name.
[[nodiscard]] uint16_t CreateTemporary(const ShortStr& temporary, uint16_t& handle) {
    if (dosThreeOrLater) return dosfile::CreateNew(temporary, handle);
    uint16_t attributes;
    if (dosfile::GetAttributes(temporary, attributes) == 0) return dosfile::error::kFileExists;
    return dosfile::Create(temporary, handle);
}

// The temporary file while the copy owns it, from its create to its rename
// or deletion: a run that ends on the way (a break, a run-time error) closes
// and deletes it in its exit step, so that no part-written FILESPEC.$$$ is
// left to refuse every later copy into that directory. The step is only in
// the chain while CopyFile runs, so the name may stay in CopyFile's frame.
const ShortStr* ownedTemporary;
uint16_t ownedHandle;
bool ownedHandleOpen;
runtime::ExitProc stepBeforeCopy;

// A break DOS notices at the close comes before it: the handle is still open.
// The close writes DOS's last buffers, so its error is the copy's.
uint16_t CloseTemporary() {
    uint16_t result = dosfile::Close(ownedHandle);
    ownedHandleOpen = false;
    return result;
}

void DropTemporary() {
    runtime::ExitStep = stepBeforeCopy;
    // The copy has failed already; a temporary file that will not go is
    // refused by name at the next copy into the directory.
    if (ownedHandleOpen) static_cast<void>(CloseTemporary());
    static_cast<void>(dosfile::Delete(*ownedTemporary));
}

}  // namespace

void CopyFile(const ShortStr& source, const ShortStr& destination, DestinationFound found,
              uint8_t outputAttributes) {
    CopyKeptName = ShortStr();
    // A destination the caller's search has seen is no directory: no need to ask.
    PathKind kind = found == DestinationFound::Unknown ? PathKind::Unknown : PathKind::NotDirectory;
    ShortStr temporary = ExpandPath(JoinPath(PathDir(destination, kind), kCopyTemporaryName));
    // PathDir has split the destination: its name and extension, cut as DOS cuts them.
    CopyResult = copy_result::kTemporaryName;
    if (ShortStr(SplitName).Append(SplitExt) == kCopyTemporaryName) return;
    CopyResult = copy_result::kInputOpen;
    uint16_t input;
    uint16_t& output = ownedHandle;  // the temporary file's, for the exit step
    SetOpenMode(OpenAccess::kRead, OpenShare::kDenyNone);
    uint16_t opened = dosfile::Open(source, input);
    RestoreOpenMode();
    if (opened != 0) return;
    uint32_t stamp;
    if (dosfile::GetTime(input, stamp) != 0) {
        dosfile::CloseUnwritten(input);
        return;
    }

    CopyResult = copy_result::kOutputOpen;
    uint16_t created = CreateTemporary(temporary, output);
    if (created != 0) {
        dosfile::CloseUnwritten(input);
        if (created == dosfile::error::kFileExists)
            CopyResult = TrueName(source) == TrueName(temporary) ? copy_result::kTemporaryName
                                                                 : copy_result::kTemporaryExists;
        return;
    }
    ownedTemporary = &temporary;
    ownedHandleOpen = true;
    stepBeforeCopy = runtime::ExitStep;
    runtime::ExitStep = DropTemporary;
    auto abandon = [&](uint16_t result) {
        dosfile::CloseUnwritten(input);
        DropTemporary();
        CopyResult = result;
    };
    if (runtime::LargestFreeBlock() < kCopyBufferSize) {
        abandon(copy_result::kBufferMemory);
        return;
    }
    platform::FarPtr buffer = runtime::HeapAllocate(kCopyBufferSize);
    CopyResult = copy_result::kDone;
    uint16_t count;
    do {
        uint16_t written;
        if (dosfile::Read(input, buffer, kCopyBufferSize, count) != 0) {
            runtime::HeapFree(buffer, kCopyBufferSize);
            abandon(copy_result::kInputRead);
            return;
        }
        if (count > 0 && (dosfile::Write(output, buffer, count, written) != 0 || written < count)) {
            runtime::HeapFree(buffer, kCopyBufferSize);
            abandon(copy_result::kOutputWrite);
            return;
        }
    } while (count == kCopyBufferSize);
    runtime::HeapFree(buffer, kCopyBufferSize);
    dosfile::CloseUnwritten(input);

    // The stamp goes on last, on a handle that writes nothing more, so that
    // closing it keeps the stamp. From DOS 3 on the writing handle is such a
    // handle; DOS 2 gets a fresh one, at the cost of one more search.
    if (!dosThreeOrLater) {
        if (CloseTemporary() != 0) {
            DropTemporary();
            CopyResult = copy_result::kOutputWrite;
            return;
        }
        if (dosfile::Open(temporary, output) != 0) {
            DropTemporary();
            CopyResult = copy_result::kOutputTime;
            return;
        }
        ownedHandleOpen = true;
    }
    uint16_t stamped = dosfile::SetTime(output, stamp);
    uint16_t closed = CloseTemporary();
    if (stamped != 0 || closed != 0) {
        DropTemporary();
        CopyResult = stamped != 0 ? copy_result::kOutputTime : copy_result::kOutputWrite;
        return;
    }

    // The old output's hidden and system bits, read back: a DOS that only
    // says it set them would have the new copy drop them unseen.
    uint8_t keep = outputAttributes & (dosfile::attr::kHidden | dosfile::attr::kSystem);
    if (keep != 0) {
        uint16_t attributes = 0;
        uint16_t wanted = uint16_t(keep | dosfile::attr::kArchive);
        if (dosfile::SetAttributes(temporary, wanted) != 0 || dosfile::GetAttributes(temporary, attributes) != 0 ||
            (attributes & wanted) != wanted) {
            DropTemporary();
            CopyResult = copy_result::kOutputAttributes;
            return;
        }
    }

    // A break between the delete and the rename would leave no output.
    runtime::HoldBreak();
    // Where the caller's search found nothing the delete could only fail.
    bool oldOutputGone = false;
    if (found != DestinationFound::Nothing) {
        DeleteFile(destination);
        oldOutputGone = FileIoResult == 0;
    }
    RenameFile(temporary, destination);
    if (FileIoResult != 0) {
        CopyResult = copy_result::kRename;
        // With the old output deleted the temporary file is the only copy
        // there: keep it, so that nothing the user had is lost.
        if (oldOutputGone) CopyKeptName = temporary;
        else DropTemporary();
    }
    // Renamed, deleted or kept: either way no longer the copy's to delete.
    runtime::ExitStep = stepBeforeCopy;
    runtime::ReleaseBreak();
}

const char* CopyResultText(uint16_t result) {
    switch (result) {
        case copy_result::kInputOpen: return "Input file open error";
        case copy_result::kOutputOpen: return "Output file open error";
        case copy_result::kInputRead: return "Input file read error";
        case copy_result::kOutputWrite: return "Output file write error";
        case copy_result::kOutputTime: return "Could not set output file time";
        case copy_result::kRename: return "Could not rename temporary file";
        case copy_result::kBufferMemory: return "Insufficient memory for I/O buffer";
        case copy_result::kTemporaryExists: return "Temporary file FILESPEC.$$$ already exists";
        case copy_result::kTemporaryName: return "FILESPEC.$$$ is reserved for the temporary file";
        case copy_result::kOutputAttributes: return ChangeNotMade;
        default: return "";
    }
}
