#include "domain/link_type.h"

#include <gtest/gtest.h>

namespace {

// A failed check names the link type, and shows the number of one the settings held that
// names none.
TEST(LinkTypeTest, PrintsItsName) {
    EXPECT_EQ(testing::PrintToString(LinkType::None), "LinkType::None");
    EXPECT_EQ(testing::PrintToString(LinkType::Serial), "LinkType::Serial");
    EXPECT_EQ(testing::PrintToString(LinkType::Network), "LinkType::Network");
    EXPECT_EQ(testing::PrintToString(static_cast<LinkType>(2)), "LinkType(2)");
}

}  // namespace
