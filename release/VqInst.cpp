// VQINST, the helper INSTALL.BAT runs from the diskette, since a batch file
// can neither expand a path nor compare two:
//   VQINST PREPARE dir   refuses a target that cannot work, with its cause;
//                        else makes it and says where the copy goes
//   VQINST REPORT dir    after MIRRIX: "installed" and the PATH line only when
//                        every file arrived, else which did not and why
// The files are those INSTALL.BAT hands MIRRIX: the current directory's
// *.EXE, *.HLP and *.TXT, this program left out. ERRORLEVEL 1: refused or
// not installed.
#include "base/Version.h"
#include "common/ConOut.h"
#include "common/DosFile.h"
#include "common/FilePath.h"
#include "common/NumberText.h"
#include "common/TextHelpers.h"
#include "platform/Pc.h"
#include "runtime/ProgramArgs.h"
#include "runtime/Runtime.h"

namespace {

namespace attr = pc::dos::attr;

constexpr char kOwnName[] = "VQINST.EXE";
constexpr char kProduct[] = "Velquor " VELQUOR_VERSION;
const char* const kPatterns[] = {"*.EXE", "*.HLP", "*.TXT"};
// DOS keeps a directory's full name, drive and backslash included, in 66
// characters: MD of a longer one fails.
constexpr uint8_t kLongestDirectory = 66;
constexpr uint8_t kMostFiles = 24;
constexpr uint8_t kAnyEntry = attr::kReadOnly | attr::kHidden | attr::kSystem | attr::kDirectory | attr::kArchive;

struct SuiteFile {
    char name[pc::dos::findrecord::kNameBytes];
    uint32_t time;
    uint32_t size;
};

SuiteFile files[kMostFiles];
uint8_t fileCount;

// What the target holds under a suite file's name.
struct Found {
    bool there;
    uint8_t attributes;
    uint32_t time;
    uint32_t size;
};

void CollectFiles() {
    dosfile::FindRecord record;
    for (const char* pattern : kPatterns) {
        for (uint16_t error = dosfile::FindFirst(pattern, attr::kReadOnly | attr::kArchive, record);
             error == 0 && fileCount < kMostFiles; error = dosfile::FindNext(record)) {
            if (ShortStr(record.name) == kOwnName) continue;
            SuiteFile& file = files[fileCount++];
            for (uint8_t i = 0; i < sizeof file.name; ++i) file.name[i] = record.name[i];
            file.time = record.time;
            file.size = record.size;
        }
    }
}

ShortStr InTarget(const ShortStr& target, const char* name) {
    ShortStr path = target;
    if (path.Last() != '\\') path.Append('\\');
    return path.Append(name);
}

Found Look(const ShortStr& name) {
    dosfile::FindRecord record;
    if (dosfile::FindFirst(name, kAnyEntry, record) != 0) return Found{};
    return Found{true, record.attributes, record.time, record.size};
}

// The typed name in full, without a closing backslash but at a root.
ShortStr FullName(const ShortStr& typed) {
    ShortStr path = ExpandPath(typed);
    if (path.Length() > 3 && path.Last() == '\\') path.SetLength(uint8_t(path.Length() - 1));
    return path;
}

uint8_t DriveOf(const ShortStr& path) { return uint8_t(path[1] - 'A' + 1); }

ShortStr Drive(const ShortStr& path) { return path.Sub(1, 2); }

// Free bytes (held to 2 GB, more than the suite ever needs) and the cluster
// size; false where DOS cannot read the drive.
bool DriveRoom(const ShortStr& path, int32_t& free, uint32_t& cluster) {
    dosfile::DriveSpace space;
    if (!dosfile::GetDriveSpace(DriveOf(path), space)) return false;
    uint64_t bytes = space.AvailBytes();
    free = bytes > 0x7FFFFFFF ? int32_t(0x7FFFFFFF) : int32_t(bytes);
    cluster = space.ClusterBytes();
    return true;
}

uint32_t InClusters(uint32_t bytes, uint32_t cluster) {
    return cluster == 0 ? bytes : (bytes + cluster - 1) / cluster * cluster;
}

// Bytes with a comma every three digits, as DIR shows them.
ShortStr Bytes(uint32_t value) {
    ShortStr digits = IntToStr(int32_t(value)), grouped;
    for (uint8_t i = 1; i <= digits.Length(); ++i) {
        grouped.Append(digits[i]);
        uint8_t left = uint8_t(digits.Length() - i);
        if (left > 0 && left % 3 == 0) grouped.Append(',');
    }
    return grouped;
}

[[noreturn]] void Refuse(const ShortStr& text) {
    ConWriteLn(text);
    runtime::ExitProgram(1);
}

[[noreturn]] void RefuseTarget(const ShortStr& target, const char* why) {
    ShortStr text("Cannot install into ");
    ConWriteLn(text.Append(target).Append(why));
    Refuse("Name a directory of its own, for example:  INSTALL C:\\VELQUOR");
}

[[noreturn]] void CannotMake(const ShortStr& target, const char* why) {
    ShortStr text("Cannot make the directory ");
    Refuse(text.Append(target).Append(": ").Append(why));
}

// Nothing is copied when a file could not take the new copy's place, so a
// refused install never leaves old and new files mixed.
void RefuseBlockedFiles(const ShortStr& target) {
    bool blocked = false;
    for (uint8_t i = 0; i < fileCount; ++i) {
        Found found = Look(InTarget(target, files[i].name));
        const char* why = nullptr;
        if (found.there && (found.attributes & attr::kDirectory)) why = " is a directory";
        else if (found.there && (found.attributes & attr::kReadOnly) && found.time < files[i].time)
            why = " is read-only, so its older copy cannot be updated";
        if (why == nullptr) continue;
        if (!blocked) ConWriteLn("Nothing was copied:");
        blocked = true;
        ShortStr line("  ");
        ConWriteLn(line.Append(InTarget(target, files[i].name)).Append(why));
    }
    if (blocked)
        Refuse("Make those files writable (ATTRIB -R) or move them away, then run INSTALL again.");
}

// Copies go one at a time, each made whole beside the old file before that is
// deleted, so each needs its own size free at its turn.
void RefuseWithoutRoom(const ShortStr& target, bool newDirectory) {
    int32_t free = 0;
    uint32_t cluster = 0;
    if (!DriveRoom(target, free, cluster)) return;  // Prepare has found the drive readable
    int32_t left = free, shortest = 0;
    if (newDirectory) left -= int32_t(InClusters(uint32_t(fileCount + 3) * 32, cluster));
    for (uint8_t i = 0; i < fileCount; ++i) {
        Found found = Look(InTarget(target, files[i].name));
        if (found.there && found.time >= files[i].time) continue;
        int32_t copy = int32_t(InClusters(files[i].size, cluster));
        if (copy - left > shortest) shortest = copy - left;
        left -= copy;
        if (found.there) left += int32_t(InClusters(found.size, cluster));
    }
    if (shortest <= 0) return;
    ShortStr text("Nothing was copied: ");
    Refuse(text.Append(Drive(target)).Append(" has ").Append(Bytes(uint32_t(free))).Append(" bytes free; ")
               .Append(kProduct).Append(" needs ").Append(Bytes(uint32_t(free + shortest))).Append('.'));
}

void Prepare(const ShortStr& typed) {
    ShortStr target = FullName(typed);
    int32_t free;
    uint32_t cluster;
    if (!DriveRoom(target, free, cluster)) {
        ShortStr text("Cannot install on drive ");
        Refuse(text.Append(Drive(target)).Append(", which DOS cannot read: no such drive, or no disk."));
    }
    if (TrueName(target) == TrueName(FullName("."))) RefuseTarget(target, ": INSTALL runs from there.");
    if (target.Length() <= 3) RefuseTarget(target, ": that is the root of a drive.");
    if (target.Length() > kLongestDirectory) CannotMake(target, "DOS allows at most 66 characters in its full name.");
    Found found = Look(target);
    if (found.there && !(found.attributes & attr::kDirectory)) CannotMake(target, "a file of that name is there.");
    if (!found.there) {
        ShortStr parent = target;
        while (parent.Last() != '\\') parent.SetLength(uint8_t(parent.Length() - 1));
        if (parent.Length() > 3) parent.SetLength(uint8_t(parent.Length() - 1));
        if (!IsDirectory(parent)) CannotMake(target, "its parent directory must exist.");
    }
    RefuseBlockedFiles(target);
    RefuseWithoutRoom(target, !found.there);
    if (!found.there) {
        uint16_t error = dosfile::MakeDirectory(target);
        if (error == pc::dos::kErrorPathNotFound) CannotMake(target, "DOS does not take that name.");
        if (error == pc::dos::kErrorAccessDenied) CannotMake(target, "DOS denied it: is the disk's root directory full?");
        if (error != 0) CannotMake(target, "the disk is write-protected or cannot be written.");
    }
    ShortStr text("Copying ");
    ConWriteLn(text.Append(kProduct).Append(" to ").Append(TrueName(target)));
}

void Report(const ShortStr& typed) {
    ShortStr target = TrueName(FullName(typed));
    bool complete = true;
    for (uint8_t i = 0; i < fileCount; ++i) {
        Found found = Look(InTarget(target, files[i].name));
        if (found.there && !(found.attributes & attr::kDirectory) && found.time >= files[i].time) continue;
        if (complete) {
            ShortStr text;
            ConWriteLn();
            ConWriteLn(text.Append(kProduct).Append(" is not installed. These files did not arrive in ")
                           .Append(target).Append(':'));
        }
        complete = false;
        const char* why;
        int32_t free = 0;
        uint32_t cluster;
        bool noRoom = !DriveRoom(target, free, cluster) || free < int32_t(files[i].size);
        if (!found.there) why = noRoom ? "missing: no room for it on the disk" : "missing: MIRRIX could not copy it";
        else if (found.attributes & attr::kReadOnly) why = "the older copy stayed: it is read-only";
        else if (noRoom) why = "the older copy stayed: no room for the new one on the disk";
        else why = "the older copy stayed: MIRRIX could not replace it";
        ShortStr line("  ");
        ConWriteLn(line.Append(LeftJustify(files[i].name, 14, ' ')).Append(why));
    }
    if (!complete) Refuse("Put that right and run INSTALL again: it copies only what is missing or older.");

    bool keptShown = false;
    for (uint8_t i = 0; i < fileCount; ++i) {
        ShortStr name = InTarget(target, files[i].name);
        if (Look(name).time <= files[i].time) continue;
        if (!keptShown) ConWriteLn();
        keptShown = true;
        ShortStr line("Kept ");
        ConWriteLn(line.Append(name).Append(": it is newer than the diskette's copy."));
    }
    ShortStr text;
    ConWriteLn();
    ConWriteLn(text.Append(kProduct).Append(" is installed. To have its tools on the PATH, add this"));
    ConWriteLn("line to the end of your AUTOEXEC.BAT:");
    ConWriteLn();
    text = "PATH %PATH%;";
    ConWriteLn(text.Append(target));
    ConWriteLn();
    ConWriteLn("Then restart the machine, and type VQGUIDE for help on every tool.");
}

}  // namespace

void ProgramMain() {
    ConOutStart();
    InitProgramPath();
    ShortStr action = UpperStr(runtime::ParamStr(1));
    if (runtime::ParamCount() != 2 || (action != "PREPARE" && action != "REPORT"))
        Refuse("VQINST is run by INSTALL.BAT: VQINST PREPARE|REPORT directory");
    CollectFiles();
    if (action == "PREPARE") Prepare(runtime::ParamStr(2));
    else Report(runtime::ParamStr(2));
    runtime::ExitProgram(0);
}
