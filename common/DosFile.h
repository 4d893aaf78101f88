// The DOS file services the file tools share, one call each: names go in as
// ShortStr, results come back as the DOS error code (0 for success) with any
// value in an out-parameter, and a caller must look at it (or say why not).
// Nothing here writes a message.
#pragma once

#include "base/ShortStr.h"
#include "platform/Pc.h"
#include "platform/Platform.h"

namespace dosfile {

namespace attr = pc::dos::attr;

namespace error {
constexpr uint16_t kFileNotFound = pc::dos::kErrorFileNotFound;
constexpr uint16_t kPathNotFound = pc::dos::kErrorPathNotFound;
constexpr uint16_t kAccessDenied = pc::dos::kErrorAccessDenied;
constexpr uint16_t kNoMoreFiles = pc::dos::kErrorNoMoreFiles;
constexpr uint16_t kFileExists = pc::dos::kErrorFileExists;
}  // namespace error

// What a directory search leaves in the disk transfer area.
struct FindRecord {
    uint8_t reserved[pc::dos::findrecord::kReservedBytes];  // DOS's own, for find next
    uint8_t attributes;
    uint32_t time;  // packed: date in the high word
    uint32_t size;
    char name[pc::dos::findrecord::kNameBytes];  // NUL-ended
} __attribute__((packed));
static_assert(sizeof(FindRecord) == pc::dos::findrecord::kRecordBytes, "DOS's layout of the record");

[[nodiscard]] uint16_t FindFirst(const ShortStr& filespec, uint8_t attributes, FindRecord& record);
[[nodiscard]] uint16_t FindNext(FindRecord& record);

// Opens an existing file with the OpenMode byte.
[[nodiscard]] uint16_t Open(const ShortStr& name, uint16_t& handle);
// Creates the file, or cuts an existing one to nothing; open for both ways.
[[nodiscard]] uint16_t Create(const ShortStr& name, uint16_t& handle);
// Creates the file only where no entry has the name (DOS 3 and later).
[[nodiscard]] uint16_t CreateNew(const ShortStr& name, uint16_t& handle);
[[nodiscard]] uint16_t Close(uint16_t handle);
// Closes a handle that wrote nothing: such a close has nothing to lose, so its error is not asked.
void CloseUnwritten(uint16_t handle);
[[nodiscard]] uint16_t Read(uint16_t handle, platform::FarPtr buffer, uint16_t count, uint16_t& done);
[[nodiscard]] uint16_t Write(uint16_t handle, platform::FarPtr buffer, uint16_t count, uint16_t& done);
// Moves the file position, counted from where `origin` says (pc::dos::kSeekFrom...);
// `position` gets the new one, counted from the start.
[[nodiscard]] uint16_t Seek(uint16_t handle, uint8_t origin, int32_t offset, uint32_t& position);
[[nodiscard]] uint16_t GetTime(uint16_t handle, uint32_t& time);
[[nodiscard]] uint16_t SetTime(uint16_t handle, uint32_t time);
[[nodiscard]] uint16_t Delete(const ShortStr& name);
[[nodiscard]] uint16_t Rename(const ShortStr& oldName, const ShortStr& newName);
[[nodiscard]] uint16_t GetAttributes(const ShortStr& name, uint16_t& attributes);
[[nodiscard]] uint16_t SetAttributes(const ShortStr& name, uint16_t attributes);
// The handle's IOCTL device information: kDeviceInfoIsDevice for a character device.
[[nodiscard]] uint16_t DeviceInfo(uint16_t handle, uint16_t& info);
// DOS's own full form of a name (DOS 3 and later).
[[nodiscard]] uint16_t TrueName(const ShortStr& name, ShortStr& canonical);

// Drive numbers: 0 the current drive, 1 A, 2 B, ...
uint8_t CurrentDrive();  // 0 = A
// The drive's current directory without drive and leading backslash ("" at the root).
[[nodiscard]] uint16_t CurrentDirectory(uint8_t drive, ShortStr& path);
// Free bytes by the older call alone, which stops at 2 GB (GetDriveSpace has
// the true figure); -1 when DOS does not know the drive or cannot read it.
int32_t FreeSpace(uint8_t drive);
[[nodiscard]] uint16_t MakeDirectory(const ShortStr& name);
// A drive's allocation figures: from FAT32's free-space call where DOS has
// it, else from the older one (16-bit counts, bytes capped at 2 GB). In the
// order of FAT32's record.
struct DriveSpace {
    uint32_t sectorsPerCluster;
    uint32_t bytesPerSector;
    uint32_t availClusters;
    uint32_t totalClusters;
    uint32_t ClusterBytes() const { return sectorsPerCluster * bytesPerSector; }
    uint64_t AvailBytes() const { return uint64_t(availClusters) * ClusterBytes(); }
};
// False when DOS does not know the drive or cannot read it.
[[nodiscard]] bool GetDriveSpace(uint8_t drive, DriveSpace& space);

}  // namespace dosfile
