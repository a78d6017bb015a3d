/*
 * Holds an INI file in memory with SimpleIni and moves it to and from Windows-1251 bytes. Loading
 * converts the whole content to UTF-8 and then parses it; saving goes the other way and tidies the
 * lines before encoding them. Reading and writing keys works on the copy in memory, so changes
 * reach the disk only through Save.
 */
#include "config/ini_file_store.h"

#define SI_CONVERT_ICU
#include <SimpleIni.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "config/cp1251.h"
#include "domain/whole_file.h"
#include "text/number_text.h"

struct IniFileStore::Impl {
    CSimpleIniA ini;

    Impl() {
        ini.SetUnicode(false);  // raw bytes; the text is converted as a whole
        ini.SetSpaces(false);   // "key=value"
        // Duplicated keys stay as loaded; the first one counts, as for Windows INI readers.
        ini.SetMultiKey(true);
    }

    // Returns null for an absent key, which tells it from a key with an empty value. The string
    // copies supply the terminating zero that a string_view may lack.
    const char* Find(std::string_view section, std::string_view key) const {
        return ini.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
    }
};

namespace {

// CR LF line ends, and at most one blank line in a row (the writer separates sections and
// comments with several).
std::string WindowsText(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    int blankRun = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view line(text.data() + start, end - start);
        // "a\n\n\nb" becomes "a\r\n\r\nb\r\n": the second empty line raises the run to 2 and is
        // dropped, and the last line gets a line end too.
        blankRun = line.empty() ? blankRun + 1 : 0;
        if (blankRun <= 1) {
            out.append(line);
            out.append("\r\n");
        }
        start = end + 1;
    }
    return out;
}

// A line break inside a value would start new lines of the file.
std::string OneLine(std::string_view value) {
    std::string out(value);
    for (char& c : out) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return out;
}

}  // namespace

IniFileStore::IniFileStore() : impl_(std::make_unique<Impl>()) {}

IniFileStore::~IniFileStore() = default;

IniFileStore::LoadResult IniFileStore::Load(const std::filesystem::path& path) {
    impl_->ini.Reset();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return LoadResult::kMissing;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    // Opening a directory as a stream can succeed, hence the check for a regular file. An empty
    // file sets the fail state on content, not on file, so it still counts as loaded.
    if (!file || !std::filesystem::is_regular_file(path, ec)) {
        return LoadResult::kUnreadable;
    }
    Parse(content.str());
    return LoadResult::kLoaded;
}

void IniFileStore::Parse(std::string_view cp1251Bytes) {
    impl_->ini.Reset();
    const std::string text = Cp1251ToUtf8(cp1251Bytes);
    // After a parse error nothing half-read stays in the store.
    if (impl_->ini.LoadData(text.data(), text.size()) < 0) {
        impl_->ini.Reset();
    }
}

std::string IniFileStore::Serialize() const {
    std::string text;
    impl_->ini.Save(text);
    return Utf8ToCp1251(WindowsText(text));
}

WholeFileResult IniFileStore::Save(const std::filesystem::path& path,
                                   WholeFileOptions options) const {
    return WriteWholeFile(path, Serialize(), options);
}

int IniFileStore::ReadInt(std::string_view section, std::string_view key, int fallback) const {
    const char* value = impl_->Find(section, key);
    // The fallback is for an absent key only; a key that is present without digits gives 0.
    return value != nullptr ? ParseIntText(value) : fallback;
}

void IniFileStore::WriteInt(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

std::string IniFileStore::ReadString(std::string_view section, std::string_view key,
                                     std::string_view fallback) const {
    const char* value = impl_->Find(section, key);
    return value != nullptr ? std::string(value) : std::string(fallback);
}

void IniFileStore::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
    // The final true replaces all values of a duplicated key. Without it, multi-key mode would add
    // another entry, and reads would still find the first.
    impl_->ini.SetValue(std::string(section).c_str(), std::string(key).c_str(),
                        OneLine(value).c_str(), nullptr, true);
}
