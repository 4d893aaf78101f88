// File names the way a DOS program handles them: finding a companion file
// (as given, then along DPATH, in the program's own directory, then along
// PATH), splitting and joining paths, the questions "is it a directory" and
// "does it exist", delete, rename, a short form of a long path for messages,
// and the copy engine that replaces a file only once its new copy is whole.
// Full names come from ExpandPath: drive and current directory put in front,
// "." and ".." resolved, upper case. Nothing here writes a message or ends
// the program.
#pragma once

#include "common/ShortStr.h"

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
bool FileExistsOnPath(const ShortStr& name);
ShortStr JoinPath(const ShortStr& directory, const ShortStr& name);
void DeleteFile(const ShortStr& name);
void RenameFile(const ShortStr& oldName, const ShortStr& newName);
ShortStr ShortenPath(const ShortStr& path, uint8_t width);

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
}  // namespace copy_result
extern uint16_t CopyResult;
// The temporary file's full name when a failed rename left the new copy
// there because the old output was already gone; empty otherwise.
extern ShortStr CopyKeptName;
constexpr char kCopyTemporaryName[] = "FILESPEC.$$$";

// What the caller's own search found under the destination's name, so that
// the copy need not ask DOS again: Unknown (no search), Nothing (no entry of
// any kind: nothing to delete before the rename) or AFile (a file, of any
// attributes, not a directory).
enum class DestinationFound : uint8_t { Unknown, Nothing, AFile };

// Copies through FILESPEC.$$$ in the destination's directory, gives the copy
// the source's time stamp, then puts it in the destination's place.
void CopyFile(const ShortStr& source, const ShortStr& destination,
              DestinationFound found = DestinationFound::Unknown);
const char* CopyResultText(uint16_t result);
