/*
 * Tests ShapeResolver, which maps an application id to a shape id. It uses a built-in table of
 * well-known ids plus Linux ids, matched exactly and case-sensitively, and anything unlisted gets
 * "generic". User overrides are kept in UserDefaults under `userDefaultsKey` and come before the
 * table. The resolver reads them from the shared settings at lookup time, so a second resolver, or
 * a value set directly in the settings, is seen at once. A stored value of the wrong shape reads
 * as no overrides.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/shape/ShapeResolver.hpp"
#include "core/shape/ShapeStore.hpp"
#include "core/util/CapturingLogger.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

// `defaults` must be declared before `resolver`, which is constructed from it.
struct ShapeResolverTest : ::testing::Test {
    test::TempDir dir;
    CapturingLogger logger;
    UserDefaults defaults{dir / "defaults.json", logger};
    ShapeResolver resolver{defaults};
};

// Every listed id must resolve to its shape and also appear with that exact shape in allDefaults
// itself.
TEST_F(ShapeResolverTest, KeepsTheThirtyEightWellKnownApplications) {
    const std::vector<std::pair<std::string, std::string>> table{
        {"com.openai.chat", "prompt"},
        {"com.todesktop.230313mzl4w4u92", "prompt"},
        {"com.anthropic.claudefordesktop", "prompt"},
        {"com.perplexity.mac", "prompt"},
        {"com.warp.dev", "prompt"},
        {"com.microsoft.VSCode", "prompt"},
        {"com.exafunction.windsurf", "prompt"},
        {"com.apple.dt.Xcode", "prompt"},
        {"com.apple.Terminal", "prompt"},
        {"com.googlecode.iterm2", "prompt"},
        {"io.alacritty", "prompt"},
        {"co.zeit.hyper", "prompt"},
        {"com.sublimetext.4", "prompt"},
        {"com.jetbrains.intellij", "prompt"},
        {"com.jetbrains.pycharm", "prompt"},
        {"com.apple.mail", "email"},
        {"com.superhuman.electron", "email"},
        {"com.microsoft.Outlook", "email"},
        {"com.readdle.SparkDesktop", "email"},
        {"it.bloop.airmail2", "email"},
        {"com.tinyspeck.slackmacgap", "message"},
        {"com.microsoft.teams2", "message"},
        {"com.apple.MobileSMS", "message"},
        {"com.hnc.Discord", "message"},
        {"com.whatsapp.WhatsApp", "message"},
        {"ru.keepcoder.Telegram", "message"},
        {"org.whispersystems.signal-desktop", "message"},
        {"com.facebook.Messenger", "message"},
        {"com.zulip.zulip-electron", "message"},
        {"com.apple.Notes", "list"},
        {"notion.id", "list"},
        {"com.culturedcode.ThingsMac", "list"},
        {"net.shinyfrog.bear", "list"},
        {"md.obsidian", "list"},
        {"com.apple.reminders", "list"},
        {"com.todoist.mac.Todoist", "list"},
        {"com.omnigroup.OmniFocus3", "list"},
        {"com.omnigroup.OmniFocus4", "list"},
    };
    // Each one is in the built-in table itself, not merely resolved to the same shape by
    // another rule, and all thirty-eight are distinct entries there.
    const auto& builtIn = ShapeResolver::allDefaults();
    // A set of ids, so a total of 38 proves every entry was found directly in the table and none
    // was counted twice.
    std::set<std::string> kept;
    for (const auto& [bundleID, shapeID] : table) {
        EXPECT_EQ(resolver.shapeForBundleID(bundleID), shapeID) << bundleID;
        const auto entry = builtIn.find(bundleID);
        if (entry != builtIn.end() && entry->second == shapeID) {
            kept.insert(bundleID);
        }
    }
    EXPECT_EQ(kept.size(), 38u);
}

TEST_F(ShapeResolverTest, MapsLinuxApplicationIdsAsTheyAreReported) {
    const std::vector<std::pair<std::string, std::string>> examples{
        {"org.gnome.Terminal", "prompt"},
        {"org.kde.konsole", "prompt"},
        {"kitty", "prompt"},
        {"Alacritty", "prompt"},
        {"Code", "prompt"},
        {"code", "prompt"},
        {"jetbrains-pycharm-ce", "prompt"},
        {"thunderbird", "email"},
        {"org.gnome.Evolution", "email"},
        {"Slack", "message"},
        {"slack", "message"},
        {"org.telegram.desktop", "message"},
        {"discord", "message"},
        {"Signal", "message"},
        {"obsidian", "list"},
        {"org.gnome.Todo", "list"},
    };
    for (const auto& [bundleID, shapeID] : examples) {
        EXPECT_EQ(resolver.shapeForBundleID(bundleID), shapeID) << bundleID;
    }
    const auto& all = ShapeResolver::allDefaults();
    // More than 38, since the Linux ids are added to the same table.
    EXPECT_GT(all.size(), 38u);
    for (const auto& [bundleID, shapeID] : all) {
        // Every built-in target is a built-in shape id and never "generic", which unlisted ids
        // already get.
        EXPECT_TRUE(ShapeStore::builtInIDs().contains(shapeID)) << bundleID;
        EXPECT_NE(shapeID, "generic") << bundleID;  // Generic is what unlisted ones get
    }
}

TEST_F(ShapeResolverTest, UnknownMissingOrDifferentlyCasedIdsGetGeneric) {
    // No id, an unknown id, a case variant of a listed id ("com.apple.notes", "KITTY") and an
    // empty id all get "generic": ids are never case-folded.
    for (const std::optional<std::string>& bundleID :
         {std::optional<std::string>{}, std::optional<std::string>{"org.example.Unknown"},
          std::optional<std::string>{"com.apple.notes"}, std::optional<std::string>{"KITTY"},
          std::optional<std::string>{""}}) {
        EXPECT_EQ(resolver.shapeForBundleID(bundleID), "generic") << bundleID.value_or("(none)");
    }
}

TEST_F(ShapeResolverTest, TheUsersChoiceComesFirstUntilRemoved) {
    // The first override replaces the table's shape for that id. The second names a shape id that
    // does not exist and is still returned as is.
    resolver.setOverride("message", "com.apple.mail");
    resolver.setOverride("custom.GONE", "org.example.Editor");
    EXPECT_EQ(resolver.shapeForBundleID("com.apple.mail"), "message");
    EXPECT_EQ(resolver.shapeForBundleID("org.example.Editor"), "custom.GONE");  // not checked
    // Setting an override again for the same application replaces it. Note the argument order:
    // shape first, then application.
    resolver.setOverride("list", "com.apple.mail");
    EXPECT_EQ(resolver.allOverrides(),
              (std::map<std::string, std::string>{{"com.apple.mail", "list"},
                                                  {"org.example.Editor", "custom.GONE"}}));

    // With the override gone, the table's shape applies again.
    resolver.removeOverride("com.apple.mail");
    EXPECT_EQ(resolver.shapeForBundleID("com.apple.mail"), "email");
    // Removing an id that was never set does nothing.
    resolver.removeOverride("never.set");
    resolver.removeOverride("org.example.Editor");
    // Once the last override is removed, the key itself is deleted rather than left as an empty
    // dictionary.
    EXPECT_EQ(defaults.object(ShapeResolver::userDefaultsKey), std::nullopt);

    // Another reader of the same settings sees the change at once.
    resolver.setOverride("prompt", "kitty");
    EXPECT_EQ(ShapeResolver(defaults).shapeForBundleID("kitty"), "prompt");
}

TEST_F(ShapeResolverTest, OverridesWithANonStringValueReadAsNone) {
    // One non-string value invalidates the whole dictionary: even the valid string entry is
    // ignored and the table applies.
    defaults.set(ShapeResolver::userDefaultsKey,
                 SettingsValue::Dictionary{{"com.apple.mail", "message"}, {"kitty", 3}});
    EXPECT_TRUE(resolver.allOverrides().empty());
    EXPECT_EQ(resolver.shapeForBundleID("com.apple.mail"), "email");
    EXPECT_EQ(resolver.shapeForBundleID("kitty"), "prompt");
    // A value that is not a dictionary at all is also read as no overrides.
    defaults.set(ShapeResolver::userDefaultsKey, "not a dictionary");
    EXPECT_EQ(resolver.shapeForBundleID("com.apple.mail"), "email");
}

}  // namespace
}  // namespace parlo
