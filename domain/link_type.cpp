/*
 * Prints a link type as its qualified enumerator name; a number matching no enumerator falls past
 * the switch, so 7 prints "LinkType(7)".
 */
#include "domain/link_type.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, LinkType link) {
    switch (link) {
        case LinkType::None:
            return out << "LinkType::None";
        case LinkType::Serial:
            return out << "LinkType::Serial";
        case LinkType::Network:
            return out << "LinkType::Network";
    }
    return out << "LinkType(" << static_cast<int32_t>(link) << ")";
}
