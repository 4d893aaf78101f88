// VQGUIDE on a virtual PC made from the input: its command tail, the help
// file's bytes and where it lies (current directory, PATH, DPATH, its own
// directory; hidden or not), a mouse driver or none, and a user who types,
// moves and clicks. Afterwards the screen's first 25 rows, the cursor's
// place and shape, the vectors, the mouse driver and the keyboard queue are
// as the viewer found them.
#include <string>
#include <vector>

#include "FuzzMachine.h"

void Main_VQGUIDE();

namespace {

constexpr uint16_t kEscKey = 0x011B;
const std::vector<int> kCodes{0};
constexpr uint8_t kSavedRows = 25;  // the viewer puts back these, however many the screen has
const char kSignatureLine[] = "\\\\HELPFILE//\r\n";

// Raw bytes, or behind the signature so that most inputs reach the topics.
std::string HelpBytes(fuzz::Input& in, uint8_t shape) {
    std::string bytes = shape & 1 ? kSignatureLine : "";
    uint16_t length = in.Word() % 3072;
    bytes += in.Bytes(length);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    fuzz::Tail tail = fuzz::ReadTail(in);
    vpc::VirtualPc machine;
    fuzz::Setup setup = fuzz::SetUpMachine(machine, in);
    fuzz::EightyColumns(machine);
    std::vector<std::string> directories = fuzz::SetUpFiles(machine, in);
    uint8_t shape = in.Byte();
    const std::string& where = directories[in.Byte() % directories.size()];
    std::string name = where + "VQGUIDE.HLP";
    if (!machine.Files().Exists(name))
        machine.Files().AddFile(name, HelpBytes(in, shape), uint8_t(shape >> 1 & 0x27));
    // Now and then a second copy elsewhere, the first one perhaps hidden.
    const std::string& second = directories[in.Byte() % directories.size()];
    if ((shape & 0x80) && !machine.Files().Exists(second + "VQGUIDE.HLP"))
        machine.Files().AddFile(second + "VQGUIDE.HLP", HelpBytes(in, 1));
    uint8_t mouse = in.Byte();
    bool driver = (mouse & 1) != 0;
    if (driver) {
        vpc::MouseSetup setup;
        setup.answersReset = (mouse & 2) == 0;
        setup.buttons = uint16_t(mouse >> 2 & 3);
        machine.InstallMouse(setup);
    }
    fuzz::SetUpScreen(machine, in);
    fuzz::SetUpFaults(machine, in, setup);
    fuzz::User user(machine, in, kEscKey);
    user.Attach();
    fuzz::Context = "tail \"" + tail.text + "\", memory top " + std::to_string(setup.memoryTop);

    fuzz::Surface before = fuzz::Look(machine);
    int code = fuzz::Run(machine, tail, Main_VQGUIDE);
    if (fuzz::Showing()) fuzz::Show("ERRORLEVEL " + std::to_string(code) + ", output:\n" + machine.StdOutBytes());
    fuzz::CheckEnd(machine, setup, code, kCodes);
    fuzz::Surface after = fuzz::Look(machine);
    fuzz::ExpectSameVectors(before, after);
    fuzz::ExpectSameVideo(before, after, setup.stdoutFile);
    if (setup.stdoutFile) fuzz::ExpectSameScreen(before, after, kSavedRows + 1, 255);
    fuzz::ExpectNoStuffedKeys(after);
    if (driver && machine.MouseHandler().segment != 0) fuzz::Fail("the mouse event handler left with the driver");
    if (driver && machine.MousePointerLevel() >= 0)
        fuzz::Fail("the mouse pointer left shown, at level " + std::to_string(machine.MousePointerLevel()));
    return 0;
}
