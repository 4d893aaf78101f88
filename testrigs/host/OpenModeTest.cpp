// The open mode the file layer hands DOS: sharing bits only where DOS knows them.
#include "Machine.h"
#include "common/OpenMode.h"

namespace {

class OpenModeTest : public MachineTest {};

TEST_F(OpenModeTest, EveryRunStartsWithReadWriteInCompatibilityMode) {
    uint8_t first = 0, second = 0;
    RunProgram([&] {
        first = OpenMode;
        SetOpenMode(OpenAccess::kRead, OpenShare::kDenyNone);
    });
    RunProgram([&] { second = OpenMode; });
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 2);
}

TEST_F(OpenModeTest, SharingCodeCountsFromDos3On) {
    const struct {
        uint8_t major, minor, accessCode, shareCode, expected;
    } cases[] = {
        {3, 30, OpenAccess::kReadWrite, OpenShare::kDenyAll, 18},
        {2, 11, OpenAccess::kReadWrite, OpenShare::kDenyAll, 2},
        {5, 0, OpenAccess::kRead, OpenShare::kDenyNone, 64},
        {3, 0, OpenAccess::kRead, OpenShare::kDenyWrite, 32},
        {4, 0, OpenAccess::kReadWrite, OpenShare::kDenyNone, 66},
        {7, 10, OpenAccess::kWrite, OpenShare::kDenyRead, 49},
        {2, 0, OpenAccess::kWrite, OpenShare::kDenyNone, 1},
        {2, 99, OpenAccess::kRead, OpenShare::kDenyRead, 0},
        {6, 22, OpenAccess::kReadWrite, OpenShare::kCompatibility, 2},
    };
    for (const auto& c : cases) {
        uint8_t mode = 0;
        machine.SetDosVersion(c.major, c.minor);
        RunProgram([&] {
            SetOpenMode(c.accessCode, c.shareCode);
            mode = OpenMode;
        });
        EXPECT_EQ(mode, c.expected) << "DOS " << int(c.major) << '.' << int(c.minor) << ", access "
                                    << int(c.accessCode) << ", sharing " << int(c.shareCode);
    }
}

TEST_F(OpenModeTest, TheDosVersionIsAskedAtEachCall) {
    uint8_t onDos3 = 0, onDos2 = 0, onDos3Again = 0;
    machine.SetDosVersion(3, 30);
    RunProgram([&] {
        SetOpenMode(OpenAccess::kReadWrite, OpenShare::kDenyAll);
        onDos3 = OpenMode;
        machine.SetDosVersion(2, 11);
        SetOpenMode(OpenAccess::kReadWrite, OpenShare::kDenyAll);
        onDos2 = OpenMode;
        machine.SetDosVersion(3, 30);
        SetOpenMode(OpenAccess::kReadWrite, OpenShare::kDenyAll);
        onDos3Again = OpenMode;
    });
    EXPECT_EQ(onDos3, 18);
    EXPECT_EQ(onDos2, 2);
    EXPECT_EQ(onDos3Again, 18);
}

TEST_F(OpenModeTest, RestoreBringsBackTheModeSavedAtStartUp) {
    uint8_t afterSet = 0, restored = 0, restoredAgain = 0;
    machine.SetDosVersion(3, 30);
    RunProgram([&] {
        SaveOpenMode();
        SetOpenMode(OpenAccess::kReadWrite, OpenShare::kDenyAll);
        afterSet = OpenMode;
        RestoreOpenMode();
        restored = OpenMode;
        SetOpenMode(OpenAccess::kRead, OpenShare::kDenyNone);
        RestoreOpenMode();
        restoredAgain = OpenMode;
    });
    EXPECT_EQ(afterSet, 18);
    EXPECT_EQ(restored, 2);
    EXPECT_EQ(restoredAgain, 2);
}

TEST_F(OpenModeTest, RestoreBringsBackWhateverWasSavedNotTheStartValue) {
    uint8_t restored = 0;
    RunProgram([&] {
        OpenMode = 0x42;
        SaveOpenMode();
        SetOpenMode(OpenAccess::kRead, OpenShare::kCompatibility);
        RestoreOpenMode();
        restored = OpenMode;
    });
    EXPECT_EQ(restored, 0x42);
}

}  // namespace
