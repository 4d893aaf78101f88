#include "platform/virtual_pc/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/Pc.h"
#include "platform/virtual_pc/Support.h"
#include "platform/virtual_pc/VirtualPc.h"

namespace vpc {

using platform::FarPtr;
using platform::Registers;

namespace {

using namespace pc::dos;

constexpr uint8_t kSearchMark = 0xA5;  // in the reserved part of a search record
constexpr size_t kLongestName = 127;
// What DOS hands back for a current directory fits its caller's 64 bytes.
constexpr size_t kLongestCurrentDirectory = 63;
// The older free-space call on a drive of 2 GB or more, as FreeDOS answers
// it: clusters of 32 KB, at most 65,525 of them, for the total and the free.
constexpr uint32_t kCappedClusterBytes = 32768;
constexpr uint32_t kCappedClusters = 65525;
// The bytes a big file keeps other than zero before the rig gives up.
constexpr uint32_t kBigFileKeptMost = 16u << 20;

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// One part of a path as DOS stores it: upper case, the name cut to 8 and the
// extension to 3 characters.
std::string EightThree(const std::string& part) {
    if (part == "." || part == "..") return part;
    std::string upper;
    for (char c : part) upper += Upper(c);
    size_t dot = upper.find('.');
    std::string name = upper.substr(0, dot), ext = dot == std::string::npos ? "" : upper.substr(dot + 1);
    if (name.size() > kNameLength) name.resize(kNameLength);
    if (ext.size() > kExtensionLength) ext.resize(kExtensionLength);
    return ext.empty() ? name : name + "." + ext;
}

// The 11 characters of a directory entry's name field: "REPORT  TXT".
std::string Field(const std::string& name) {
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    base.resize(kNameLength, ' ');
    ext.resize(kExtensionLength, ' ');
    return base + ext;
}

// A search pattern's field: "*" fills the rest of its part with "?".
std::string PatternField(const std::string& pattern) {
    if (pattern == "." || pattern == "..") return Field(pattern == "." ? "." : "..");
    size_t dot = pattern.find('.');
    std::string base = pattern.substr(0, dot), ext = dot == std::string::npos ? "" : pattern.substr(dot + 1);
    auto expand = [](std::string part, size_t width) {
        std::string out;
        for (char c : part) {
            if (out.size() == width) break;
            if (c == '*') {
                out.resize(width, '?');
                break;
            }
            out += Upper(c);
        }
        out.resize(width, ' ');
        return out;
    };
    return expand(base, kNameLength) + expand(ext, kExtensionLength);
}

bool Matches(const std::string& patternField, const std::string& name) {
    std::string field = Field(name);
    if (name == "." || name == "..") field = std::string(name) + std::string(kFcbNameSize - name.size(), ' ');
    for (size_t i = 0; i < kFcbNameSize; ++i)
        if (patternField[i] != '?' && patternField[i] != field[i]) return false;
    return true;
}

bool HasWildCards(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// DOS finds a character device under its name in any directory, with any
// extension: the device's name, or "" for a name that is no device's.
std::string DeviceNamed(const std::string& name, const std::vector<std::string>& drivers) {
    static const char* const kDevices[] = {"CON",  "NUL",  "PRN",  "AUX",  "CLOCK$", "COM1", "COM2",
                                           "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
    size_t start = name.find_last_of("\\:");
    std::string leaf = name.substr(start == std::string::npos ? 0 : start + 1);
    leaf = leaf.substr(0, leaf.find('.'));
    for (char& c : leaf) c = Upper(c);
    for (const char* device : kDevices)
        if (leaf == device) return leaf;
    for (const std::string& device : drivers)
        if (leaf == device) return leaf;
    return "";
}

}  // namespace

uint32_t PackedTime(int year, int month, int day, int hour, int minute, int second) {
    using namespace stamp;
    uint32_t date = uint32_t((year - kFirstYear) << kYearShift | month << kMonthShift | day);
    uint32_t time = uint32_t(hour << kHourShift | minute << kMinuteShift | second / 2);
    return date << kDateShift | time;
}

struct FileSystem::Node {
    std::string name;
    uint8_t attributes = 0;
    uint32_t time = 0;
    std::string bytes;
    // A big file's zero bytes after `bytes`, kept as a count.
    uint32_t zeroTail = 0;
    uint32_t Size() const { return uint32_t(bytes.size()) + zeroTail; }
    // Slots in directory order. A deleted entry leaves its slot empty (null)
    // and the next new entry takes the first empty one, as on a FAT disk.
    std::vector<std::shared_ptr<Node>> children;
    // The most slots the directory has had: on FAT it never gives back a
    // cluster it grew into.
    size_t peakSlots = 0;
    bool IsDirectory() const { return (attributes & attr::kDirectory) != 0; }
    bool HasEmptySlot() const { return std::find(children.begin(), children.end(), nullptr) != children.end(); }
    void Place(std::shared_ptr<Node> node) {
        auto slot = std::find(children.begin(), children.end(), nullptr);
        if (slot == children.end()) children.push_back(std::move(node));
        else *slot = std::move(node);
        peakSlots = std::max(peakSlots, children.size());
    }
    // A subdirectory's own clusters: 32 bytes an entry, "." and ".." included.
    uint32_t Clusters(uint32_t clusterBytes, size_t slots) const {
        uint32_t bytes = uint32_t(slots + 2) * kDirectoryEntryBytes;
        return std::max<uint32_t>(1, (bytes + clusterBytes - 1) / clusterBytes);
    }
    void Free(const Node* node) {
        for (auto& child : children)
            if (child.get() == node) child.reset();
        while (!children.empty() && children.back() == nullptr) children.pop_back();
    }
    size_t InUse() const { return children.size() - size_t(std::count(children.begin(), children.end(), nullptr)); }
};

struct FileSystem::Drive {
    char letter;
    DriveSetup setup;
    // A write DOS was left in the middle of: its buffer, which DOS tries
    // again at a disk reset.
    bool bufferLeft = false;
    std::shared_ptr<Node> root = std::make_shared<Node>();
    std::string currentDirectory;  // "" for the root, else "DATA\SUB"
};

struct FileSystem::Handle {
    std::shared_ptr<Node> node;
    std::string fullName;
    Drive* drive;
    uint8_t access;  // 0 read, 1 write, 2 both
    uint32_t position = 0;
    bool written = false;
    bool timeSet = false;
    std::string device;  // a character device's name: node is a stand-in; CON writes to the screen
};

struct FileSystem::Search {
    std::shared_ptr<Node> directory;
    std::string patternField;
    uint8_t attributes;
    size_t next = 0;  // index into the entries as a search lists them
    bool withDots;
};

struct FileSystem::Fault {
    uint8_t service;
    uint16_t dosError;
    std::string nameHas;
    int countdown;
    uint16_t shortBytes;
    bool ctrlBreak;  // not a failure: DOS notices a Ctrl-Break at the call
    std::function<void()> change;  // not a failure: the disk changes, then the call goes on
};

// A name taken apart: its drive and its parts below the root, all in DOS's form.
struct FileSystem::Resolved {
    Drive* drive = nullptr;
    std::vector<std::string> parts;
    uint16_t error = 0;  // path not found, invalid drive
    std::string Full() const {
        std::string full(1, drive->letter);
        full += ":";
        for (const std::string& part : parts) full += "\\" + part;
        if (parts.empty()) full += "\\";
        return full;
    }
};

FileSystem::FileSystem(VirtualPc& machine) : machine_(machine), dta_{pc::psp::kDefaultTransferArea, layout::kPrefix} {
    DriveSetup c;
    c.sectorsPerCluster = 4;
    c.totalClusters = 20000;  // 40 MB
    AddDrive('C', c);
}

FileSystem::~FileSystem() = default;

// --- Setting up

void FileSystem::AddDrive(char letter, const DriveSetup& setup) {
    auto drive = std::make_unique<Drive>();
    drive->letter = Upper(letter);
    drive->setup = setup;
    drive->root->attributes = attr::kDirectory;
    drives_[drive->letter] = std::move(drive);
}

void FileSystem::RemoveDrive(char letter) {
    if (Upper(letter) == currentDrive_) throw RigError(std::string("drive ") + letter + " is current");
    drives_.erase(Upper(letter));
}

void FileSystem::SetCurrentDrive(char letter) {
    if (DriveOf(letter) == nullptr) throw RigError(std::string("no drive ") + letter);
    currentDrive_ = Upper(letter);
}

void FileSystem::SetCurrentDirectory(char letter, const std::string& path) {
    Drive* drive = DriveOf(letter);
    std::string full = std::string(1, Upper(letter)) + ":" + path;
    const Node* node = Find(full);
    if (drive == nullptr || node == nullptr || !node->IsDirectory()) throw RigError("no directory " + full);
    Resolved resolved = Resolve(full, false);
    std::string current;
    for (const std::string& part : resolved.parts) current += (current.empty() ? "" : "\\") + part;
    if (current.size() > kLongestCurrentDirectory) throw RigError("DOS keeps no current directory as long as " + full);
    drive->currentDirectory = current;
}

void FileSystem::AddDirectory(const std::string& fullName, uint8_t attributes) {
    AddDirectory(fullName, attributes, NowPacked());
}

void FileSystem::AddDirectory(const std::string& fullName, uint8_t attributes, uint32_t time) {
    std::string leaf;
    Node* parent = Parent(fullName, leaf, true);
    auto node = std::make_shared<Node>();
    node->name = leaf;
    node->attributes = uint8_t(attributes | attr::kDirectory);
    node->time = time;
    parent->Place(node);
}

void FileSystem::AddFile(const std::string& fullName, const std::string& bytes, uint8_t attributes, uint32_t time) {
    std::string leaf;
    Node* parent = Parent(fullName, leaf, true);
    for (auto& child : parent->children)
        if (child != nullptr && child->name == leaf) {
            child->bytes = bytes;
            child->zeroTail = 0;
            child->attributes = attributes;
            child->time = time;
            return;
        }
    auto node = std::make_shared<Node>();
    node->name = leaf;
    node->attributes = attributes;
    node->time = time;
    node->bytes = bytes;
    parent->Place(node);
}

void FileSystem::AddBigFile(const std::string& fullName, uint32_t size, uint8_t attributes, uint32_t time) {
    AddFile(fullName, "", attributes, time);
    const_cast<Node*>(Find(fullName))->zeroTail = size;
}

void FileSystem::AddVolumeLabel(char letter, const std::string& label, uint32_t time) {
    Drive* drive = DriveOf(letter);
    if (drive == nullptr) throw RigError(std::string("no drive ") + letter);
    auto node = std::make_shared<Node>();
    node->name = label;
    node->attributes = attr::kVolume;
    node->time = time;
    drive->root->children.insert(drive->root->children.begin(), node);
}

void FileSystem::SetFreeClusters(char letter, uint32_t freeClusters) {
    Drive* drive = DriveOf(letter);
    if (drive == nullptr) throw RigError(std::string("no drive ") + letter);
    uint32_t files = UsedClusters(*drive) - drive->setup.usedClusters;
    if (files + freeClusters > drive->setup.totalClusters)
        throw RigError(std::string("the files on drive ") + letter + " leave fewer clusters free");
    drive->setup.usedClusters = drive->setup.totalClusters - freeClusters - files;
}

void FileSystem::Remove(const std::string& fullName) {
    std::string leaf;
    Node* parent = Parent(fullName, leaf, false);
    const Node* node = Find(fullName);
    if (parent == nullptr || node == nullptr || (node->IsDirectory() && node->InUse() != 0))
        throw RigError("cannot remove " + fullName);
    parent->Free(node);
}

void FileSystem::FailCall(uint8_t service, uint16_t dosError, const std::string& nameHas, int nth,
                          uint16_t shortBytes) {
    std::string upper;
    for (char c : nameHas) upper += Upper(c);
    faults_.push_back(Fault{service, dosError, upper, nth, shortBytes, false, nullptr});
}

void FileSystem::BreakAtCall(uint8_t service, const std::string& nameHas, int nth) {
    std::string upper;
    for (char c : nameHas) upper += Upper(c);
    faults_.push_back(Fault{service, 0, upper, nth, 0, true, nullptr});
}

void FileSystem::ChangeAtCall(uint8_t service, std::function<void()> change, const std::string& nameHas, int nth) {
    std::string upper;
    for (char c : nameHas) upper += Upper(c);
    faults_.push_back(Fault{service, 0, upper, nth, 0, false, std::move(change)});
}

// --- Inspecting

bool FileSystem::Exists(const std::string& fullName) const { return Find(fullName) != nullptr; }

std::string FileSystem::FullName(const std::string& name) const {
    Resolved resolved = Resolve(name, false);
    if (resolved.error != 0) throw RigError("no full name for " + name);
    return resolved.Full();
}

// A big file's bytes in full only where they are few.
FileInfo FileSystem::InfoOf(const Node& node) {
    std::string bytes = node.bytes;
    if (node.zeroTail <= kBigFileKeptMost) bytes.resize(node.Size(), '\0');
    return FileInfo{node.name, node.attributes, node.time, bytes, node.Size()};
}

FileInfo FileSystem::Info(const std::string& fullName) const {
    const Node* node = Find(fullName);
    if (node == nullptr) throw RigError("no file " + fullName);
    return InfoOf(*node);
}

std::vector<std::string> FileSystem::List(const std::string& directory) const {
    const Node* node = Find(directory);
    if (node == nullptr || !node->IsDirectory()) throw RigError("no directory " + directory);
    std::vector<std::string> names;
    for (const auto& child : node->children)
        if (child != nullptr) names.push_back(child->name);
    return names;
}

std::vector<FileInfo> FileSystem::Entries(const std::string& directory) const {
    const Node* node = Find(directory);
    if (node == nullptr || !node->IsDirectory()) throw RigError("no directory " + directory);
    std::vector<FileInfo> entries;
    for (const auto& child : node->children)
        if (child != nullptr) entries.push_back(InfoOf(*child));
    return entries;
}

uint32_t FileSystem::FreeClusters(char letter) const {
    const Drive* drive = DriveOf(letter);
    if (drive == nullptr) throw RigError(std::string("no drive ") + letter);
    uint32_t used = UsedClusters(*drive);
    return used >= drive->setup.totalClusters ? 0 : drive->setup.totalClusters - used;
}

int FileSystem::OpenHandles() const { return int(handles_.size()); }

void FileSystem::ProgramStarts() {
    dta_ = FarPtr{pc::psp::kDefaultTransferArea, layout::kPrefix};
    handlesLeftOpen_ = 0;
}

// DOS closes what a program leaves open when it ends.
void FileSystem::ProgramEnds() {
    handlesLeftOpen_ = int(handles_.size());
    for (auto& [number, file] : handles_)
        if (file.written) {
            file.node->attributes |= attr::kArchive;
            if (!file.timeSet) file.node->time = NowPacked();
        }
    handles_.clear();
    searches_.clear();
}

bool FileSystem::OwnsHandle(uint16_t handle) const { return handles_.count(handle) != 0; }

// --- The model's own workings

FileSystem::Drive* FileSystem::DriveOf(char letter) {
    auto drive = drives_.find(Upper(letter));
    return drive == drives_.end() ? nullptr : drive->second.get();
}

const FileSystem::Drive* FileSystem::DriveOf(char letter) const {
    auto drive = drives_.find(Upper(letter));
    return drive == drives_.end() ? nullptr : drive->second.get();
}

FileSystem::Resolved FileSystem::Resolve(const std::string& name, bool) const {
    Resolved resolved;
    // DOS works on a name in a buffer of 128 bytes, its NUL included.
    if (name.size() > kLongestName) {
        resolved.error = kErrorPathNotFound;
        return resolved;
    }
    std::string rest = name;
    char letter = currentDrive_;
    if (rest.size() >= 2 && rest[1] == ':') {
        letter = Upper(rest[0]);
        rest = rest.substr(2);
    }
    resolved.drive = const_cast<Drive*>(DriveOf(letter));
    if (resolved.drive == nullptr) {
        resolved.error = kErrorPathNotFound;
        return resolved;
    }
    if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) rest = "\\" + resolved.drive->currentDirectory + "\\" + rest;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find_first_of("\\/", start);
        if (end == std::string::npos) end = rest.size();
        std::string part = rest.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.empty()) {
                resolved.error = kErrorPathNotFound;
                return resolved;
            }
            parts.pop_back();
            continue;
        }
        parts.push_back(EightThree(part));
    }
    resolved.parts = parts;
    // Nor does a relative name whose full form is longer.
    if (resolved.Full().size() > kLongestName) resolved.error = kErrorPathNotFound;
    return resolved;
}

const FileSystem::Node* FileSystem::Find(const std::string& fullName) const {
    Resolved resolved = Resolve(fullName, false);
    if (resolved.error != 0) return nullptr;
    const Node* node = resolved.drive->root.get();
    for (const std::string& part : resolved.parts) {
        const Node* next = nullptr;
        if (node->IsDirectory())
            for (const auto& child : node->children)
                if (child != nullptr && child->name == part && (child->attributes & attr::kVolume) == 0)
                    next = child.get();
        if (next == nullptr) return nullptr;
        node = next;
    }
    return node;
}

// The directory `depth` parts down the resolved name; null when one is missing.
std::shared_ptr<FileSystem::Node> FileSystem::Walk(const Resolved& resolved, size_t depth) const {
    std::shared_ptr<Node> node = resolved.drive->root;
    for (size_t i = 0; i < depth && node != nullptr; ++i) {
        std::shared_ptr<Node> next;
        for (const auto& child : node->children)
            if (child != nullptr && child->name == resolved.parts[i] && child->IsDirectory()) next = child;
        node = next;
    }
    return node;
}

FileSystem::Node* FileSystem::Parent(const std::string& fullName, std::string& leaf, bool create) {
    Resolved resolved = Resolve(fullName, true);
    if (resolved.error != 0 || resolved.parts.empty()) throw RigError("not a name in a directory: " + fullName);
    leaf = resolved.parts.back();
    if (!create) return Walk(resolved, resolved.parts.size() - 1).get();
    Node* node = resolved.drive->root.get();
    for (size_t i = 0; i + 1 < resolved.parts.size(); ++i) {
        Node* next = nullptr;
        for (auto& child : node->children)
            if (child != nullptr && child->name == resolved.parts[i] && child->IsDirectory()) next = child.get();
        if (next == nullptr) {
            auto directory = std::make_shared<Node>();
            directory->name = resolved.parts[i];
            directory->attributes = attr::kDirectory;
            node->Place(directory);
            next = directory.get();
        }
        node = next;
    }
    return node;
}

// A name may be longer than DOS takes one (Resolve refuses it), but not
// without its NUL somewhere in the segment.
std::string FileSystem::ReadName(uint16_t segment, uint16_t offset) const {
    std::string text;
    for (uint32_t i = 0; offset + i <= 0xFFFF; ++i) {
        char c = char(*machine_.Resolve(FarPtr{uint16_t(offset + i), segment}, 1));
        if (c == '\0') return text;
        text += c;
    }
    throw RigError("a file name without its NUL");
}

uint32_t FileSystem::ClusterBytes(const Drive& drive) const {
    return uint32_t(drive.setup.bytesPerSector) * drive.setup.sectorsPerCluster;
}

uint32_t FileSystem::UsedClusters(const Drive& drive) const {
    uint32_t clusterBytes = ClusterBytes(drive), used = drive.setup.usedClusters;
    std::vector<const Node*> pending{drive.root.get()};
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        for (const auto& child : node->children) {
            if (child == nullptr) continue;
            if (child->IsDirectory()) {
                used += child->Clusters(clusterBytes, std::max(child->peakSlots, child->children.size()));
                pending.push_back(child.get());
            } else {
                used += uint32_t((uint64_t(child->Size()) + clusterBytes - 1) / clusterBytes);
            }
        }
    }
    return used;
}

uint32_t FileSystem::NowPacked() const { return machine_.DosNow(); }

bool FileSystem::Injected(uint8_t service, const std::string& name, Registers& r) {
    calls_.emplace_back(service, name);
    for (Fault& fault : faults_) {
        if (fault.service != service || fault.countdown <= 0) continue;
        if (!fault.nameHas.empty() && name.find(fault.nameHas) == std::string::npos) continue;
        if (--fault.countdown != 0) continue;
        if (fault.change) {
            fault.change();
            return false;
        }
        if (fault.ctrlBreak) {
            machine_.CtrlBreak();  // returns when the program holds breaks off: DOS carries on
            return false;
        }
        if (service == kWriteHandle && fault.dosError == 0) {
            r.ax = fault.shortBytes;  // the caller writes this much and stops
            return false;
        }
        if (service == kReadHandle && fault.dosError == 0) {
            garbleRead_ = true;
            return false;
        }
        Fail(r, fault.dosError);
        return true;
    }
    return false;
}

// A drive that cannot be read, or written, raises a critical error. With
// Fail answered DOS finishes its work and fails the call itself; a handler
// that goes straight back into the program leaves DOS where it stood, and a
// write's buffer stays behind.
bool FileSystem::DriveFails(Drive& drive, bool writing, uint8_t service, Registers& r) {
    uint8_t code;
    if (!drive.setup.ready) code = kCriticalNotReady;
    else if (writing && drive.setup.writeProtected) code = kCriticalWriteProtect;
    else return false;
    if (machine_.RaiseCriticalError(code) == VirtualPc::CriticalAnswer::Fail) {
        Fail(r, kErrorFailOnCritical);
        return true;
    }
    if (writing) drive.bufferLeft = true;
    Fail(r, service >= kFirstHandleService ? uint16_t(kCriticalErrorBase + code) : kCriticalErrorOlderService);
    return true;
}

void FileSystem::DiskReset() {
    calls_.emplace_back(kDiskReset, "");
    for (auto& [letter, drive] : drives_) {
        if (!drive->bufferLeft) continue;
        if (drive->setup.ready && !drive->setup.writeProtected) {
            drive->bufferLeft = false;
            continue;
        }
        uint8_t code = drive->setup.ready ? kCriticalWriteProtect : kCriticalNotReady;
        if (machine_.RaiseCriticalError(code) == VirtualPc::CriticalAnswer::Fail) drive->bufferLeft = false;
    }
}

// --- DOS

bool FileSystem::Serve(Registers& r) {
    switch (r.ah()) {
        case kSelectDrive: {  // select drive
            if (DriveOf(char('A' + r.dx % 256)) != nullptr) currentDrive_ = char('A' + r.dx % 256);
            char last = drives_.rbegin()->first;
            r.setAl(uint8_t(std::max<int>(kFewestDrives, last - 'A' + 1)));
            return true;
        }
        case kGetCurrentDrive: r.setAl(uint8_t(currentDrive_ - 'A')); return true;
        case kDiskReset: DiskReset(); return true;
        case kSetDta: dta_ = FarPtr{r.dx, r.ds}; return true;
        case kGetDta: r.es = dta_.segment; r.bx = dta_.offset; return true;
        case kGetFreeSpace: FreeSpace(r); return true;
        case kExtendedFreeSpace >> 8:
            if (r.ax != kExtendedFreeSpace) return false;
            ExtendedFreeSpace(r);
            return true;
        case kChangeDirectory: ChangeDirectory(r); return true;
        case kCreate: CreateFile(r); return true;
        case kCreateNew: CreateFile(r); return true;
        case kTrueName: TrueName(r); return true;
        case kOpen: OpenFile(r); return true;
        case kClose: CloseFile(r); return true;
        case kReadHandle: ReadFile(r); return true;
        case kWriteHandle: WriteFile(r); return true;
        case kDelete: DeleteFile(r); return true;
        case kSeek: Seek(r); return true;
        case kAttributes: Attributes(r); return true;
        case kIoctl:
            if (r.al() != kIoctlIsRemovable) return false;
            Removable(r);
            return true;
        case kCurrentDirectory: CurrentDirectory(r); return true;
        case kFindFirst: FindFirst(r); return true;
        case kFindNext: FindNext(r); return true;
        case kRename: Rename(r); return true;
        case kFileTime: FileTime(r); return true;
        default: return false;
    }
}

void FileSystem::FreeSpace(Registers& r) {
    char letter = r.dx % 256 == 0 ? currentDrive_ : char('A' + r.dx % 256 - 1);
    Drive* drive = DriveOf(letter);
    calls_.emplace_back(kGetFreeSpace, std::string(1, letter) + ":");
    if (drive == nullptr) {
        r.ax = kFreeSpaceFailed;
        return;
    }
    if (DriveFails(*drive, false, kGetFreeSpace, r)) return;
    uint32_t clusterBytes = ClusterBytes(*drive), total = drive->setup.totalClusters, free = FreeClusters(letter);
    uint32_t sectorsPerCluster = drive->setup.sectorsPerCluster;
    if (uint64_t(total) * clusterBytes > uint64_t(kCappedClusters) * kCappedClusterBytes) {
        sectorsPerCluster = kCappedClusterBytes / drive->setup.bytesPerSector;
        total = kCappedClusters;
        free = uint32_t(std::min<uint64_t>(kCappedClusters, uint64_t(free) * clusterBytes / kCappedClusterBytes));
    }
    r.ax = uint16_t(sectorsPerCluster);
    r.bx = uint16_t(free);
    r.cx = drive->setup.bytesPerSector;
    r.dx = uint16_t(total);
}

// FAT32's call: only a DOS 7 has it; an older one leaves AL 0 and the record
// as it was, DOS's way with a service it does not know.
void FileSystem::ExtendedFreeSpace(Registers& r) {
    if (machine_.DosMajor() < kExtendedFreeSpaceMajor) {
        r.setAl(0);
        return;
    }
    std::string root = ReadName(r.ds, r.dx);
    calls_.emplace_back(kExtendedFreeSpace >> 8, root);
    if (root.size() != 3 || root.substr(1) != ":\\") throw RigError("FAT32's free-space call for " + root);
    char letter = Upper(root[0]);
    Drive* drive = DriveOf(letter);
    if (drive == nullptr) {
        Fail(r, kErrorInvalidDrive);
        return;
    }
    if (DriveFails(*drive, false, kGetFreeSpace, r)) return;
    namespace ext = extendedspace;
    if (r.cx < ext::kRecordBytes) {
        Fail(r, kErrorBadLength);
        return;
    }
    uint8_t* record = machine_.Resolve(FarPtr{r.di, r.es}, ext::kRecordBytes);
    auto put = [record](uint8_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) record[at + i] = uint8_t(value >> (8 * i));
    };
    put(ext::kSize, ext::kRecordBytes, 2);
    put(ext::kVersion, 0, 2);
    put(ext::kSectorsPerCluster, drive->setup.sectorsPerCluster, 4);
    put(ext::kBytesPerSector, drive->setup.bytesPerSector, 4);
    put(ext::kAvailClusters, FreeClusters(letter), 4);
    put(ext::kTotalClusters, drive->setup.totalClusters, 4);
}

void FileSystem::Removable(Registers& r) {
    if (machine_.DosMajor() < kThreeMajor) {
        Fail(r, kErrorInvalidFunction);
        return;
    }
    char letter = r.bx % 256 == 0 ? currentDrive_ : char('A' + r.bx % 256 - 1);
    Drive* drive = DriveOf(letter);
    if (drive == nullptr) {
        Fail(r, kErrorInvalidDrive);
        return;
    }
    r.ax = drive->setup.removable ? kIoctlRemovable : kIoctlFixed;
}

void FileSystem::CurrentDirectory(Registers& r) {
    char letter = r.dx % 256 == 0 ? currentDrive_ : char('A' + r.dx % 256 - 1);
    Drive* drive = DriveOf(letter);
    if (drive == nullptr) {
        Fail(r, kErrorInvalidDrive);
        return;
    }
    if (DriveFails(*drive, false, kCurrentDirectory, r)) return;
    uint8_t* buffer = machine_.Resolve(FarPtr{r.si, r.ds}, kCurrentDirectorySize);
    std::memcpy(buffer, drive->currentDirectory.c_str(), drive->currentDirectory.size() + 1);
    r.ax = kCurrentDirectoryDone;
}

void FileSystem::ChangeDirectory(Registers& r) {
    std::string name = ReadName(r.ds, r.dx);
    calls_.emplace_back(kChangeDirectory, name);
    Resolved resolved = Resolve(name, false);
    const Node* node = Find(name);
    if (resolved.error != 0 || node == nullptr || !node->IsDirectory()) {
        Fail(r, kErrorPathNotFound);
        return;
    }
    std::string current;
    for (const std::string& part : resolved.parts) current += (current.empty() ? "" : "\\") + part;
    if (current.size() > kLongestCurrentDirectory) {
        Fail(r, kErrorPathNotFound);
        return;
    }
    resolved.drive->currentDirectory = current;
}

void FileSystem::CreateFile(Registers& r) {
    const uint8_t service = r.ah();
    if (service == kCreateNew && machine_.DosMajor() < kThreeMajor) throw RigError("create-new (5Bh) asked of DOS 2");
    std::string name = ReadName(r.ds, r.dx);
    Resolved resolved = Resolve(name, true);
    std::string full = resolved.error == 0 && !resolved.parts.empty() ? resolved.Full() : name;
    if (Injected(service, full, r)) return;
    if (!DeviceNamed(name, drivers_).empty()) {  // a create opens the device
        OpenDevice(DeviceNamed(name, drivers_), access::kReadWrite, r);
        return;
    }
    if (resolved.error != 0 || resolved.parts.empty() || HasWildCards(name)) {
        Fail(r, kErrorPathNotFound);
        return;
    }
    if (DriveFails(*resolved.drive, true, kCreate, r)) return;
    std::string leaf;
    Node* parent = Parent(full, leaf, false);
    if (parent == nullptr) {
        Fail(r, kErrorPathNotFound);
        return;
    }
    std::shared_ptr<Node> node;
    for (auto& child : parent->children)
        if (child != nullptr && child->name == leaf && (child->attributes & attr::kVolume) == 0) node = child;
    const bool existed = node != nullptr;
    if (node != nullptr) {
        if (service == kCreateNew) {
            Fail(r, kErrorFileExists);
            return;
        }
        if (node->IsDirectory() || (node->attributes & attr::kReadOnly) != 0) {
            Fail(r, kErrorAccessDenied);
            return;
        }
    } else {
        if (parent == resolved.drive->root.get() && parent->InUse() >= resolved.drive->setup.rootEntries) {
            Fail(r, kErrorAccessDenied);
            return;
        }
        // A subdirectory whose clusters are full of entries grows by one.
        uint32_t clusterBytes = ClusterBytes(*resolved.drive);
        size_t slots = std::max(parent->peakSlots, parent->children.size());
        bool grows = parent != resolved.drive->root.get() && !parent->HasEmptySlot() &&
                     parent->children.size() == slots &&
                     parent->Clusters(clusterBytes, slots + 1) > parent->Clusters(clusterBytes, slots);
        if (grows && FreeClusters(resolved.drive->letter) == 0) {
            Fail(r, kErrorAccessDenied);
            return;
        }
        node = std::make_shared<Node>();
        node->name = leaf;
        parent->Place(node);
    }
    if (!existed || pretended_.count(kCreate) == 0) {
        node->bytes.clear();
        node->zeroTail = 0;
        node->attributes = uint8_t((r.cx & attr::kChangeable) | attr::kArchive);
        node->time = NowPacked();
    }
    uint16_t handle = kFirstFileHandle;
    while (handles_.count(handle) != 0) ++handle;
    if (handle > kLastHandle) {
        Fail(r, kErrorTooManyOpenFiles);
        return;
    }
    handles_[handle] = Handle{node, full, resolved.drive, access::kReadWrite, 0, false, false, ""};
    r.ax = handle;
}

void FileSystem::OpenFile(Registers& r) {
    std::string name = ReadName(r.ds, r.dx);
    Resolved resolved = Resolve(name, false);
    std::string full = resolved.error == 0 ? resolved.Full() : name;
    if (Injected(kOpen, full, r)) return;
    uint8_t mode = r.al();
    if ((machine_.DosMajor() < kThreeMajor && mode > access::kReadWrite) || (mode & access::kMask) > access::kReadWrite) {
        Fail(r, kErrorInvalidAccess);
        return;
    }
    if (!DeviceNamed(name, drivers_).empty()) {
        OpenDevice(DeviceNamed(name, drivers_), uint8_t(mode & access::kMask), r);
        return;
    }
    if (resolved.error != 0) {
        Fail(r, kErrorPathNotFound);
        return;
    }
    if (DriveFails(*resolved.drive, false, kOpen, r)) return;
    std::string leaf;
    Node* parent = resolved.parts.empty() ? nullptr : Parent(full, leaf, false);
    if (parent == nullptr) {
        Fail(r, resolved.parts.empty() ? kErrorFileNotFound : kErrorPathNotFound);
        return;
    }
    std::shared_ptr<Node> node;
    for (auto& child : parent->children)
        if (child != nullptr && child->name == leaf && (child->attributes & attr::kVolume) == 0) node = child;
    if (node == nullptr || HasWildCards(leaf)) {
        Fail(r, kErrorFileNotFound);
        return;
    }
    uint8_t access = mode & pc::dos::access::kMask;
    if (node->IsDirectory() || (access != pc::dos::access::kRead && (node->attributes & attr::kReadOnly) != 0)) {
        Fail(r, kErrorAccessDenied);
        return;
    }
    uint16_t handle = kFirstFileHandle;
    while (handles_.count(handle) != 0) ++handle;
    if (handle > kLastHandle) {
        Fail(r, kErrorTooManyOpenFiles);
        return;
    }
    handles_[handle] = Handle{node, full, resolved.drive, access, 0, false, false, ""};
    r.ax = handle;
}

void FileSystem::OpenDevice(const std::string& device, uint8_t access, Registers& r) {
    uint16_t handle = kFirstFileHandle;
    while (handles_.count(handle) != 0) ++handle;
    if (handle > kLastHandle) {
        Fail(r, kErrorTooManyOpenFiles);
        return;
    }
    handles_[handle] = Handle{std::make_shared<Node>(), device, nullptr, access, 0, false, false, device};
    r.ax = handle;
}

uint16_t FileSystem::DeviceInfo(uint16_t handle) const {
    const Handle& file = handles_.at(handle);
    if (file.device.empty()) return uint16_t(file.drive->letter - 'A');  // a file, and its drive
    if (file.device == "CON") return deviceinfo::kConsole;
    if (file.device == "NUL") return deviceinfo::kNul;
    return deviceinfo::kCharacterDevice;
}

void FileSystem::CloseFile(Registers& r) {
    auto handle = handles_.find(r.bx);
    if (handle == handles_.end()) {
        Fail(r, kErrorInvalidHandle);
        return;
    }
    if (Injected(kClose, handle->second.fullName, r)) return;
    Handle& file = handle->second;
    if (file.written) {
        file.node->attributes |= attr::kArchive;
        if (!file.timeSet) file.node->time = NowPacked();
    }
    handles_.erase(handle);
}

void FileSystem::ReadFile(Registers& r) {
    auto handle = handles_.find(r.bx);
    if (handle == handles_.end()) {
        Fail(r, kErrorInvalidHandle);
        return;
    }
    Handle& file = handle->second;
    if (Injected(kReadHandle, file.fullName, r)) return;
    bool garble = std::exchange(garbleRead_, false);
    if (file.access == access::kWrite || file.device == "CON") {  // no keyboard input through the console here
        Fail(r, kErrorAccessDenied);
        return;
    }
    if (!file.device.empty()) {  // the other devices have nothing to read
        r.ax = 0;
        return;
    }
    if (DriveFails(*file.drive, false, kReadHandle, r)) return;
    uint32_t size = file.node->Size(), kept = uint32_t(file.node->bytes.size());
    uint32_t count = file.position >= size ? 0 : std::min<uint32_t>(r.cx, size - file.position);
    if (count > 0) {
        uint8_t* buffer = machine_.Resolve(FarPtr{r.dx, r.ds}, count);
        uint32_t fromBytes = file.position >= kept ? 0 : std::min(count, kept - file.position);
        std::memcpy(buffer, file.node->bytes.data() + file.position, fromBytes);
        std::memset(buffer + fromBytes, 0, count - fromBytes);
        if (garble)
            for (uint32_t i = 0; i < count; ++i) buffer[i] = uint8_t(~buffer[i]);
    }
    file.position += count;
    r.ax = uint16_t(count);
}

void FileSystem::WriteFile(Registers& r) {
    auto handle = handles_.find(r.bx);
    if (handle == handles_.end()) {
        Fail(r, kErrorInvalidHandle);
        return;
    }
    Handle& file = handle->second;
    r.ax = 0xFFFF;
    if (Injected(kWriteHandle, file.fullName, r)) return;
    uint32_t allowed = r.ax == 0xFFFF ? r.cx : std::min<uint32_t>(r.ax, r.cx);
    if (file.access == access::kRead) {
        Fail(r, kErrorAccessDenied);
        return;
    }
    if (!file.device.empty()) {
        if (file.device == "CON")
            machine_.WriteConsole(std::string(reinterpret_cast<const char*>(machine_.Resolve(FarPtr{r.dx, r.ds}, r.cx)), r.cx));
        r.ax = r.cx;
        return;
    }
    if (DriveFails(*file.drive, true, kWriteHandle, r)) return;
    Node& node = *file.node;
    file.written = true;
    if (r.cx == 0) {  // a write of nothing sets the file's size to the position
        if (file.position <= node.bytes.size()) {
            node.bytes.resize(file.position);
            node.zeroTail = 0;
        } else {
            node.zeroTail = file.position - uint32_t(node.bytes.size());
        }
        r.ax = 0;
        return;
    }
    // The space the file may grow into: its own clusters and the free ones.
    uint64_t clusterBytes = ClusterBytes(*file.drive);
    uint64_t own = (uint64_t(node.Size()) + clusterBytes - 1) / clusterBytes;
    uint64_t room = (own + FreeClusters(file.drive->letter)) * clusterBytes;
    uint64_t fits = file.position >= room ? 0 : room - file.position;
    uint32_t count = uint32_t(std::min<uint64_t>({allowed, fits, 0xFFFFFFFFu - file.position}));
    if (count > 0) {
        const uint8_t* data = machine_.Resolve(FarPtr{r.dx, r.ds}, count);
        uint32_t end = file.position + count, size = std::max(node.Size(), end);
        // Zeros past the bytes kept stay a count; other bytes are kept.
        uint32_t kept = uint32_t(node.bytes.size());
        uint32_t past = file.position >= kept ? 0 : kept - file.position;
        const uint8_t* tail = data + std::min(past, count);
        size_t tailBytes = count - std::min(past, count);
        // Each byte the same as the next, and the first a zero.
        bool zeros = tailBytes == 0 || (tail[0] == 0 && std::memcmp(tail, tail + 1, tailBytes - 1) == 0);
        if (!zeros) {
            if (end > kBigFileKeptMost) throw RigError("the virtual PC keeps no big file's bytes so far out");
            node.bytes.resize(end, '\0');
            kept = end;
        }
        uint32_t copied = file.position >= kept ? 0 : std::min(count, kept - file.position);
        std::memcpy(&node.bytes[file.position], data, copied);
        node.zeroTail = size - uint32_t(node.bytes.size());
    }
    file.position += count;
    r.ax = uint16_t(count);
}

void FileSystem::Seek(Registers& r) {
    auto handle = handles_.find(r.bx);
    if (handle == handles_.end()) {
        Fail(r, kErrorInvalidHandle);
        return;
    }
    Handle& file = handle->second;
    if (Injected(kSeek, file.fullName, r)) return;
    int64_t offset = int32_t(uint32_t(r.cx) << 16 | r.dx);
    int64_t base = r.al() == kSeekFromStart     ? 0
                   : r.al() == kSeekFromCurrent ? file.position
                                                : int64_t(file.node->Size());
    file.position = uint32_t(base + offset);
    r.ax = uint16_t(file.position);
    r.dx = uint16_t(file.position >> 16);
}

void FileSystem::DeleteFile(Registers& r) {
    std::string name = ReadName(r.ds, r.dx);
    Resolved resolved = Resolve(name, false);
    std::string full = resolved.error == 0 ? resolved.Full() : name;
    if (Injected(kDelete, full, r)) return;
    if (resolved.error != 0) {
        Fail(r, kErrorPathNotFound);
        return;
    }
    if (DriveFails(*resolved.drive, true, kDelete, r)) return;
    std::string leaf;
    Node* parent = resolved.parts.empty() ? nullptr : Parent(full, leaf, false);
    if (parent == nullptr) {
        Fail(r, kErrorPathNotFound);
        return;
    }
    for (const auto& child : parent->children) {
        if (child == nullptr || child->name != leaf || (child->attributes & attr::kVolume) != 0) continue;
        if (child->IsDirectory() || (child->attributes & attr::kReadOnly) != 0) {
            Fail(r, kErrorAccessDenied);
            return;
        }
        if (pretended_.count(kDelete) == 0) parent->Free(child.get());
        return;
    }
    Fail(r, kErrorFileNotFound);
}

void FileSystem::Attributes(Registers& r) {
    std::string name = ReadName(r.ds, r.dx);
    Resolved resolved = Resolve(name, false);
    std::string full = resolved.error == 0 ? resolved.Full() : name;
    if (Injected(kAttributes, full, r)) return;
    if (resolved.error != 0 || resolved.parts.empty()) {
        Fail(r, resolved.error != 0 ? kErrorPathNotFound : kErrorFileNotFound);
        return;
    }
    if (DriveFails(*resolved.drive, r.al() == kAttributesSet, kAttributes, r)) return;
    std::string leaf;
    if (Parent(full, leaf, false) == nullptr) {
        Fail(r, kErrorPathNotFound);
        return;
    }
    Node* node = const_cast<Node*>(Find(full));
    if (node == nullptr || HasWildCards(leaf)) {
        Fail(r, kErrorFileNotFound);
        return;
    }
    if (r.al() == kAttributesGet) {
        r.cx = node->attributes;
        r.ax = node->attributes;
        return;
    }
    if (r.al() != kAttributesSet) {
        Fail(r, kErrorInvalidFunction);
        return;
    }
    if ((r.cx & (attr::kVolume | attr::kDirectory)) != 0) {
        Fail(r, kErrorAccessDenied);
        return;
    }
    if (pretended_.count(kAttributes) != 0) return;
    node->attributes = uint8_t((r.cx & attr::kChangeable) | (node->attributes & attr::kDirectory));
}

void FileSystem::FindFirst(Registers& r) {
    std::string name = ReadName(r.ds, r.dx);
    Resolved resolved = Resolve(name, false);
    std::string full = resolved.error == 0 ? resolved.Full() : name;
    if (Injected(kFindFirst, full, r)) return;
    if (resolved.error != 0 || resolved.parts.empty()) {
        Fail(r, resolved.error != 0 ? kErrorPathNotFound : kErrorNoMoreFiles);
        return;
    }
    if (DriveFails(*resolved.drive, false, kFindFirst, r)) return;
    std::string leaf;
    Node* parent = Parent(full, leaf, false);
    if (parent == nullptr || !parent->IsDirectory()) {
        Fail(r, kErrorPathNotFound);
        return;
    }
    const std::string device = HasWildCards(name) ? "" : DeviceNamed(name, drivers_);
    if (!device.empty()) {  // DOS reports the device itself, whatever the search attribute
        uint8_t* record = machine_.Resolve(dta_, findrecord::kRecordBytes);
        std::memset(record, 0, findrecord::kRecordBytes);
        record[findrecord::kAttributes] = machine_.DosMajor() >= kThreeMajor ? attr::kDevice : 0;  // DOS 2 marks it with nothing
        uint32_t time = NowPacked();
        for (int i = 0; i < 4; ++i) record[findrecord::kTime + i] = uint8_t(time >> (8 * i));
        std::memcpy(record + findrecord::kName, device.data(), device.size());
        return;
    }
    std::shared_ptr<Node> directory = Walk(resolved, resolved.parts.size() - 1);
    // Keep the original pattern text: EightThree has cut it already, but "*" must stay.
    std::string patternText = name.substr(name.find_last_of("\\:") == std::string::npos ? 0 : name.find_last_of("\\:") + 1);
    auto search = std::make_unique<Search>();
    search->directory = directory;
    search->patternField = PatternField(patternText.empty() ? leaf : patternText);
    search->attributes = r.cx % 256;
    search->withDots = parent != resolved.drive->root.get();
    // A search record that still holds a search gets the new one in its place.
    uint8_t* record = machine_.Resolve(dta_, findrecord::kRecordBytes);
    uint16_t id = uint16_t(record[1] | record[2] << 8);
    if (record[0] != kSearchMark || id >= searches_.size()) {
        id = 0;
        while (id < searches_.size() && searches_[id] != nullptr) ++id;
        if (id == searches_.size()) searches_.push_back(nullptr);
    }
    searches_[id] = std::move(search);
    std::memset(record, 0, findrecord::kReservedBytes);
    record[0] = kSearchMark;
    record[1] = uint8_t(id);
    record[2] = uint8_t(id >> 8);
    NextMatch(r);
}

void FileSystem::FindNext(Registers& r) {
    uint8_t* record = machine_.Resolve(dta_, findrecord::kRecordBytes);
    uint16_t id = uint16_t(record[1] | record[2] << 8);
    bool searching = record[0] == kSearchMark && id < searches_.size() && searches_[id] != nullptr;
    calls_.emplace_back(kFindNext, searching ? searches_[id]->patternField : std::string());
    NextMatch(r);
}

// The step that find first and find next share: the next entry that matches.
void FileSystem::NextMatch(Registers& r) {
    uint8_t* record = machine_.Resolve(dta_, findrecord::kRecordBytes);
    uint16_t id = uint16_t(record[1] | record[2] << 8);
    if (record[0] != kSearchMark || id >= searches_.size() || searches_[id] == nullptr) {
        Fail(r, kErrorNoMoreFiles);
        return;
    }
    Search& search = *searches_[id];
    // A subdirectory lists "." and ".." first, as its first two entries.
    const size_t dots = search.withDots ? 2 : 0;
    const auto& children = search.directory->children;
    const uint8_t kMaskable = attr::kHidden | attr::kSystem | attr::kDirectory;
    while (search.next < dots + children.size()) {
        size_t index = search.next++;
        const Node* node = index < dots ? search.directory.get() : children[index - dots].get();
        if (node == nullptr) continue;
        const std::string entryName = index < dots ? std::string(index + 1, '.') : node->name;
        uint8_t attributes = entryName == "." || entryName == ".." ? uint8_t(attr::kDirectory) : node->attributes;
        bool volume = (attributes & attr::kVolume) != 0;
        if (volume != ((search.attributes & attr::kVolume) != 0)) {
            if (volume || search.attributes == attr::kVolume) continue;
        }
        if (!volume && (attributes & kMaskable & ~search.attributes) != 0) continue;
        if (!Matches(search.patternField, entryName)) continue;
        uint32_t time = node->time;
        record[findrecord::kAttributes] = attributes;
        for (int i = 0; i < 4; ++i) record[findrecord::kTime + i] = uint8_t(time >> (8 * i));
        uint32_t size = node->IsDirectory() ? 0 : node->Size();
        for (int i = 0; i < 4; ++i) record[findrecord::kSize + i] = uint8_t(size >> (8 * i));
        std::memset(record + findrecord::kName, 0, findrecord::kNameBytes);
        std::memcpy(record + findrecord::kName, entryName.data(), std::min<size_t>(entryName.size(), findrecord::kNameBytes - 1));
        return;
    }
    searches_[id].reset();
    Fail(r, kErrorNoMoreFiles);
}

void FileSystem::Rename(Registers& r) {
    std::string oldName = ReadName(r.ds, r.dx), newName = ReadName(r.es, r.di);
    Resolved from = Resolve(oldName, false), to = Resolve(newName, true);
    std::string fullFrom = from.error == 0 ? from.Full() : oldName;
    if (Injected(kRename, fullFrom, r)) return;
    if (from.error != 0 || to.error != 0 || from.parts.empty() || to.parts.empty()) {
        Fail(r, kErrorPathNotFound);
        return;
    }
    if (from.drive != to.drive) {
        Fail(r, kErrorNotSameDevice);
        return;
    }
    if (DriveFails(*from.drive, true, kRename, r)) return;
    std::string oldLeaf, newLeaf;
    Node* oldParent = Parent(fullFrom, oldLeaf, false);
    Node* newParent = Parent(to.Full(), newLeaf, false);
    if (oldParent == nullptr || newParent == nullptr) {
        Fail(r, kErrorPathNotFound);
        return;
    }
    auto source = std::find_if(oldParent->children.begin(), oldParent->children.end(),
                               [&](const auto& child) { return child != nullptr && child->name == oldLeaf; });
    if (source == oldParent->children.end()) {
        Fail(r, kErrorFileNotFound);
        return;
    }
    if ((*source)->IsDirectory() || Find(to.Full()) != nullptr) {
        Fail(r, kErrorAccessDenied);
        return;
    }
    if (newParent != oldParent && newParent == to.drive->root.get() &&
        newParent->InUse() >= to.drive->setup.rootEntries) {
        Fail(r, kErrorAccessDenied);
        return;
    }
    // In its own directory an entry keeps its slot; moved, it takes the new one's first free slot.
    std::shared_ptr<Node> node = *source;
    node->name = newLeaf;
    if (newParent != oldParent) {
        oldParent->Free(node.get());
        newParent->Place(node);
    }
}

void FileSystem::TrueName(Registers& r) {
    if (machine_.DosMajor() < kThreeMajor) throw RigError("true name (60h) asked of DOS 2");
    std::string name = ReadName(r.ds, r.si);
    Resolved resolved = Resolve(name, false);
    if (Injected(kTrueName, resolved.error == 0 ? resolved.Full() : name, r)) return;
    if (resolved.error != 0) {
        Fail(r, resolved.error);
        return;
    }
    std::string full = resolved.Full();
    uint8_t* buffer = machine_.Resolve(FarPtr{r.di, r.es}, kTrueNameSize);
    std::memcpy(buffer, full.c_str(), full.size() + 1);
}

void FileSystem::FileTime(Registers& r) {
    auto handle = handles_.find(r.bx);
    if (handle == handles_.end()) {
        Fail(r, kErrorInvalidHandle);
        return;
    }
    Handle& file = handle->second;
    if (Injected(kFileTime, file.fullName, r)) return;
    if (r.al() == kFileTimeGet) {
        r.cx = uint16_t(file.node->time);
        r.dx = uint16_t(file.node->time >> 16);
        return;
    }
    if (r.al() != kFileTimeSet) {
        Fail(r, kErrorInvalidFunction);
        return;
    }
    // Pretended: the file keeps the time its last write gives it at the close.
    if (pretended_.count(kFileTime) != 0) return;
    file.node->time = uint32_t(r.dx) << 16 | r.cx;
    file.timeSet = true;
}

}  // namespace vpc
