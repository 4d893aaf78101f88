#include "Json.h"

#include <cstdio>

namespace {

class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

    Json Document() {
        Json value = Value();
        Blanks();
        if (at_ != text_.size()) Fail("text after the value");
        return value;
    }

private:
    [[noreturn]] void Fail(const std::string& what) {
        throw JsonError{"JSON: " + what + " at byte " + std::to_string(at_)};
    }

    void Blanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }

    bool Take(char c) {
        Blanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    bool Word(const char* word) {
        std::string w(word);
        if (text_.compare(at_, w.size(), w) != 0) return false;
        at_ += w.size();
        return true;
    }

    Json Value() {
        Json value;
        Blanks();
        if (at_ >= text_.size()) Fail("missing value");
        char c = text_[at_];
        if (c == '{') {
            ++at_;
            value.kind = Json::Kind::Object;
            if (Take('}')) return value;
            do {
                Blanks();
                std::string key = String();
                if (!Take(':')) Fail("missing ':'");
                value.members[key] = Value();
            } while (Take(','));
            if (!Take('}')) Fail("missing '}'");
        } else if (c == '[') {
            ++at_;
            value.kind = Json::Kind::Array;
            if (Take(']')) return value;
            do value.items.push_back(Value());
            while (Take(','));
            if (!Take(']')) Fail("missing ']'");
        } else if (c == '"') {
            value.kind = Json::Kind::String;
            value.text = String();
        } else if (Word("true")) {
            value.kind = Json::Kind::Bool;
            value.boolean = true;
        } else if (Word("false")) {
            value.kind = Json::Kind::Bool;
        } else if (Word("null")) {
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            value.kind = Json::Kind::Number;
            size_t used = 0;
            value.number = std::stoll(text_.substr(at_), &used);
            at_ += used;
        } else {
            Fail("unexpected character");
        }
        return value;
    }

    std::string String() {
        if (at_ >= text_.size() || text_[at_] != '"') Fail("missing string");
        ++at_;
        std::string out;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) break;
            char e = text_[at_++];
            if (e == 'u') {
                if (at_ + 4 > text_.size()) Fail("short \\u");
                unsigned code = unsigned(std::stoul(text_.substr(at_, 4), nullptr, 16));
                if (code > 0xFF) Fail("a character past 00FF");
                out += char(code);
                at_ += 4;
            } else if (e == 'n') {
                out += '\n';
            } else if (e == 'r') {
                out += '\r';
            } else if (e == 't') {
                out += '\t';
            } else {
                out += e;  // \" \\ \/
            }
        }
        if (at_ >= text_.size()) Fail("unterminated string");
        ++at_;
        return out;
    }

    const std::string& text_;
    size_t at_ = 0;
};

}  // namespace

const Json& Json::operator[](const std::string& key) const {
    static const Json none;
    auto member = members.find(key);
    return member == members.end() ? none : member->second;
}

int64_t Json::Number(const char* what) const {
    if (kind != Kind::Number) throw JsonError{std::string(what) + " must be a number"};
    return number;
}

const std::string& Json::Text(const char* what) const {
    if (kind != Kind::String) throw JsonError{std::string(what) + " must be a string"};
    return text;
}

bool Json::Bool(const char* what) const {
    if (kind != Kind::Bool) throw JsonError{std::string(what) + " must be true or false"};
    return boolean;
}

const std::vector<Json>& Json::Items(const char* what) const {
    if (kind != Kind::Array) throw JsonError{std::string(what) + " must be a list"};
    return items;
}

Json ParseJson(const std::string& text) { return Reader(text).Document(); }

std::string JsonString(const std::string& bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte > 0x7E) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string HexBytes(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

std::string BytesFromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) throw JsonError{"hex bytes of odd length"};
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        size_t used = 0;
        unsigned value = unsigned(std::stoul(hex.substr(i, 2), &used, 16));
        if (used != 2) throw JsonError{"not hex: " + hex.substr(i, 2)};
        out += char(value);
    }
    return out;
}
