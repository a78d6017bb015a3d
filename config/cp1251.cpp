/*
 * Converts whole texts between Windows-1251 and UTF-8 with iconv, opening a converter for each
 * call. If iconv does not offer the conversion, the text is returned unchanged.
 */
#include "config/cp1251.h"

#include <iconv.h>

#include <cerrno>

namespace {

class Converter {
public:
    Converter(const char* to, const char* from, bool utf8Input)
        : cd_(iconv_open(to, from)), utf8Input_(utf8Input) {}
    ~Converter() {
        // A failed iconv_open gives -1, which must not be passed to iconv_close.
        if (Valid()) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    std::string Convert(std::string_view input) {
        std::string out;
        out.reserve(input.size() * 2);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t rc = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            // E2BIG only means that the buffer is full: its content is already appended, and the
            // next round goes on with the remaining input.
            if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
                // EILSEQ or a truncated sequence at the end: replace one unit and go on.
                out.push_back('?');
                SkipUnit(in, inLeft);
                // Puts the converter back into its initial state before it continues after the
                // skipped unit.
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    // Skips one byte, or one whole UTF-8 sequence when the input is UTF-8.
    void SkipUnit(char*& in, size_t& left) const {
        // Starting at 1 makes every failure consume input, so the loop ends. For the UTF-8 bytes
        // C3 A9 the second is a continuation byte, n becomes 2, and the character yields a single
        // '?'.
        size_t n = 1;
        if (utf8Input_) {
            while (n < left && (static_cast<unsigned char>(in[n]) & 0xC0U) == 0x80U) {
                ++n;
            }
        }
        in += n;
        left -= n;
    }

    iconv_t cd_;
    bool utf8Input_;
};

}  // namespace

std::string Cp1251ToUtf8(std::string_view bytes) {
    Converter converter("UTF-8", "CP1251", false);
    return converter.Valid() ? converter.Convert(bytes) : std::string(bytes);
}

std::string Utf8ToCp1251(std::string_view text) {
    Converter converter("CP1251", "UTF-8", true);
    return converter.Valid() ? converter.Convert(text) : std::string(text);
}
