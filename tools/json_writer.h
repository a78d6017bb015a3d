#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Builds one JSON text. Containers are opened and closed in pairs; inside an object every
// value follows its Key. Text of any origin is written as valid JSON: well-formed UTF-8
// passes unchanged, each byte that is not part of it is written as the code point of the
// same number (\u0080..\u00FF), control characters are escaped.
class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view key);

    JsonWriter& String(std::string_view text);
    JsonWriter& Number(int64_t value);
    // Infinite and not-a-number values have no JSON form: they are written as null.
    JsonWriter& Number(double value);
    // The shortest text that reads back as the same float: what a sensor sent as "40.19"
    // stays 40.19.
    JsonWriter& Number(float value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();
    // A value that is already JSON text, as another JsonWriter made it.
    JsonWriter& Raw(std::string_view json);

    // Key and value at once; a missing value is written as null.
    template <typename T>
    JsonWriter& Field(std::string_view key, const T& value) {
        Key(key);
        return Value(value);
    }
    template <typename T>
    JsonWriter& Field(std::string_view key, const std::optional<T>& value) {
        Key(key);
        return value ? Value(*value) : Null();
    }

    const std::string& Text() const { return text_; }

private:
    JsonWriter& Value(std::string_view text) { return String(text); }
    JsonWriter& Value(const std::string& text) { return String(text); }
    JsonWriter& Value(const char* text) { return String(text); }
    JsonWriter& Value(bool value) { return Bool(value); }
    JsonWriter& Value(double value) { return Number(value); }
    JsonWriter& Value(float value) { return Number(value); }
    template <typename T>
    JsonWriter& Value(T value) requires std::is_integral_v<T> {
        return Number(static_cast<int64_t>(value));
    }

    void Separate();
    JsonWriter& Open(char bracket);
    JsonWriter& Close(char bracket);

    std::string text_;
    std::vector<bool> first_;  // per open container: no element written yet
    bool afterKey_ = false;
};

// text as a quoted JSON string.
std::string JsonQuoted(std::string_view text);
