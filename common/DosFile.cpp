#include "common/DosFile.h"

#include "common/OpenMode.h"
#include "platform/Pc.h"

namespace dosfile {
namespace {

using namespace pc::dos;

// A ShortStr as DOS wants a name: NUL-ended.
struct AsciiName {
    explicit AsciiName(const ShortStr& name) {
        for (uint16_t i = 0; i < name.Length(); ++i) text[i] = name[i + 1];
        text[name.Length()] = '\0';
    }
    char text[ShortStr::kMaxLength + 1];
};

[[nodiscard]] uint16_t Call(platform::Registers& registers) {
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    return registers.carry() ? registers.ax : 0;
}

[[nodiscard]] uint16_t CallWithName(uint16_t ax, const ShortStr& name, platform::Registers& registers) {
    AsciiName ascii(name);
    platform::FarPtr address = platform::AddressOf(ascii.text);
    registers.ax = ax;
    registers.ds = address.segment;
    registers.dx = address.offset;
    registers.si = address.offset;  // where the true-name service looks for it
    return Call(registers);
}

// A NUL-ended answer of DOS's, at most `size` bytes; empty after a failure.
__attribute__((noinline)) uint16_t TakeText(uint16_t result, const char* text, uint8_t size, ShortStr& into) {
    into = ShortStr();
    if (result == 0)
        for (uint8_t i = 0; i < size && text[i] != '\0'; ++i) into.Append(text[i]);
    return result;
}

void SetDta(FindRecord& record) {
    platform::FarPtr address = platform::AddressOf(&record);
    platform::Registers registers{};
    registers.setAh(kSetDta);
    registers.ds = address.segment;
    registers.dx = address.offset;
    platform::CallInterrupt(pc::interrupt::kDos, registers);  // reports nothing
}

[[nodiscard]] uint16_t Transfer(uint8_t service, uint16_t handle, platform::FarPtr buffer, uint16_t count, uint16_t& done) {
    platform::Registers registers{};
    registers.setAh(service);
    registers.bx = handle;
    registers.cx = count;
    registers.ds = buffer.segment;
    registers.dx = buffer.offset;
    uint16_t result = Call(registers);
    done = result == 0 ? registers.ax : 0;
    return result;
}

}  // namespace

uint16_t FindFirst(const ShortStr& filespec, uint8_t attributes, FindRecord& record) {
    SetDta(record);
    platform::Registers registers{};
    registers.cx = attributes;
    return CallWithName(uint16_t(kFindFirst << 8), filespec, registers);
}

uint16_t FindNext(FindRecord& record) {
    SetDta(record);
    platform::Registers registers{};
    registers.setAh(kFindNext);
    return Call(registers);
}

uint16_t Open(const ShortStr& name, uint16_t& handle) {
    platform::Registers registers{};
    uint16_t result = CallWithName(uint16_t(kOpen << 8 | OpenMode), name, registers);
    handle = registers.ax;
    return result;
}

namespace {

// A file with no attribute bits, open for reading and writing.
[[nodiscard]] uint16_t CreateBy(uint8_t service, const ShortStr& name, uint16_t& handle) {
    platform::Registers registers{};
    registers.cx = 0;
    uint16_t result = CallWithName(uint16_t(service << 8), name, registers);
    handle = registers.ax;
    return result;
}

}  // namespace

uint16_t Create(const ShortStr& name, uint16_t& handle) { return CreateBy(kCreate, name, handle); }

uint16_t CreateNew(const ShortStr& name, uint16_t& handle) { return CreateBy(kCreateNew, name, handle); }

uint16_t Close(uint16_t handle) {
    platform::Registers registers{};
    registers.setAh(kClose);
    registers.bx = handle;
    return Call(registers);
}

void CloseUnwritten(uint16_t handle) { static_cast<void>(Close(handle)); }

uint16_t Read(uint16_t handle, platform::FarPtr buffer, uint16_t count, uint16_t& done) {
    return Transfer(kReadHandle, handle, buffer, count, done);
}

uint16_t Write(uint16_t handle, platform::FarPtr buffer, uint16_t count, uint16_t& done) {
    return Transfer(kWriteHandle, handle, buffer, count, done);
}

uint16_t Seek(uint16_t handle, uint8_t origin, int32_t offset, uint32_t& position) {
    platform::Registers registers{};
    registers.ax = uint16_t(kSeek << 8 | origin);
    registers.bx = handle;
    registers.cx = uint16_t(uint32_t(offset) >> 16);
    registers.dx = uint16_t(offset);
    uint16_t result = Call(registers);
    position = result == 0 ? uint32_t(registers.dx) << 16 | registers.ax : 0;
    return result;
}

uint16_t GetTime(uint16_t handle, uint32_t& time) {
    platform::Registers registers{};
    registers.ax = uint16_t(kFileTime << 8 | kFileTimeGet);
    registers.bx = handle;
    uint16_t result = Call(registers);
    time = uint32_t(registers.dx) << 16 | registers.cx;
    return result;
}

uint16_t SetTime(uint16_t handle, uint32_t time) {
    platform::Registers registers{};
    registers.ax = uint16_t(kFileTime << 8 | kFileTimeSet);
    registers.bx = handle;
    registers.cx = uint16_t(time);
    registers.dx = uint16_t(time >> 16);
    return Call(registers);
}

uint16_t Delete(const ShortStr& name) {
    platform::Registers registers{};
    return CallWithName(uint16_t(kDelete << 8), name, registers);
}

uint16_t Rename(const ShortStr& oldName, const ShortStr& newName) {
    AsciiName target(newName);
    platform::FarPtr address = platform::AddressOf(target.text);
    platform::Registers registers{};
    registers.es = address.segment;
    registers.di = address.offset;
    return CallWithName(uint16_t(kRename << 8), oldName, registers);
}

uint16_t GetAttributes(const ShortStr& name, uint16_t& attributes) {
    platform::Registers registers{};
    uint16_t result = CallWithName(uint16_t(kAttributes << 8 | kAttributesGet), name, registers);
    attributes = registers.cx;
    return result;
}

uint16_t SetAttributes(const ShortStr& name, uint16_t attributes) {
    platform::Registers registers{};
    registers.cx = attributes;
    return CallWithName(uint16_t(kAttributes << 8 | kAttributesSet), name, registers);
}

uint16_t DeviceInfo(uint16_t handle, uint16_t& info) {
    platform::Registers registers{};
    registers.ax = uint16_t(kIoctl << 8 | kIoctlGetDeviceInfo);
    registers.bx = handle;
    uint16_t result = Call(registers);
    info = result == 0 ? registers.dx : 0;
    return result;
}

uint16_t TrueName(const ShortStr& name, ShortStr& canonical) {
    char buffer[kTrueNameSize];
    platform::FarPtr address = platform::AddressOf(buffer);
    platform::Registers registers{};
    registers.es = address.segment;
    registers.di = address.offset;
    return TakeText(CallWithName(uint16_t(kTrueName << 8), name, registers), buffer, sizeof buffer, canonical);
}

uint8_t CurrentDrive() {
    platform::Registers registers{};
    registers.setAh(pc::dos::kGetCurrentDrive);
    platform::CallInterrupt(pc::interrupt::kDos, registers);  // reports nothing
    return registers.al();
}

uint16_t CurrentDirectory(uint8_t drive, ShortStr& path) {
    char buffer[kCurrentDirectorySize];
    buffer[0] = '\0';
    platform::FarPtr address = platform::AddressOf(buffer);
    platform::Registers registers{};
    registers.setAh(kCurrentDirectory);
    registers.dx = drive;
    registers.ds = address.segment;
    registers.si = address.offset;
    return TakeText(Call(registers), buffer, sizeof buffer, path);
}

namespace {

constexpr uint32_t kMostOlderClusters = 0xFFFF;

// What FAT32's free-space call fills in.
struct ExtendedSpace {
    uint16_t size;
    uint16_t version;
    DriveSpace space;  // its four counts lie as DriveSpace holds them
    uint8_t rest[extendedspace::kRecordBytes - extendedspace::kSectorsPerCluster - sizeof(DriveSpace)];
} __attribute__((packed));
static_assert(__builtin_offsetof(ExtendedSpace, space) == extendedspace::kSectorsPerCluster &&
                  __builtin_offsetof(ExtendedSpace, space.bytesPerSector) == extendedspace::kBytesPerSector &&
                  __builtin_offsetof(ExtendedSpace, space.availClusters) == extendedspace::kAvailClusters &&
                  __builtin_offsetof(ExtendedSpace, space.totalClusters) == extendedspace::kTotalClusters &&
                  sizeof(ExtendedSpace) == extendedspace::kRecordBytes,
              "DOS's layout of the record");

}  // namespace

bool GetDriveSpace(uint8_t drive, DriveSpace& space) {
    char root[] = "?:\\";
    root[0] = char('A' + (drive == 0 ? CurrentDrive() : drive - 1));
    ExtendedSpace record;
    record.size = 0;  // a DOS without the call leaves it so
    platform::FarPtr rootAddress = platform::AddressOf(root), recordAddress = platform::AddressOf(&record);
    platform::Registers registers{};
    registers.ax = kExtendedFreeSpace;
    registers.ds = rootAddress.segment;
    registers.dx = rootAddress.offset;
    registers.es = recordAddress.segment;
    registers.di = recordAddress.offset;
    registers.cx = sizeof record;
    // Where the older call can count the drive's clusters, its answer stands:
    // FreeDOS's FAT32 call counts one cluster too many on FAT12 and FAT16.
    // Any failure falls back on it too: a DOS may refuse the service rather
    // than leave the record empty.
    if (Call(registers) == 0 && record.size != 0 && record.space.totalClusters > kMostOlderClusters) {
        space = record.space;
        return true;
    }
    registers.ax = uint16_t(kGetFreeSpace << 8);
    registers.dx = drive;
    platform::CallInterrupt(pc::interrupt::kDos, registers);  // a failure is AX = FFFFh, not the carry
    if (registers.ax == kFreeSpaceFailed) return false;
    space = DriveSpace{registers.ax, registers.cx, registers.bx, registers.dx};
    return true;
}

int32_t FreeSpace(uint8_t drive) {
    platform::Registers registers{};
    registers.setAh(kGetFreeSpace);
    registers.dx = drive;
    platform::CallInterrupt(pc::interrupt::kDos, registers);  // a failure is AX = FFFFh, not the carry
    if (registers.ax == kFreeSpaceFailed) return -1;
    return int32_t(uint32_t(registers.ax) * registers.cx * registers.bx);
}

uint16_t MakeDirectory(const ShortStr& name) {
    platform::Registers registers{};
    return CallWithName(uint16_t(kMakeDirectory << 8), name, registers);
}

}  // namespace dosfile
