// Just enough JSON for the rig's fixtures and dumps: objects, arrays, strings
// of bytes 0-255 (\u00XX), whole numbers, true, false and null.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    int64_t number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> members;

    const Json& operator[](const std::string& key) const;  // a null when missing
    bool IsNull() const { return kind == Kind::Null; }
    // The value as that kind; JsonError naming `what` when it is another.
    int64_t Number(const char* what) const;
    const std::string& Text(const char* what) const;
    bool Bool(const char* what) const;
    const std::vector<Json>& Items(const char* what) const;
};

struct JsonError {
    std::string message;
};

Json ParseJson(const std::string& text);
std::string JsonString(const std::string& bytes);  // quoted, bytes past 7Eh as \u00XX
std::string HexBytes(const std::string& bytes);
std::string BytesFromHex(const std::string& hex);
