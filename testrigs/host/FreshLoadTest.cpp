// Every tool's run on the virtual PC starts as DOS loads a program: a run
// gives the same after another run as alone, whatever options the one
// before it set.
#include <functional>
#include <string>

#include "Machine.h"

void Main_HIDE();
void Main_MIRRIX();
void Main_PAGPROBE();
void Main_SHREDIX();
void Main_VOLSCAN();
void Main_WEEKPICK();

namespace {

struct Case {
    const char* tool;
    void (*main)();
    const char* before;
    const char* run;
};

void Prepare(vpc::VirtualPc& machine) {
    machine.SetStdOut(vpc::StdOut::File);
    machine.InstallEms(64, 128);
    vpc::FileSystem& files = machine.Files();
    files.AddDirectory("C:\\WORK");
    files.AddFile("C:\\WORK\\A.BAK", "a");
    files.AddFile("C:\\WORK\\B.BAK", "b", vpc::attr::kArchive | vpc::attr::kHidden);
    files.AddDirectory("C:\\WORK\\SUB");
    files.AddDirectory("C:\\DST");
    files.SetCurrentDirectory('C', "\\WORK");
}

TEST(FreshLoadTest, ARunGivesAfterAnotherRunWhatItGivesAlone) {
    const Case cases[] = {
        {"HIDE", Main_HIDE, " *.* /S /L", " *.* /L"},
        {"HIDE", Main_HIDE, " *.BAK /U /L", " *.BAK /L"},
        {"WEEKPICK", Main_WEEKPICK, " /V MON", " TUE"},
        {"PAGPROBE", Main_PAGPROBE, " 5000", " 16"},
        {"VOLSCAN", Main_VOLSCAN, " Q:", ""},
        {"MIRRIX", Main_MIRRIX, " *.BAK C:\\DST /TEST /F /SORT:NAME", " *.BAK C:\\DST /TEST"},
        {"SHREDIX", Main_SHREDIX, " A.BAK /NC /ND /DOD", " NONE.TXT"},
    };
    for (const Case& c : cases) {
        vpc::VirtualPc alone;
        Prepare(alone);
        int aloneCode = alone.Run(c.main, c.run);
        std::string aloneOutput = alone.StdOutBytes();

        vpc::VirtualPc second;
        Prepare(second);
        int beforeCode = second.Run(c.main, c.before);
        std::string beforeOutput = second.StdOutBytes();
        EXPECT_EQ(second.Run(c.main, c.run), aloneCode) << c.tool << c.before << ", then" << c.run;
        EXPECT_EQ(second.StdOutBytes(), aloneOutput) << c.tool << c.before << ", then" << c.run;
        EXPECT_TRUE(beforeCode != aloneCode || beforeOutput != aloneOutput) << c.tool << c.before << " is a run of its own";
    }
}

}  // namespace
