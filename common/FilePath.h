// File names the way a DOS program handles them: finding a companion file
// (as given, then along DPATH, in the program's own directory, then along
// PATH), splitting and joining paths, the questions "is it a directory" and
// "does it exist", delete, rename, a short form of a long path for messages,
// and the copy engine that replaces a file only once its new copy is whole.
// Full names come from ExpandPath: drive and current directory put in front,
// "." and ".." resolved, upper case. Nothing here writes a message or ends
// the program.
#pragma once

#include "base/ShortStr.h"

extern ShortStr ProgramPath;  // the program's own full name; empty on DOS 2
extern ShortStr SplitDir;     // the parts the last SplitPath found
extern ShortStr SplitName;
extern ShortStr SplitExt;
extern uint16_t FileIoResult;  // DOS result of the last delete, rename or copy's final steps

void InitProgramPath();

ShortStr ExpandPath(const ShortStr& name);
ShortStr LocateFile(const ShortStr& name);

// What the caller already knows of a path it splits: Unknown makes the split
// ask DOS whether it names a directory (then it splits as one with an empty
// name); NotDirectory, for a name a search has just found as a file or not
// found at all, splits the text as it stands.
enum class PathKind : uint8_t { Unknown, NotDirectory };
void SplitPath(const ShortStr& path, PathKind kind = PathKind::Unknown);
// expanded, with its final backslash; or empty
ShortStr PathDir(const ShortStr& path, PathKind kind = PathKind::Unknown);
ShortStr PathName(const ShortStr& path, PathKind kind = PathKind::Unknown);
ShortStr PathExt(const ShortStr& path, PathKind kind = PathKind::Unknown);  // with its dot; or empty
bool IsDirectory(const ShortStr& path);
bool FileExists(const ShortStr& name);  // ordinary and read-only files only
extern uint8_t FileFoundAttributes;     // what the last FileExists found
bool FileExistsOnPath(const ShortStr& name);
// Whether DOS knows `name` as a file, hidden and system files included: what
// LocateFile counts as found.
bool IsFileEntry(const ShortStr& name);
ShortStr JoinPath(const ShortStr& directory, const ShortStr& name);
void DeleteFile(const ShortStr& name);
void RenameFile(const ShortStr& oldName, const ShortStr& newName);
ShortStr ShortenPath(const ShortStr& path, uint8_t width);
// The name as DOS really uses it, for telling whether two names are one file:
// DOS's own full form where it has one (DOS 3 and later), else the expansion
// with each part cut to 8.3 as DOS cuts it.
ShortStr TrueName(const ShortStr& name);
// Whether the name opens a character device (CON, NUL, PRN, COM1...), which
// DOS finds under its name in any directory and with any extension.
bool IsCharacterDevice(const ShortStr& name);
// The same for a name that a directory search found with `attributes`: DOS 3
// and later mark a device 40h there; DOS 2 gives it none, so only then is
// the name opened to ask.
bool IsFoundDevice(const ShortStr& name, uint8_t attributes);

// The copy engine's results, and the text each one is reported with.
namespace copy_result {
constexpr uint16_t kDone = 0;
constexpr uint16_t kInputOpen = 1;
constexpr uint16_t kOutputOpen = 2;
constexpr uint16_t kInputRead = 3;
constexpr uint16_t kOutputWrite = 4;
constexpr uint16_t kOutputTime = 5;
constexpr uint16_t kRename = 6;
constexpr uint16_t kBufferMemory = 7;
constexpr uint16_t kTemporaryExists = 8;  // a file of the temporary file's name is there
constexpr uint16_t kTemporaryName = 9;    // the source or the destination is that file
constexpr uint16_t kOutputAttributes = 10;
}  // namespace copy_result
extern uint16_t CopyResult;
// The temporary file's full name when a failed rename left the new copy
// there because the old output was already gone; empty otherwise.
extern ShortStr CopyKeptName;
constexpr char kCopyTemporaryName[] = "FILESPEC.$$$";
// The heap block a copy takes for its data, and gives back before it ends.
constexpr uint16_t kCopyBufferSize = 65520;

// What the caller's own search found under the destination's name, so that
// the copy need not ask DOS again: Unknown (no search), Nothing (no entry of
// any kind: nothing to delete before the rename) or AFile (a file, of any
// attributes, not a directory).
enum class DestinationFound : uint8_t { Unknown, Nothing, AFile };

// Copies through FILESPEC.$$$ in the destination's directory, gives the copy
// the source's time stamp, then puts it in the destination's place. The
// temporary file is never made over a file that is there already, and a run
// that ends before the rename (a break, a run-time error) deletes the one it
// made; a copy kept under that name after a failed rename stays. The hidden
// and system bits of `outputAttributes` (the old output's, as the caller
// found them) go on to the new copy.
void CopyFile(const ShortStr& source, const ShortStr& destination,
              DestinationFound found = DestinationFound::Unknown, uint8_t outputAttributes = 0);
const char* CopyResultText(uint16_t result);
