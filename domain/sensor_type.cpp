#include "domain/sensor_type.h"

namespace {

struct TypeName {
    std::string_view name;
    int code;
};

constexpr TypeName kTypeNames[] = {
    {"OptoDyn", kSensorOptoDyn},   {"OptoMIP", kSensorOptoMip},   {"Elchem", kSensorElchem},
    {"ElchLP", kSensorElchem},     {"Oksik", kSensorOksik},       {"SemiCycl", kSensorSemiCycl},
    {"Semi", kSensorSemi},         {"TcatBrdg", kSensorTcatBrdg}, {"TcatPWR", kSensorTcatPwr},
    {"CondTerm", kSensorCondTerm}, {"CondConv", kSensorCondConv}, {"PID", kSensorPid},
    {"MIPEX", kSensorMipex},       {"CUBIC", kSensorCubic},       {"OPTOCUB", kSensorOptoCub},
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

int SensorTypeFromName(std::string_view name) {
    const std::string_view trimmed = Trim(name);
    for (const TypeName& t : kTypeNames) {
        if (EqualNoCase(trimmed, t.name)) {
            return t.code;
        }
    }
    return kSensorOther;
}

bool IsHeatedType(int type) {
    return (type >= kSensorSemiCycl && type <= kSensorCondConv) || type == kSensorOther;
}

bool IsOpticalType(int type) {
    return type == kSensorOptoDyn || type == kSensorOptoMip || type == kSensorMipex ||
           type == kSensorCubic || type == kSensorOptoCub;
}
