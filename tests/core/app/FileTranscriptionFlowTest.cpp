// The Transcribe tab's flow over real media files and a scripted engine.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/AppStateHarness.hpp"
#include "tests/support/Fixtures.hpp"

namespace parlo {
namespace {

using test::AppStateHarness;
using ::testing::ElementsAre;
using ::testing::StartsWith;
using Kind = FileTranscribeStatus::Kind;

// Each test gets a fresh harness; settings and stubs on `h` are set before `h.make()` builds the
// state from them.
class FileTranscriptionFlowTest : public ::testing::Test {
  protected:
    // Transcribes and notes every status the tab would show.
    std::vector<Kind> transcribe(AppState& state, const std::filesystem::path& file, bool polish) {
        std::vector<Kind> kinds;
        // Guards `kinds` against observer calls that may come from a thread other than the test's
        // own.
        std::mutex mutex;
        state.properties().setObserver([&](AppProperty property) {
            if (property == AppProperty::transcribeStatus) {
                const std::lock_guard lock(mutex);
                // Reads the kind from a fresh snapshot at each notification, so each entry is the
                // status shown right after that change.
                kinds.push_back(state.snapshot().transcribeStatus.kind);
            }
        });
        state.transcribeFile(file, polish);
        // Waiting first makes sure every status change has been seen before the observer is
        // removed.
        state.waitForBackgroundWork();
        // The observer captures the locals `kinds` and `mutex` by reference, so it must be removed
        // before they go out of scope.
        state.properties().setObserver(nullptr);
        return kinds;
    }

    AppStateHarness h;
};

TEST_F(FileTranscriptionFlowTest, TheResultIsShownCopiedAndKeptInTheHistory) {
    // Without this flag no history record is kept, as the next test shows.
    h.settings->set("historyEnabled", true);
    // Putting the shape id in the output shows which shape was used to polish the file's text.
    h.editor->onEdit = [](const Transcript& transcript, const OutputShape& shape,
                          const Personalization&) {
        return "Cleaned in " + shape.id + ": " + transcript.text;
    };
    auto state = h.make();
    const auto kinds = transcribe(*state, test::fixture("transcribe", "tone-video.mp4"), true);

    EXPECT_THAT(kinds, ElementsAre(Kind::decoding, Kind::transcribing, Kind::done));
    const AppStateValues v = state->snapshot();
    EXPECT_EQ(v.transcribeFileName, "tone-video.mp4");
    EXPECT_EQ(v.transcribeResult, "Cleaned in generic: hello world");
    EXPECT_EQ(h.pasteboard->text(), "Cleaned in generic: hello world");
    const auto records = state->historyStore()->all();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].appBundleID, std::nullopt);
    // The record names the "file" shape even though the text was polished with "generic".
    EXPECT_EQ(records[0].shapeID, "file");
    EXPECT_EQ(records[0].shapeName, "File import");
    EXPECT_EQ(records[0].raw, "hello world");
    EXPECT_EQ(records[0].polished, "Cleaned in generic: hello world");
    EXPECT_TRUE(v.history.empty());  // the menu's dictations are another list
}

// With no model at launch the editor is never called, and history is off by default, so nothing is
// stored.
TEST_F(FileTranscriptionFlowTest, WithoutAModelAtLaunchOrHistoryTheRawTextIsCopied) {
    h.aiAvailable = false;
    h.editor->onEdit = [](const Transcript&, const OutputShape&, const Personalization&) {
        return std::string("never asked");
    };
    auto state = h.make();
    transcribe(*state, test::fixture("transcribe", "tone-48k-mono.flac"), true);
    EXPECT_EQ(state->snapshot().transcribeResult, "hello world");
    EXPECT_EQ(h.pasteboard->text(), "hello world");
    EXPECT_EQ(h.editor->edits(), 0);
    EXPECT_EQ(state->historyStore()->count(), 0);
}

TEST_F(FileTranscriptionFlowTest, FailuresShowTheirMessageAndNoResult) {
    struct Case {
        std::filesystem::path file;
        std::string message;
    };
    // Prefix match: the unreadable-file message continues past the opening parenthesis with
    // details that are not checked.
    const Case cases[] = {
        {test::fixture("transcribe", "video-only.mp4"), "That file has no audio track."},
        {test::fixture("transcribe", "empty.wav"), "No audio was found in the file."},
        {h.dir / "missing.m4a", "Couldn't read the file ("},
    };
    // One state serves all cases, so each run's failure replaces the status and file name left by
    // the previous one.
    auto state = h.make();
    for (const Case& c : cases) {
        const auto kinds = transcribe(*state, c.file, false);
        const AppStateValues v = state->snapshot();
        EXPECT_EQ(v.transcribeStatus.kind, Kind::failed) << c.file;
        EXPECT_THAT(v.transcribeStatus.message, StartsWith(c.message)) << c.file;
        EXPECT_EQ(v.transcribeResult, "") << c.file;
        EXPECT_EQ(v.transcribeFileName, c.file.filename().string());
        // Even a missing file first shows the decoding status before failing.
        EXPECT_EQ(kinds.front(), Kind::decoding);
    }
    // The clipboard still holds "before", so none of the failed runs copied anything.
    EXPECT_EQ(h.pasteboard->text(), "before");
}

}  // namespace
}  // namespace parlo
