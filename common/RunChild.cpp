#include "common/RunChild.h"

#include "platform/Pc.h"
#include "runtime/Heap.h"
#include "runtime/Runtime.h"

uint16_t ChildMemError;
uint16_t ChildStartError;

namespace {

uint16_t lastBlockSize;  // paragraphs, of the last resize that succeeded

void ResizeProgramBlock(uint16_t paragraphs) {
    platform::Registers registers{};
    registers.setAh(pc::dos::kResizeBlock);
    registers.es = runtime::PrefixSegment();
    registers.bx = paragraphs;
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    ChildMemError = registers.carry() ? registers.ax : 0;
    if (ChildMemError == 0) lastBlockSize = paragraphs;
}

// What load-and-execute reads: the environment (0: a copy of ours), the
// command tail and two file control blocks, all as far addresses.
struct ExecParameters {
    uint16_t environment;
    platform::FarPtr tail;
    platform::FarPtr firstFcb;
    platform::FarPtr secondFcb;
} __attribute__((packed));
static_assert(sizeof(ExecParameters) == pc::dos::exec::kBlockBytes, "DOS's layout of the block");

// Blank file control blocks: the suite's children read their command tail.
struct BlankFcb {
    uint8_t drive;
    char name[pc::dos::kFcbNameSize];
    uint8_t rest[pc::dos::kFcbSize - 1 - pc::dos::kFcbNameSize];
};

}  // namespace

void ShrinkProgramBlock() {
    platform::FarPtr top = runtime::HeapTop();
    ResizeProgramBlock(uint16_t(top.segment - runtime::PrefixSegment() + (top.offset != 0 ? 1 : 0)));
}

void RestoreProgramBlock() {
    ResizeProgramBlock(uint16_t(runtime::HeapEnd().segment - runtime::PrefixSegment()));
    // A child that stayed resident above us keeps what it took: the heap
    // must end where our block still does.
    if (ChildMemError != 0) runtime::LimitHeapEnd(uint16_t(runtime::PrefixSegment() + lastBlockSize));
}

void RunChild(const ShortStr& program, const ShortStr& tail) {
    ShrinkProgramBlock();
    if (ChildMemError != 0) return;

    char name[ShortStr::kMaxLength + 1];
    for (uint16_t i = 0; i < program.Length(); ++i) name[i] = program[i + 1];
    name[program.Length()] = '\0';
    // Length, text and CR, as DOS keeps a command tail.
    uint8_t tailText[1 + pc::dos::kExecTailMax + 1];
    uint8_t length = tail.Length() < pc::dos::kExecTailMax ? tail.Length() : pc::dos::kExecTailMax;
    tailText[0] = length;
    for (uint8_t i = 0; i < length; ++i) tailText[1 + i] = uint8_t(tail[i + 1]);
    tailText[1 + length] = '\r';
    BlankFcb fcbs[2];
    for (BlankFcb& fcb : fcbs) {
        fcb = BlankFcb{};
        for (char& c : fcb.name) c = ' ';
    }
    ExecParameters parameters{pc::dos::exec::kParentsEnvironment, platform::AddressOf(tailText), platform::AddressOf(&fcbs[0]),
                              platform::AddressOf(&fcbs[1])};

    runtime::SwapVectors();
    platform::FarPtr nameAddress = platform::AddressOf(name);
    platform::FarPtr parametersAddress = platform::AddressOf(&parameters);
    platform::Registers registers{};
    registers.ax = uint16_t(pc::dos::kExec << 8 | pc::dos::kExecLoadAndRun);
    registers.ds = nameAddress.segment;
    registers.dx = nameAddress.offset;
    registers.es = parametersAddress.segment;
    registers.bx = parametersAddress.offset;
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    runtime::SwapVectors();
    ChildStartError = registers.carry() ? registers.ax : 0;

    RestoreProgramBlock();
}

uint16_t ChildReturnWord() {
    platform::Registers registers{};
    registers.setAh(pc::dos::kGetReturnCode);
    platform::CallInterrupt(pc::interrupt::kDos, registers);
    return registers.ax;
}
