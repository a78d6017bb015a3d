/*
 * Maps a reported type name to its code by a linear search of a fixed table, and sorts codes into
 * heated and optical groups; some, such as kSensorPid, are in neither.
 */
#include "domain/sensor_type.h"

#include "text/plain_text.h"

namespace {

struct TypeName {
    std::string_view name;
    int code;
};

// Elchem and ElchLP share one code, so a code does not always lead back to a single name.
constexpr TypeName kTypeNames[] = {
    {"OptoDyn", kSensorOptoDyn},   {"OptoMIP", kSensorOptoMip},   {"Elchem", kSensorElchem},
    {"ElchLP", kSensorElchem},     {"Oksik", kSensorOksik},       {"SemiCycl", kSensorSemiCycl},
    {"Semi", kSensorSemi},         {"TcatBrdg", kSensorTcatBrdg}, {"TcatPWR", kSensorTcatPwr},
    {"CondTerm", kSensorCondTerm}, {"CondConv", kSensorCondConv}, {"PID", kSensorPid},
    {"MIPEX", kSensorMipex},       {"CUBIC", kSensorCubic},       {"OPTOCUB", kSensorOptoCub},
};

}  // namespace

int SensorTypeFromName(std::string_view name) {
    const std::string_view trimmed = TrimBlanks(name);
    for (const TypeName& t : kTypeNames) {
        if (EqualIgnoringCase(trimmed, t.name)) {
            return t.code;
        }
    }
    return kSensorOther;
}

// Relies on codes 4 to 9 staying contiguous in the enum; kSensorOther, the result for unknown
// names, counts as heated too.
bool IsHeatedType(int type) {
    return (type >= kSensorSemiCycl && type <= kSensorCondConv) || type == kSensorOther;
}

bool IsOpticalType(int type) {
    return type == kSensorOptoDyn || type == kSensorOptoMip || type == kSensorMipex ||
           type == kSensorCubic || type == kSensorOptoCub;
}
