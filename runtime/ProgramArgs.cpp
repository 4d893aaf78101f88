#include "runtime/ProgramArgs.h"

#include "platform/Pc.h"
#include "runtime/Runtime.h"

namespace runtime {
namespace {

constexpr uint8_t kLastSeparator = 32;
constexpr uint8_t kMaxTail = pc::psp::kCommandTailMostRead;

// Walks the command tail in the program prefix, word by word.
class TailWords {
public:
    TailWords() : tail_{pc::psp::kCommandTail, PrefixSegment()}, position_(1) {
        length_ = platform::PeekByte(tail_);
        if (length_ > kMaxTail) length_ = kMaxTail;
    }

    bool Next(ShortStr& word) {
        while (position_ <= length_ && At(position_) <= kLastSeparator) ++position_;
        if (position_ > length_) return false;
        word = ShortStr();
        while (position_ <= length_ && At(position_) > kLastSeparator) word.Append(char(At(position_++)));
        return true;
    }

private:
    uint8_t At(uint8_t position) const {
        return platform::PeekByte(platform::FarPtr{uint16_t(tail_.offset + position), tail_.segment});
    }

    platform::FarPtr tail_;
    uint8_t length_;
    uint8_t position_;
};

constexpr uint16_t kEnvironmentSegmentWord = pc::psp::kEnvironment;
constexpr uint16_t kEnvironmentLimit = pc::dos::kEnvironmentMax;

uint8_t EnvironmentByte(uint16_t offset) {
    uint16_t segment = platform::PeekWord(platform::FarPtr{kEnvironmentSegmentWord, PrefixSegment()});
    return platform::PeekByte(platform::FarPtr{offset, segment});
}

// Where the strings end: the offset of the NUL that closes the last one.
uint16_t EnvironmentEnd() {
    uint16_t offset = 0;
    while (offset < kEnvironmentLimit && EnvironmentByte(offset) != 0)
        while (offset < kEnvironmentLimit && EnvironmentByte(offset++) != 0) {
        }
    return offset;
}

ShortStr TextAt(uint16_t offset) {
    ShortStr text;
    while (offset < kEnvironmentLimit && EnvironmentByte(offset) != 0 && text.Length() < ShortStr::kMaxLength)
        text.Append(char(EnvironmentByte(offset++)));
    return text;
}

}  // namespace

uint8_t ParamCount() {
    TailWords words;
    ShortStr word;
    uint8_t count = 0;
    while (words.Next(word)) ++count;
    return count;
}

ShortStr ParamStr(uint8_t n) {
    TailWords words;
    ShortStr word;
    for (uint8_t i = 1; words.Next(word); ++i)
        if (i == n) return word;
    return ShortStr();
}

ShortStr EnvironmentValue(const char* name) {
    uint16_t offset = 0;
    while (offset < kEnvironmentLimit && EnvironmentByte(offset) != 0) {
        uint16_t i = 0;
        while (name[i] != '\0' && EnvironmentByte(uint16_t(offset + i)) == uint8_t(name[i])) ++i;
        if (name[i] == '\0' && EnvironmentByte(uint16_t(offset + i)) == '=') return TextAt(uint16_t(offset + i + 1));
        while (offset < kEnvironmentLimit && EnvironmentByte(offset++) != 0) {
        }
    }
    return ShortStr();
}

ShortStr ProgramNameBehindEnvironment() {
    uint16_t end = EnvironmentEnd();
    const uint16_t countAt = uint16_t(end + pc::environment::kCountAfterEnd);
    uint16_t count = uint16_t(EnvironmentByte(countAt) | EnvironmentByte(uint16_t(countAt + 1)) << 8);
    return count == 0 ? ShortStr() : TextAt(uint16_t(end + pc::environment::kNameAfterEnd));
}

}  // namespace runtime
