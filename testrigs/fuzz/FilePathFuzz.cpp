// The path helpers on names of any bytes, over a directory tree, drives,
// PATH, DPATH and a program name made from the input, with what each result
// must look like whatever the name was.
#include <cstdint>
#include <string>

#include "FuzzMachine.h"
#include "common/FilePath.h"

namespace {

constexpr uint8_t kMaxNames = 6;
constexpr uint8_t kSplitDirMax = 67;

bool HasLowerCase(const ShortStr& s) {
    for (uint16_t i = 1; i <= s.Length(); ++i)
        if (s[i] >= 'a' && s[i] <= 'z') return true;
    return false;
}

bool StartsWith(const ShortStr& s, const ShortStr& head) {
    return s.Length() >= head.Length() && s.Sub(1, head.Length()) == head;
}

// A full name: drive, colon, backslash, and no empty, "." or ".." part.
void CheckFullName(const ShortStr& full, const char* what) {
    std::string text = fuzz::Text(full);
    if (text.size() < 3 || text[1] != ':' || text[2] != '\\') fuzz::Fail(std::string(what) + " not full: " + text);
    if (text.size() == 255) return;  // cut short: its last part may be anything
    if (text.find("\\\\") != std::string::npos || text.find('/', 1) != std::string::npos)
        fuzz::Fail(std::string(what) + " with an empty part: " + text);
    for (size_t at = 2; (at = text.find("\\.", at)) != std::string::npos; ++at) {
        size_t end = text.find('\\', at + 1);
        std::string part = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        if (part == "." || part == "..") fuzz::Fail(std::string(what) + " with a dot part: " + text);
    }
    if (HasLowerCase(full)) fuzz::Fail(std::string(what) + " in lower case: " + text);
}

void CheckName(const ShortStr& name, const ShortStr& previous, uint8_t width, uint8_t actions, bool stable) {
    ShortStr expanded = ExpandPath(name);
    CheckFullName(expanded, "ExpandPath");
    if (expanded.Length() < 255 && ExpandPath(expanded) != expanded)
        fuzz::Fail("ExpandPath twice: " + fuzz::Text(ExpandPath(expanded)));

    SplitPath(name);
    if (SplitDir.Length() > kSplitDirMax || SplitName.Length() > 8 || SplitExt.Length() > 4)
        fuzz::Fail("SplitPath parts too long");
    if (!SplitExt.Empty() && SplitExt.First() != '.') fuzz::Fail("SplitExt without its dot");
    if (SplitName.Find('\\') != 0 || SplitName.Find(':') != 0 || SplitExt.Find('\\') != 0)
        fuzz::Fail("SplitName or SplitExt with a separator");
    if (HasLowerCase(SplitName) || HasLowerCase(SplitExt)) fuzz::Fail("SplitName or SplitExt in lower case");
    ShortStr splitName = SplitName, splitExt = SplitExt;

    ShortStr directory = PathDir(name);
    ShortStr splitDir = SplitDir;  // PathDir's own: a failing call may have changed it
    bool dirCut = splitDir.Length() == kSplitDirMax;
    if (!directory.Empty()) {
        CheckFullName(directory, "PathDir");
        // A directory part that ends in a backslash or a drive keeps its backslash.
        bool ends = splitDir.Last() == '\\' || (splitDir.Length() == 2 && splitDir[2] == ':');
        if (!dirCut && ends && directory.Length() < 255 && directory.Last() != '\\')
            fuzz::Fail("PathDir without its backslash: " + fuzz::Text(directory));
    }
    // Failing DOS calls may make a directory look like none the next time.
    if (stable && (PathName(name) != splitName || PathExt(name) != splitExt))
        fuzz::Fail("PathName or PathExt differ from SplitPath");

    IsDirectory(name);
    FileExists(name);
    FileExistsOnPath(name);
    CheckFullName(LocateFile(name), "LocateFile");

    ShortStr joined = JoinPath(previous, name);
    if (!StartsWith(joined, previous)) fuzz::Fail("JoinPath lost the directory");
    if (previous.Empty() && joined != name) fuzz::Fail("JoinPath of no directory changed the name");

    ShortStr shortened = ShortenPath(name, width);
    if (width >= 5 && shortened.Length() > width)
        fuzz::Fail("ShortenPath to " + std::to_string(width) + ": " + fuzz::Text(shortened));

    if (actions & 1) DeleteFile(name);
    if (actions & 2) RenameFile(previous, name);
    if (actions & 4) CopyFile(previous, name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    vpc::VirtualPc machine;
    fuzz::SetUpMachine(machine, in);
    fuzz::SetUpFiles(machine, in);
    fuzz::Setup setup;
    fuzz::SetUpFaults(machine, in, setup);
    uint8_t count = in.Byte() % (kMaxNames + 1);
    struct Name {
        std::string text;
        uint8_t width, actions;
    } names[kMaxNames];
    for (uint8_t i = 0; i < count; ++i) {
        std::string text = in.Bytes(in.Byte());
        names[i] = Name{text, in.Byte(), in.Byte()};
    }
    fuzz::Run(machine, fuzz::Tail(), [&] {
        InitProgramPath();
        ShortStr previous;
        for (uint8_t i = 0; i < count; ++i) {
            ShortStr name(names[i].text.data(), uint16_t(names[i].text.size()));
            fuzz::Context = "name \"" + names[i].text + "\", before it \"" + fuzz::Text(previous) + "\"";
            CheckName(name, previous, names[i].width, names[i].actions, !setup.anyFault);
            previous = name;
        }
    });
    return 0;
}
