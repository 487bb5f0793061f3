// The History tab with 10,000 saved dictations: from a keystroke in its search field until the
// list on screen shows the matching records (goal: under 100 ms). Search decrypts every record
// off the GUI thread, the rows are made there too, and the list lays them out a batch at a time;
// this measures all of it up to the list's first paint. Needs the display of
// scripts/test-session, which `make bench` starts for this program; elsewhere it skips.

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QObject>
#include <QThreadPool>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "app/QtMainQueue.hpp"
#include "app/StateSignals.hpp"
#include "app/settings/HistoryTab.hpp"
#include "app/settings/SettingsChanges.hpp"
#include "core/db/DatabaseQueue.hpp"
#include "core/history/HistoryCipher.hpp"
#include "core/history/HistoryKeyStore.hpp"
#include "core/view/HistoryTabModel.hpp"
#include "tests/support/AppStateHarness.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int recordCount = 10'000;

std::string dictation(int i) {
    return "so the plan for sprint " + std::to_string(i) +
           " is to finish the onboarding flow review the pull requests from last week and then "
           "write up the notes for the design meeting on thursday with the whole team";
}

// Notes the first paint of the widgets it watches after it is armed.
class PaintWatch final : public QObject {
  public:
    void arm() {
        painted_.reset();
        armed_ = true;
    }
    std::optional<Clock::time_point> painted() const { return painted_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (armed_ && event->type() == QEvent::Paint) {
            painted_ = Clock::now();
            armed_ = false;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool armed_ = false;
    std::optional<Clock::time_point> painted_;
};

// A History tab on screen over a store of `recordCount` records.
class FilledHistoryTab {
  public:
    FilledHistoryTab() {
        fill();
        tab_.resize(980, 600);
        tab_.show();
        search_ = tab_.findChild<QLineEdit*>(QStringLiteral("search"));
        auto* list = tab_.findChild<QListView*>(QStringLiteral("list"));
        // The list, or the label standing in for it when nothing matches.
        list->viewport()->installEventFilter(&watch_);
        tab_.findChild<QLabel*>(QStringLiteral("emptyTitle"))->installEventFilter(&watch_);
        QObject::connect(&tab_, &parlo::HistoryTab::listShown, [this] {
            ++shown_;
            watch_.arm();
        });
        waitUntilShown(0);
    }

    ~FilledHistoryTab() {
        QThreadPool::globalInstance()->waitForDone();  // their work reads the state
    }

    // Puts `text` in the field and waits for its list; not measured.
    void search(const QString& text) {
        const int before = shown_;
        search_->setText(text);
        waitUntilShown(before);
    }

    // Presses `key` in the field; returns when the list has painted the result.
    Clock::duration keystroke(Qt::Key key, const QString& text) {
        const int before = shown_;
        const auto began = Clock::now();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(search_, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(search_, &release);
        return waitUntilShown(before) - began;
    }

    int rows() { return tab_.findChild<QListView*>(QStringLiteral("list"))->model()->rowCount(); }

  private:
    // Waits for a list newer than the `before`th and its first paint; returns when it was painted.
    Clock::time_point waitUntilShown(int before) {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (shown_ <= before || !watch_.painted()) {
            if (Clock::now() > deadline) {
                throw std::runtime_error("the History tab never showed the search's result");
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return *watch_.painted();
    }

    // The records are written in one transaction: adding them one by one would spend minutes on
    // disk flushes that are not measured here.
    void fill() {
        const auto store = state_->historyStore();  // creates the key and the migrated file
        const parlo::HistoryCipher cipher(
            parlo::HistoryKeyStore(*harness_.secrets).loadOrCreateKey());
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             harness_.clock->now().time_since_epoch())
                             .count();
        parlo::DatabaseQueue(harness_.dir / "history.sqlite3").write([&](parlo::Database& db) {
            for (int i = 0; i < recordCount; ++i) {
                const std::string raw = dictation(i);
                db.execute(
                    "INSERT INTO history (id, createdAt, appBundleID, shapeID, shapeName, "
                    "rawSealed, polishedSealed) VALUES (?, ?, ?, ?, ?, ?, ?);",
                    {"id-" + std::to_string(i), now - 60 * i, "org.gnome.TextEditor", "email",
                     "Email", cipher.seal(raw), cipher.seal("So, the plan: " + raw + ".")});
            }
        });
    }

    static std::unique_ptr<parlo::AppState> withHistoryOn(parlo::test::AppStateHarness& harness) {
        harness.settings->set(parlo::HistoryTabModel::enabledKey, true);
        return harness.make();
    }

    parlo::test::AppStateHarness harness_;
    std::unique_ptr<parlo::AppState> state_ = withHistoryOn(harness_);
    parlo::QtMainQueue queue_;
    parlo::StateSignals stateSignals_{state_->properties(), queue_};
    parlo::SettingsChanges settingsChanges_{*harness_.settings};
    parlo::ApplicationNames names_{{}};
    parlo::HistoryTab tab_{
        *state_, *harness_.settings, settingsChanges_, *harness_.pasteboard, stateSignals_, names_};
    QLineEdit* search_ = nullptr;
    PaintWatch watch_;
    int shown_ = 0;
};

bool haveDisplay(benchmark::State& state) {
    if (QApplication::instance() == nullptr) {
        state.SkipWithError("needs the display of scripts/test-session (make bench runs it there)");
        return false;
    }
    return true;
}

// Each iteration puts `start` in the search field (not measured), then presses `key`.
void measure(benchmark::State& state, const QString& start, Qt::Key key, const QString& text) {
    try {
        FilledHistoryTab tab;
        for (auto _ : state) {
            tab.search(start);
            state.SetIterationTime(std::chrono::duration<double>(tab.keystroke(key, text)).count());
        }
        state.counters["records"] = recordCount;
        state.counters["shown"] = tab.rows();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// The last digit of "sprint 9999": the list goes from 11 records to 1.
void historyTabNarrowingKeystroke10k(benchmark::State& state) {
    if (!haveDisplay(state)) {
        return;
    }
    measure(state, QStringLiteral("sprint 999"), Qt::Key_9, QStringLiteral("9"));
}
BENCHMARK(historyTabNarrowingKeystroke10k)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// Backspace on a search that matched nothing: all 10,000 records come back into the list.
void historyTabKeystrokeShowingAll10k(benchmark::State& state) {
    if (!haveDisplay(state)) {
        return;
    }
    measure(state, QStringLiteral("x"), Qt::Key_Backspace, {});
}
BENCHMARK(historyTabKeystrokeShowingAll10k)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
