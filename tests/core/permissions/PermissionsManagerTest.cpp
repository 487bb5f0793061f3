// The permissions manager: statuses read through the checks, written only when they change.

#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/permissions/PermissionsManager.hpp"

namespace parlo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using S = PermissionStatus;

// statusWord gives the user-facing text; notDetermined reads as "Not requested", not as its own
// name.
TEST(PermissionStatus, EachStatusHasTheWordAUserReads) {
    EXPECT_EQ(statusWord(S::notDetermined), "Not requested");
    EXPECT_EQ(statusWord(S::granted), "Granted");
    EXPECT_EQ(statusWord(S::denied), "Denied");
    EXPECT_EQ(statusWord(S::unavailable), "Unavailable");
}

TEST(PermissionsManager, RefreshReadsEachCheckOnceAndAMissingCheckIsUnavailable) {
    // Counts calls across both supplied checks, so 2 after one refresh means each present check
    // ran exactly once.
    int asked = 0;
    PermissionsManager manager({.microphone =
                                    [&] {
                                        ++asked;
                                        return S::granted;
                                    },
                                .speechRecognition = {},
                                .accessibility =
                                    [&] {
                                        ++asked;
                                        return S::denied;
                                    }});
    // hasRead stays false until the first refresh, so callers can tell "never read" from statuses
    // that really are notDetermined.
    EXPECT_FALSE(manager.hasRead());
    manager.refresh();
    EXPECT_TRUE(manager.hasRead());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(manager.microphone(), S::granted);
    // The speech check was left empty, so it is never called and reads as unavailable.
    EXPECT_EQ(manager.speechRecognition(), S::unavailable);
    EXPECT_EQ(manager.accessibility(), S::denied);
}

TEST(PermissionsManager, OnlyChangedStatusesAreWrittenAndAnnounced) {
    // Each read triple is in the order microphone, speechRecognition, accessibility, as the
    // announced lists show.
    struct Case {
        PermissionStatuses read;
        std::vector<Permission> announced;
    };
    // Applied one after another to the same manager, which starts with nothing determined.
    const Case cases[] = {
        {{S::notDetermined, S::notDetermined, S::notDetermined}, {}},
        {{S::granted, S::notDetermined, S::unavailable},
         {Permission::microphone, Permission::accessibility}},
        {{S::granted, S::notDetermined, S::unavailable}, {}},
        {{S::unavailable, S::granted, S::granted},
         {Permission::microphone, Permission::speechRecognition, Permission::accessibility}},
        {{S::unavailable, S::denied, S::granted}, {Permission::speechRecognition}},
    };
    std::vector<Permission> announced;
    // No checks are given because update is fed the statuses directly; the observer records each
    // announced permission in order. In the second case, microphone and accessibility differ from
    // notDetermined while speech does not, so exactly two are announced.
    PermissionsManager manager({}, [&](Permission permission) { announced.push_back(permission); });
    for (const Case& c : cases) {
        announced.clear();
        manager.update(c.read);
        EXPECT_THAT(announced, ElementsAreArray(c.announced));
        // The stored statuses equal the last read even in cases where nothing was announced.
        EXPECT_EQ(manager.statuses(), c.read);
    }
}

TEST(PermissionsManager, TheObserverSeesTheNewValueWhenTold) {
    std::vector<PermissionStatus> seen;
    // The observer can only reach the manager through this pointer, which must be set before
    // refresh or the callback would dereference null.
    PermissionsManager* self = nullptr;
    PermissionsManager manager(
        {.microphone = [] { return S::granted; },
         .speechRecognition = [] { return S::denied; },
         .accessibility = {}},
        [&](Permission permission) { seen.push_back(self->statuses().of(permission)); });
    self = &manager;
    manager.refresh();
    // Each value seen is already the new one, so the status is stored before the observer runs.
    // All three changed from notDetermined, so all three are announced, accessibility as
    // unavailable because its check is missing.
    EXPECT_THAT(seen, ElementsAre(S::granted, S::denied, S::unavailable));
}

}  // namespace
}  // namespace parlo
