// The virtual PC's drives and files, with the rules of DOS: 8.3 names in
// upper case, wild cards matched field by field, search attributes that let
// hidden, system and directory entries through only when asked for, packed
// time stamps, a current directory per drive, free space in clusters, a root
// directory of fixed size, read-only files, removable and fixed drives, and a
// drive that is not ready. A test sets the disks up through the methods here,
// injects faults at chosen DOS calls, and reads back what the tool left.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Pc.h"
#include "platform/Platform.h"

namespace vpc {

class VirtualPc;

struct DriveSetup {
    bool removable = false;
    bool ready = true;             // false: every access meets "drive not ready"
    bool writeProtected = false;   // every write meets "write-protected"
    uint16_t bytesPerSector = 512;
    uint8_t sectorsPerCluster = 4;
    uint32_t totalClusters = 20000;  // past 65,535 on a FAT32 drive
    uint32_t usedClusters = 0;     // taken by what is not modelled as files
    uint16_t rootEntries = 512;    // entries the root directory holds
};

namespace attr = pc::dos::attr;

// The IOCTL device information of the character devices, as DOS gives it for
// the console, NUL and the others (each driver's attributes high, the bits
// low).
namespace deviceinfo {
constexpr uint16_t kCharacterDevice = pc::driver::kCharacter | pc::dos::kDeviceInfoIsDevice | pc::dos::kDeviceInfoNotAtEnd;
constexpr uint16_t kConsole = kCharacterDevice | pc::dos::kDeviceInfoSpecial | pc::dos::kDeviceInfoConsoleOutput |
                              pc::dos::kDeviceInfoConsoleInput;
constexpr uint16_t kNul = pc::driver::kCharacter | pc::dos::kDeviceInfoIsDevice | pc::dos::kDeviceInfoNul;
}  // namespace deviceinfo

// Packed DOS date and time: date in the high word, time in the low word.
uint32_t PackedTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// What a test sees of an entry.
struct FileInfo {
    std::string name;   // "NAME.EXT"
    uint8_t attributes;
    uint32_t time;
    std::string bytes;  // of a big file (AddBigFile), only those written other than zero
    uint32_t size;
};

class FileSystem {
public:
    explicit FileSystem(VirtualPc& machine);
    ~FileSystem();

    // --- Setting up. Names are full: "C:\DATA\REPORT.TXT". Drive C exists
    // from the start (fixed, 40 MB); the current drive is C, every current
    // directory the root.
    void AddDrive(char letter, const DriveSetup& setup);
    void RemoveDrive(char letter);
    void SetCurrentDrive(char letter);
    void SetCurrentDirectory(char letter, const std::string& path);  // "\DATA"
    void AddDirectory(const std::string& fullName, uint8_t attributes = attr::kDirectory);
    void AddDirectory(const std::string& fullName, uint8_t attributes, uint32_t time);
    void AddFile(const std::string& fullName, const std::string& bytes, uint8_t attributes = attr::kArchive,
                 uint32_t time = PackedTime(2026, 1, 2, 3, 4, 6));
    // A file of `size` bytes, up to 4 GB - 1, all zero, kept without its
    // bytes: writes of zeros keep it so, other bytes are kept as written (up
    // to a few MB, else RigError).
    void AddBigFile(const std::string& fullName, uint32_t size, uint8_t attributes = attr::kArchive,
                    uint32_t time = PackedTime(2026, 1, 2, 3, 4, 6));
    void AddVolumeLabel(char letter, const std::string& label, uint32_t time = 0);
    // What the files leave free becomes this many clusters: the rest is taken
    // by what is not modelled as files (lost clusters, a grown directory).
    void SetFreeClusters(char letter, uint32_t freeClusters);
    void Remove(const std::string& fullName);  // a file or an empty directory
    // A character device an installed driver adds (upper case, 8 letters at most).
    void AddDevice(const std::string& name) { drivers_.push_back(name); }
    // The n-th (1 = next) call of DOS service `service` (AH) that concerns a
    // name containing `nameHas` (empty: any) fails with `dosError`; for a
    // write, error 0 means a short write of `shortBytes` bytes (a full disk);
    // for a read, error 0 means the bytes arrive with every bit turned over
    // (a disk that reads back other data than it was given, without an error).
    void FailCall(uint8_t service, uint16_t dosError, const std::string& nameHas = "", int nth = 1,
                  uint16_t shortBytes = 0);
    // At the n-th such call DOS notices a Ctrl-Break first (as with BREAK ON)
    // and calls interrupt 23h; the call goes on if the handler returns.
    void BreakAtCall(uint8_t service, const std::string& nameHas = "", int nth = 1);
    // Just before the n-th such call, `change` runs: another station on the
    // network changes the disk while the program is between two calls.
    void ChangeAtCall(uint8_t service, std::function<void()> change, const std::string& nameHas = "", int nth = 1);

    // From now on DOS answers done to `service` and changes nothing, as
    // DOSBox's DOS does to set-attribute (kAttributes) and set-date-and-time
    // (kFileTime): also kDelete, and kCreate of a file that is there (it
    // opens the file as it is, uncut).
    void Pretend(uint8_t service) { pretended_.insert(service); }

    // --- Inspecting
    bool Exists(const std::string& fullName) const;
    std::string FullName(const std::string& name) const;  // "FLAG.EXE" -> "B:\DATA\FLAG.EXE"
    FileInfo Info(const std::string& fullName) const;   // RigError when missing
    std::vector<std::string> List(const std::string& directory) const;  // names in directory order
    std::vector<FileInfo> Entries(const std::string& directory) const;  // each in full, in the same order
    uint32_t FreeClusters(char letter) const;
    int OpenHandles() const;
    int HandlesLeftOpen() const { return handlesLeftOpen_; }  // by the program that ended last
    // Every call of a service (AH) with the name it concerned, in order.
    const std::vector<std::pair<uint8_t, std::string>>& Calls() const { return calls_; }

    // --- DOS: the services of interrupt 21h that touch drives and files.
    // Returns false when `r` holds a service this module does not answer.
    bool Serve(platform::Registers& r);
    bool OwnsHandle(uint16_t handle) const;
    uint16_t DeviceInfo(uint16_t handle) const;  // IOCTL 4400h of an owned handle
    void ProgramStarts();
    void ProgramEnds();

private:
    std::vector<std::string> drivers_;
    struct Node;
    struct Drive;
    struct Handle;
    struct Search;
    struct Fault;
    struct Resolved;

    static FileInfo InfoOf(const Node& node);
    Resolved Resolve(const std::string& name, bool forCreate) const;
    Drive* DriveOf(char letter);
    const Drive* DriveOf(char letter) const;
    std::shared_ptr<Node> Walk(const Resolved& resolved, size_t depth) const;
    Node* Parent(const std::string& fullName, std::string& leaf, bool create);
    const Node* Find(const std::string& fullName) const;
    std::string ReadName(uint16_t segment, uint16_t offset) const;
    bool Injected(uint8_t service, const std::string& name, platform::Registers& r);
    bool DriveFails(Drive& drive, bool writing, uint8_t service, platform::Registers& r);
    void DiskReset();
    uint32_t ClusterBytes(const Drive& drive) const;
    uint32_t UsedClusters(const Drive& drive) const;
    uint32_t NowPacked() const;

    void CreateFile(platform::Registers& r);
    void OpenFile(platform::Registers& r);
    void CloseFile(platform::Registers& r);
    void ReadFile(platform::Registers& r);
    void WriteFile(platform::Registers& r);
    void DeleteFile(platform::Registers& r);
    void Seek(platform::Registers& r);
    void Attributes(platform::Registers& r);
    void FindFirst(platform::Registers& r);
    void FindNext(platform::Registers& r);
    void NextMatch(platform::Registers& r);
    void Rename(platform::Registers& r);
    void FileTime(platform::Registers& r);
    void TrueName(platform::Registers& r);
    void OpenDevice(const std::string& device, uint8_t access, platform::Registers& r);
    void FreeSpace(platform::Registers& r);
    void ExtendedFreeSpace(platform::Registers& r);
    void CurrentDirectory(platform::Registers& r);
    void Removable(platform::Registers& r);
    void ChangeDirectory(platform::Registers& r);

    VirtualPc& machine_;
    std::map<char, std::unique_ptr<Drive>> drives_;
    char currentDrive_ = 'C';
    std::map<uint16_t, Handle> handles_;
    std::vector<std::unique_ptr<Search>> searches_;
    std::vector<Fault> faults_;
    std::set<uint8_t> pretended_;
    std::vector<std::pair<uint8_t, std::string>> calls_;
    platform::FarPtr dta_;
    bool garbleRead_ = false;  // the read being served meets its fault
    int handlesLeftOpen_ = 0;
};

}  // namespace vpc
