// What the fuzz targets share: the input read as a stream of bytes (zeros
// past its end, so that every input means some machine), a virtual PC set
// up from it, and a run of a program on it in which a problem of the rig is
// a finding like any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/ShortStr.h"
#include "platform/virtual_pc/VirtualPc.h"

namespace fuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
    uint16_t Word() { return uint16_t(Byte() | Byte() << 8); }
    uint32_t Long() { return uint32_t(Word()) | uint32_t(Word()) << 16; }
    std::string Bytes(size_t count);
    // A text of at most `limit` bytes, its length first; never a NUL in it.
    std::string Text(size_t limit);

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// The command tail as the program prefix holds it: the length byte as some
// program may have set it (any value), and the 127 bytes behind it at most.
struct Tail {
    uint8_t length = 0;
    std::string text;
};
Tail ReadTail(Input& in);

// What the input asked of the machine, for the checks after a run.
struct Setup {
    bool stdoutFails = false;
    bool ctrlBreak = false;
    bool closeFails = false;  // the rig keeps a handle whose close failed
    bool anyFault = false;    // the same question may get another answer
};

// The machine: DOS version, date, standard output (device or file, failing
// or not, a Ctrl-Break at a write), memory, video, expanded memory, the
// print-screen byte, drives A: and D: beside C:, the current drive.
Setup SetUpMachine(vpc::VirtualPc& machine, Input& in);
// A directory tree on C: of up to 24 entries (names, attributes, sizes,
// stamps), a volume label, the current directory, PATH, DPATH, the
// program's own name and a FLAG.EXE. Returns the directories, each full
// with its final backslash, the roots of the drives first.
std::vector<std::string> SetUpFiles(vpc::VirtualPc& machine, Input& in);

// Every entry in `directories` by its full name.
std::map<std::string, vpc::FileInfo> Snapshot(vpc::VirtualPc& machine, const std::vector<std::string>& directories);
// Keys typed ahead and late, then Ctrl-C late for every question the tool
// may still ask: each of the suite's questions ends at a Ctrl-C.
void SetUpKeys(vpc::VirtualPc& machine, Input& in);
// Up to three failing DOS file calls.
void SetUpFaults(vpc::VirtualPc& machine, Input& in, Setup& setup);

// Runs `program` as the main routine with `tail` in the prefix; returns the
// ERRORLEVEL. A RigError ends the process with its message.
int Run(vpc::VirtualPc& machine, const Tail& tail, const std::function<void()>& program);

// Reports a broken expectation, with what `Context` says of the input, and
// ends the process. With FUZZ_SHOW set in the environment, Show prints too.
[[noreturn]] void Fail(const std::string& what);
extern std::string Context;
bool Showing();
void Show(const std::string& what);

std::string Text(const ShortStr& s);

}  // namespace fuzz
