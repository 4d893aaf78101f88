#include "platform/virtual_pc/VirtualPc.h"

#include <cstring>
#include <utility>

#include "platform/Pc.h"
#include "platform/virtual_pc/Support.h"

// Where the linker put the module state of the code that runs as the DOS
// program (build-support/host-module-state.ld).
extern "C" char velquor_module_state_start[], velquor_module_state_end[];

namespace vpc {
namespace {

using platform::FarPtr;
using platform::Registers;

constexpr uint32_t kMemorySize = pc::memory::kMegabyte + pc::memory::kHighMemoryBytes;
constexpr uint8_t kRuntimeVectors[] = {pc::interrupt::kDivideError, pc::interrupt::kCtrlBreak,
                                       pc::interrupt::kCriticalError};

VirtualPc* active = nullptr;
VirtualPc::Program runningProgram;
bool programRunning = false;

// Unchecked: the section holds the address sanitizer's red zones between
// the globals, which a checked copy would refuse to touch. Its ends are
// 64-byte aligned (the linker script), so it goes in 8-byte words.
__attribute__((no_sanitize_address)) void CopyModuleState(char* to, const char* from, size_t count) {
    volatile uint64_t* out = reinterpret_cast<uint64_t*>(to);
    const volatile uint64_t* in = reinterpret_cast<const uint64_t*>(from);
    for (size_t i = 0; i < count / sizeof(uint64_t); ++i) out[i] = in[i];
}

size_t ModuleStateSize() { return size_t(velquor_module_state_end - velquor_module_state_start); }

// The module state as the process was loaded, before any run could change it.
const std::vector<char>& LoadedModuleState() {
    static const std::vector<char> loaded = [] {
        std::vector<char> bytes(ModuleStateSize());  // aligned as new gives it, for the words
        CopyModuleState(bytes.data(), velquor_module_state_start, bytes.size());
        return bytes;
    }();
    return loaded;
}
[[maybe_unused]] const bool loadedStateTaken = (LoadedModuleState(), true);

// A freshly loaded program: initialised data at its initial values, the rest
// zero, whatever an earlier run left.
void ReloadModuleState() {
    const std::vector<char>& loaded = LoadedModuleState();
    CopyModuleState(velquor_module_state_start, loaded.data(), loaded.size());
}

}  // namespace

VirtualPc::VirtualPc() : memory_(kMemorySize, 0), previous_(active) {
    active = this;
    files_ = std::make_unique<FileSystem>(*this);
    InstallDos();
    InstallDosIdle();
    InstallVideo();
    InstallKeyboard();
    InstallTimer();
    InstallBios();
    InstallMultiplex();
    InstallSystemHandlers();
    InstallRuntimeHandlers();
}

VirtualPc::~VirtualPc() { active = previous_; }

VirtualPc& VirtualPc::Active() {
    if (active == nullptr) throw RigError("no virtual PC is set up");
    return *active;
}

// --- Vectors and services

void VirtualPc::AttachService(FarPtr address, Service service) { services_[Linear(address)] = std::move(service); }

void VirtualPc::SetVector(uint8_t number, FarPtr handler) {
    Byte(0, uint16_t(number * 4)) = uint8_t(handler.offset);
    Byte(0, uint16_t(number * 4 + 1)) = uint8_t(handler.offset >> 8);
    Byte(0, uint16_t(number * 4 + 2)) = uint8_t(handler.segment);
    Byte(0, uint16_t(number * 4 + 3)) = uint8_t(handler.segment >> 8);
}

FarPtr VirtualPc::Vector(uint8_t number) const {
    const uint8_t* entry = &memory_[number * 4];
    return FarPtr{uint16_t(entry[0] | entry[1] << 8), uint16_t(entry[2] | entry[3] << 8)};
}

// What the INT instruction does: the service at the address the vector holds.
void VirtualPc::Interrupt(uint8_t number, Registers& registers) {
    bool pause = number == pc::interrupt::kSystemServices && registers.ax == pc::desqview::kGiveUpTimeSlice;
    bool dosIdle = number == pc::interrupt::kDosIdle;
    bool release = number == pc::interrupt::kMultiplex && registers.ax == pc::idle::kReleaseTimeSlice;
    timeSliceReleases_ += pause;
    dosIdleCalls_ += dosIdle;
    releaseCalls_ += release;
    if ((pause || dosIdle || release) && giveBackWatcher_) giveBackWatcher_();
    FarPtr vector = Vector(number);
    auto service = services_.find(Linear(vector));
    if (service == services_.end())
        throw RigError("interrupt " + Hex(number, 2) + "h called through " + Address(vector) +
                       ", where no handler is");
    service->second(registers);
}

// What the far CALL instruction does: the service at that address.
void VirtualPc::CallFar(FarPtr entry, Registers& registers) {
    auto service = services_.find(Linear(entry));
    if (service == services_.end()) throw RigError("a far call to " + Address(entry) + ", where no code is");
    service->second(registers);
}

// The seam's gateway, as DosCallInterrupt is on the real machine: a call
// during which the run time's handler answered Fail comes back with the
// codes the handler promises, whatever DOS itself said.
void VirtualPc::CallInterrupt(uint8_t number, Registers& registers) {
    const uint8_t asked = registers.ah();
    criticalFailed_ = false;
    Interrupt(number, registers);
    if (std::exchange(criticalFailed_, false))
        Fail(registers, asked >= pc::dos::kFirstHandleService ? uint16_t(pc::dos::kCriticalErrorBase + criticalCode_)
                                                                : pc::dos::kCriticalErrorOlderService);
}

// --- Running

int VirtualPc::Run(Program program, const std::string& commandTail) {
    // One process holds one program's modules: a child runs through
    // load-and-execute as a stand-in, never as a second run inside this one.
    if (programRunning) throw RigError("a program is started while another one runs");
    struct Running {
        Running() { programRunning = true; }
        ~Running() { programRunning = false; }
    } running;
    ReloadModuleState();
    PrepareProgram(commandTail);
    blockEnd_ = memoryTop_;
    stdout_.clear();
    writes_.clear();
    stderr_.clear();
    runningProgram = std::move(program);
    files_->ProgramStarts();
    try {
        RuntimeMain();
    } catch (const ProgramEnded& ended) {
        files_->ProgramEnds();
        return ended.code;
    }
    throw RigError("the program returned without ending through DOS");
}

// --- Inspecting

bool VirtualPc::RuntimeVectorsInPlace() const {
    for (int i = 0; i < 3; ++i) {
        FarPtr vector = Vector(kRuntimeVectors[i]);
        if (vector.segment == layout::kRuntimeHandlers) return true;
    }
    return false;
}

uint8_t& VirtualPc::Byte(uint16_t segment, uint16_t offset) { return *Resolve(FarPtr{offset, segment}, 1); }

const uint8_t* VirtualPc::Read(FarPtr address, uint32_t count) {
    uint32_t first = Linear(address), tick = Linear(FarPtr{pc::bios::kTimerTicks, pc::bios::kDataSegment});
    if (first <= tick && tick < first + count) WatchClock();
    return Resolve(address, count);
}

uint8_t* VirtualPc::Resolve(FarPtr address, uint32_t count) {
    uint16_t window = uint16_t(address.segment - layout::kHostWindows);
    if (address.segment >= layout::kHostWindows && window < hostWindows_.size())
        return reinterpret_cast<uint8_t*>(hostWindows_[window] + address.offset);
    uint32_t linear = Linear(address);
    if (linear + count > memory_.size()) throw RigError("an access past the machine's memory at " + Address(address));
    return &memory_[linear];
}

// --- The seam

platform::FarPtr VirtualPc::AddressOf(const void* object) {
    auto pointer = reinterpret_cast<uintptr_t>(object);
    auto base = reinterpret_cast<uintptr_t>(memory_.data());
    if (pointer >= base && pointer < base + memory_.size()) {
        uint32_t linear = uint32_t(pointer - base);
        return FarPtr{uint16_t(linear & 15), uint16_t(linear >> 4)};
    }
    // An object in host memory (the tool's data and stack): it gets a
    // segment of its own, so that DOS calls can reach it.
    uintptr_t windowBase = pointer & ~uintptr_t(0x7FFF);
    size_t index = 0;
    while (index < hostWindows_.size() && hostWindows_[index] != windowBase) ++index;
    if (index == hostWindows_.size()) {
        if (index == 256) throw RigError("too many host memory windows");
        hostWindows_.push_back(windowBase);
    }
    return FarPtr{uint16_t(pointer - windowBase), uint16_t(layout::kHostWindows + index)};
}

void* VirtualPc::NearPointer(FarPtr address) { return Resolve(address, 1); }

platform::ProgramLayout VirtualPc::Layout() const {
    return platform::ProgramLayout{layout::kPrefix, layout::kData, layout::kHeapStart, memoryTop_};
}

}  // namespace vpc

// The run time calls the tool's main routine by this name; on the virtual PC
// it is whichever program Run was given.
void ProgramMain() { vpc::runningProgram(); }
