// RIGSCAN on a virtual PC made from the input: any machine the rig can set
// up (processor, BIOS answers, ROM, ports and their timing, mouse, XMS,
// QEMM, DESQview, adapter), its command tail, and a user at the pause.
// Besides the checks of every run: the report is whole lines of printable
// text, and with standard output in a file the screen is untouched.
#include <string>
#include <vector>

#include "FuzzMachine.h"

void Main_RIGSCAN();

namespace {

constexpr uint16_t kEnterKey = 0x1C0D;
const std::vector<int> kCodes{0, 1};

const vpc::Adapter kAdapters[] = {vpc::Adapter::Mono, vpc::Adapter::Cga, vpc::Adapter::Ega, vpc::Adapter::Vga};
const uint16_t kPorts[] = {pc::port::kGamePort, pc::port::kCom1Identification, pc::port::kCom2Identification,
                           pc::port::kCom3Identification, pc::port::kCom4Identification};

void SetUpHardware(vpc::VirtualPc& machine, fuzz::Input& in) {
    machine.SetProcessor(uint16_t(in.Word() & 0x017F));
    machine.SetEquipment(in.Word());
    machine.SetConventionalKb(in.Word());
    machine.SetHardDisks(uint8_t(in.Byte() % 5));
    uint16_t extended = in.Word();
    uint8_t facts = in.Byte();
    machine.SetExtendedMemory(extended, (facts & 1) == 0);
    uint8_t model = in.Byte();
    machine.SetRom(model, in.Bytes(8));
    for (uint16_t port : kPorts) {
        uint8_t count = in.Byte() % 8;
        if (count == 0) continue;
        std::vector<uint8_t> values;
        for (uint8_t i = 0; i < count; ++i) values.push_back(in.Byte());
        machine.SetPort(port, values);
    }
    // No access takes no time, and a very fast one makes every delay millions of looks.
    if (facts & 2) machine.SetPortAccessTime(uint32_t(in.Byte() % 16 + 1) * 100);
    machine.SetTimerMode(facts & 4 ? vpc::TimerMode::RateGenerator : vpc::TimerMode::SquareWave);
    if (facts & 8) {
        vpc::MouseSetup mouse;
        uint8_t kind = in.Byte();
        mouse.answersReset = (kind & 1) == 0;
        mouse.buttons = uint16_t(in.Byte() % 4);
        mouse.versionMajor = in.Byte();
        mouse.versionMinor = in.Byte();
        mouse.type = uint8_t(kind >> 1 & 7);
        mouse.irq = uint8_t(in.Byte() % 16);
        mouse.buttonStates.clear();
        for (uint8_t i = 0, states = uint8_t(in.Byte() % 4 + 1); i < states; ++i) mouse.buttonStates.push_back(in.Byte() & 7);
        machine.InstallMouse(mouse);
    }
    uint16_t largest = in.Word(), total = in.Word();
    if (facts & 0x10) machine.InstallXms(largest, total);
    if (facts & 0x20) machine.InstallQemm();
    uint16_t desqView = in.Word();
    if (facts & 0x40) machine.InstallDesqView(desqView);
    uint8_t video = in.Byte();
    if (facts & 0x80) {
        static const uint8_t kModes[] = {pc::video::kColour80, pc::video::kMonochromeMode, pc::video::kGrey80, 0, 1};
        static const uint8_t kRows[] = {25, 43, 50};
        vpc::Adapter adapter = kAdapters[video % 4];
        uint8_t rows = adapter == vpc::Adapter::Ega || adapter == vpc::Adapter::Vga ? kRows[(video >> 2) % 3] : 25;
        machine.SetVideo(adapter, kModes[(video >> 4) % sizeof kModes], rows);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    fuzz::Tail tail = fuzz::ReadTail(in);
    vpc::VirtualPc machine;
    fuzz::Setup setup = fuzz::SetUpMachine(machine, in);
    SetUpHardware(machine, in);
    fuzz::SetUpScreen(machine, in);
    fuzz::User user(machine, in, kEnterKey);
    user.Attach();
    fuzz::Context = "tail \"" + tail.text + "\", memory top " + std::to_string(setup.memoryTop);

    fuzz::Surface before = fuzz::Look(machine);
    int code = fuzz::Run(machine, tail, Main_RIGSCAN);
    const std::string output = machine.StdOutBytes();
    if (fuzz::Showing()) fuzz::Show("ERRORLEVEL " + std::to_string(code) + ", output:\n" + output);
    fuzz::CheckEnd(machine, setup, code, kCodes);
    fuzz::Surface after = fuzz::Look(machine);
    fuzz::ExpectSameVectors(before, after);
    fuzz::ExpectSameVideo(before, after, setup.stdoutFile);
    if (setup.stdoutFile) fuzz::ExpectSameScreen(before, after);
    if (!setup.stdoutFails && !setup.ctrlBreak && !output.empty() && output.compare(output.size() - 2, 2, "\r\n") != 0)
        fuzz::Fail("the report's last line is not ended: " + output);
    // What the machine answered shows as printable text; a refused option
    // comes back as it was typed.
    for (size_t start = 0, end; code == 0 && (end = output.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string line = output.substr(start, end - start);
        for (char c : line)
            if (uint8_t(c) < 0x20 || uint8_t(c) > 0x7F) fuzz::Fail("a report line with an unprintable byte: " + line);
    }
    return 0;
}
