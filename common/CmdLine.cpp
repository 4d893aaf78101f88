#include "common/CmdLine.h"

#include "common/TextHelpers.h"
#include "platform/Pc.h"
#include "runtime/Heap.h"
#include "runtime/Runtime.h"

namespace {

struct ArgNode {
    ShortStr text;
    ArgNode* next;
};

struct ArgList {
    ArgNode* first;
    ArgNode* last;
    int16_t count;
};

ShortStr CmdTail;
ArgList switches;
ArgList params;

constexpr char kBlank = ' ';
constexpr char kTab = '\t';
constexpr char kSlash = '/';

void FreeAll(ArgList& list) {
    while (list.first != nullptr) {
        ArgNode* next = list.first->next;
        runtime::NearFree(list.first, sizeof(ArgNode));
        list.first = next;
        --list.count;
    }
    list.last = nullptr;
}

void AppendNode(ArgList& list, const ShortStr& text) {
    ArgNode* node = static_cast<ArgNode*>(runtime::NearAllocate(sizeof(ArgNode)));
    node->text = text;
    node->next = nullptr;
    if (list.last == nullptr) list.first = node;
    else list.last->next = node;
    list.last = node;
    ++list.count;
}

ShortStr Item(const ArgList& list, int16_t n) {
    if (n < 1 || n > list.count) return ShortStr();
    const ArgNode* node = list.first;
    for (int16_t i = 1; i < n; ++i) node = node->next;
    return node->text;
}

void DeleteLeadingBlanks(ShortStr& text) {
    uint16_t blanks = 0;
    while (blanks < text.Length() && text[blanks + 1] == kBlank) ++blanks;
    text.Delete(1, blanks);
}

void CmdLineParse() {
    FreeAll(switches);
    FreeAll(params);

    for (uint16_t i = 1; i <= CmdTail.Length(); ++i)
        if (CmdTail[i] == kTab) CmdTail[i] = kBlank;
    CmdTail = TrimBlanks(CmdTail);

    ShortStr work = CmdTail;
    for (uint8_t slash; (slash = work.Find(kSlash)) != 0;) {
        uint16_t start = uint16_t(slash + 1);
        uint16_t end = start;
        while (end <= work.Length() && work[end] != kBlank && work[end] != kSlash) ++end;
        AppendNode(switches, UpperStr(work.Sub(start, uint16_t(end - start))));
        work.Delete(slash, uint16_t(end - slash));
        DeleteLeadingBlanks(work);
    }
    while (!work.Empty()) {
        uint16_t first = 1;
        while (work[first] == kBlank) ++first;
        uint16_t end = first;
        while (end <= work.Length() && work[end] != kBlank) ++end;
        AppendNode(params, work.Sub(first, uint16_t(end - first)));
        work.Delete(first, uint16_t(end - first));
        DeleteLeadingBlanks(work);
    }
}

}  // namespace

void CmdLineStart() {
    platform::FarPtr tail{pc::psp::kCommandTail, runtime::PrefixSegment()};
    uint8_t length = platform::PeekByte(tail);
    if (length > pc::psp::kCommandTailMostRead) length = pc::psp::kCommandTailMostRead;
    for (uint8_t i = 1; i <= length; ++i)
        CmdTail.Append(char(platform::PeekByte(platform::FarPtr{uint16_t(tail.offset + i), tail.segment})));
    CmdLineParse();
}

int16_t CmdSwitchCount() { return switches.count; }
int16_t CmdParamCount() { return params.count; }
ShortStr CmdSwitch(int16_t n) { return Item(switches, n); }
ShortStr CmdParam(int16_t n) { return Item(params, n); }
