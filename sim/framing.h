#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace sim {

// One Modbus request as it came off the link.
struct Request {
    uint16_t transaction = 0;  // TCP only
    uint8_t unit = 0;
    std::vector<uint8_t> pdu;  // function code first
};

// What the front of a link's input holds.
struct Parsed {
    enum class Kind {
        NeedMore,  // nothing complete yet; nothing taken
        Frame,     // a Modbus request, taken
        TextLine,  // a text line, taken
        Dropped,   // bytes that make no request, taken and thrown away
        Broken,    // the stream cannot be followed any more; the link should close
    };
    Kind kind = Kind::NeedMore;
    Request request;
    std::string line;  // without CR LF

    static Parsed Of(Kind kind) {
        Parsed parsed;
        parsed.kind = kind;
        return parsed;
    }
    static Parsed OfFrame(Request request) {
        Parsed parsed = Of(Kind::Frame);
        parsed.request = std::move(request);
        return parsed;
    }
    static Parsed OfLine(std::string line) {
        Parsed parsed = Of(Kind::TextLine);
        parsed.line = std::move(line);
        return parsed;
    }
};

// How a link type cuts its byte stream into requests and text lines and wraps answers: the
// one place where RTU and TCP differ.
class Framing {
public:
    virtual ~Framing() = default;

    // Takes the next item off the front of input. quiet: the line has gone silent, so an
    // unfinished item will not be completed and counts as garbage.
    virtual Parsed Next(std::vector<uint8_t>& input, bool quiet) const = 0;
    virtual std::vector<uint8_t> Wrap(uint16_t transaction, uint8_t unit,
                                      std::span<const uint8_t> pdu) const = 0;
    virtual size_t ChecksumLength() const = 0;
    // Whether a silent line ends what came before it (serial lines).
    virtual bool EndsAtQuiet() const = 0;
};

// The text line at the front of input (which starts with "@"): Frame-less results only.
// An unfinished line is NeedMore until it outgrows the longest line, then Broken.
Parsed TakeTextLine(std::vector<uint8_t>& input);

// Removes count bytes from the front of input.
void Consume(std::vector<uint8_t>& input, size_t count);

}  // namespace sim
