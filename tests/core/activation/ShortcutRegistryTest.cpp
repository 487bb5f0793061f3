/*
 * Checks that ShortcutRegistry stores the dictation shortcut as canonical text under the
 * toggleDictation settings key, and that a second UserDefaults on the same file sees it. It also
 * checks that observers fire only for changes to that key, and only until they are removed.
 */
#include <atomic>
#include <optional>

#include <gtest/gtest.h>

#include "core/activation/DictationShortcut.hpp"
#include "core/activation/ShortcutRegistry.hpp"
#include "core/util/CapturingLogger.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

TEST(ShortcutRegistry, RecordsReadsAndClearsAShortcutKeptAsTextInTheSettings) {
    test::TempDir dir;
    CapturingLogger logger;
    UserDefaults defaults(dir / "defaults.json", logger);
    ShortcutRegistry registry(defaults);
    std::atomic<int> changes{0};
    const auto observer = registry.addObserver(DictationShortcut::name, [&] { ++changes; });

    EXPECT_FALSE(registry.isSet(DictationShortcut::name));
    // Lower-case, reordered input is stored in canonical form.
    registry.record(DictationShortcut::name, *KeyCombination::parse("meta+ctrl+r"));
    EXPECT_EQ(defaults.string("toggleDictation"), "Ctrl+Meta+R");
    EXPECT_EQ(registry.shortcut(DictationShortcut::name), KeyCombination::parse("Ctrl+Meta+R"));

    // Another process, or the settings file, sees the same shortcut.
    UserDefaults reopened(dir / "defaults.json", logger);
    EXPECT_TRUE(ShortcutRegistry(reopened).isSet(DictationShortcut::name));

    // Writing an unrelated key does not notify; only this record and the clear count, giving 2.
    defaults.set("somethingElse", true);
    registry.clear(DictationShortcut::name);
    EXPECT_FALSE(registry.isSet(DictationShortcut::name));
    EXPECT_EQ(changes, 2) << "only changes of the shortcut itself notify";

    registry.removeObserver(observer);
    // Text that does not parse as one combination reads back as no shortcut, and the removed
    // observer is not called.
    defaults.set("toggleDictation", "not a shortcut, Ctrl+K");
    EXPECT_EQ(registry.shortcut(DictationShortcut::name), std::nullopt);
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace parlo
