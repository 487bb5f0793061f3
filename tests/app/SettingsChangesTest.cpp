// Setting changes as a GUI-thread signal: the application's own and another writer's.

#include <QCoreApplication>
#include <QStringList>
#include <thread>

#include <gtest/gtest.h>

#include "app/settings/SettingsChanges.hpp"
#include "core/util/CapturingLogger.hpp"
#include "tests/app/QtApplicationEnvironment.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

TEST(SettingsChanges, ChangesFromAnyThreadAndFromAnotherWriterArriveAsSignals) {
    if (QCoreApplication::instance() == nullptr) {
        GTEST_SKIP() << "needs a display for the Qt application";
    }
    test::TempDir dir;
    CapturingLogger logger;
    UserDefaults settings(dir / "Parlo/defaults.json", logger);
    SettingsChanges changes(settings);
    QStringList keys;
    QObject::connect(&changes, &SettingsChanges::changed,
                     [&](const QString& key) { keys.append(key); });

    std::thread([&] { settings.set("hudOpacity", 0.5); }).join();
    ASSERT_TRUE(test::processEventsUntil([&] { return keys.contains("hudOpacity"); }));

    // Another process writes the same file; nothing here reads it, the watcher notices.
    UserDefaults other(dir / "Parlo/defaults.json", logger);
    other.set("sttEngine", "whisper");
    EXPECT_TRUE(test::processEventsUntil([&] { return keys.contains("sttEngine"); }));
}

}  // namespace
}  // namespace parlo
