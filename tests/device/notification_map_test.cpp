/*
 * Checks how a map from message numbers to window handles passes one post on to the registered
 * windows. Each test registers handles, posts through the map and compares what the recording
 * poster took, including the order of handles. A handle marked closed refuses the post, which then
 * goes unrecorded.
 */
#include "device/notification_map.h"

#include <gtest/gtest.h>

#include "resources/window_messages.h"
#include "tests/device/recording_poster.h"

namespace {

using Posted = RecordingPoster::Posted;

class NotificationMapTest : public ::testing::Test {
protected:
    RecordingPoster poster;
    // The map posts through poster, so poster has to be declared first: members are built in order
    // and destroyed in reverse.
    NotificationMap map{poster};
};

TEST_F(NotificationMapTest, PostsToEveryRegisteredHandleInRegistrationOrder) {
    map.Register(7, MSG_DEVICE_DATA);
    map.Register(3, MSG_DEVICE_DATA);
    map.Register(5, MSG_LINK_STATE);
    map.Post(MSG_DEVICE_DATA, 1, 2);
    // Handle 7 comes before 3, so the order is that of registration, not of handle value.
    EXPECT_EQ(poster.Take(),
              (std::vector<Posted>{{7, MSG_DEVICE_DATA, 1, 2}, {3, MSG_DEVICE_DATA, 1, 2}}));
}

TEST_F(NotificationMapTest, RegisteringTwiceKeepsOneEntry) {
    map.Register(7, MSG_ENGINE_STATE);
    map.Register(7, MSG_ENGINE_STATE);
    map.Post(MSG_ENGINE_STATE, 0, 1);
    EXPECT_EQ(poster.Take().size(), 1u);
}

TEST_F(NotificationMapTest, UnregisterRemovesTheHandleFromEveryNumber) {
    for (uint32_t message : {MSG_ENGINE_STATE, MSG_LINK_STATE, MSG_WRITE_STATUS}) {
        map.Register(7, message);
        map.Register(8, message);
    }
    // Handle 8 shares each number with 7 and must survive the removal.
    map.Unregister(7);
    for (uint32_t message : {MSG_ENGINE_STATE, MSG_LINK_STATE, MSG_WRITE_STATUS}) {
        map.Post(message, 0, 0);
    }
    EXPECT_EQ(poster.Take(), (std::vector<Posted>{{8, MSG_ENGINE_STATE, 0, 0},
                                                  {8, MSG_LINK_STATE, 0, 0},
                                                  {8, MSG_WRITE_STATUS, 0, 0}}));
}

TEST_F(NotificationMapTest, ClosedWindowIsSkippedAndStaysRegistered) {
    map.Register(7, MSG_MEASUREMENTS);
    map.Register(8, MSG_MEASUREMENTS);
    poster.Close(7);
    map.Post(MSG_MEASUREMENTS, 0, 0);
    EXPECT_EQ(poster.Take(), (std::vector<Posted>{{8, MSG_MEASUREMENTS, 0, 0}}));

    // The entry was kept: once the handle names a window again it receives posts.
    poster.Reopen(7);
    map.Post(MSG_MEASUREMENTS, 0, 0);
    // The earlier Take emptied the record, and 7 was registered before 8, so its post is now the
    // first.
    EXPECT_EQ(poster.Take().front().handle, 7u);
}

TEST_F(NotificationMapTest, NumberWithoutRegistrationsPostsNothing) {
    map.Register(7, MSG_LINK_STATE);
    map.Unregister(7);
    map.Post(MSG_LINK_STATE, 0, 0);
    // This number never had a handle, while the one before lost its last.
    map.Post(MSG_TERMINAL, 0, 0);
    EXPECT_TRUE(poster.Take().empty());
}

}  // namespace
