#include "runtime/ProgramArgs.h"

#include "platform/Pc.h"
#include "runtime/Runtime.h"

namespace runtime {
namespace {

constexpr uint8_t kLastSeparator = 32;
constexpr uint8_t kMaxTail = 127;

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

}  // namespace runtime
