// The Transcribe tab as data: the status area and controls for each status, the save name.

#include <gtest/gtest.h>

#include "core/view/TranscribeTabModel.hpp"

namespace parlo {
namespace {

using Area = TranscribeTabModel::Area;

// Each case holds the four state fields written before building, then what the tab should show for
// them.
struct StatusCase {
    const char* name;
    FileTranscribeStatus status;
    std::optional<std::string> fileName;
    std::string result;
    bool aiAvailable;
    Area area;
    std::string text;
    bool takesFiles;
    std::string resultTitle;
    bool offersRewrite;
};

class TranscribeTabModelStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(TranscribeTabModelStatus, ShowsTheStatusAreaAndControlsOfTheStatus) {
    const StatusCase& c = GetParam();
    // Only the transcribe fields and aiAvailable are set. Every other field keeps its default.
    AppStateValues values;
    values.transcribeStatus = c.status;
    values.transcribeFileName = c.fileName;
    values.transcribeResult = c.result;
    values.aiAvailable = c.aiAvailable;

    const auto model = TranscribeTabModel::from(values);
    EXPECT_EQ(model.area, c.area);
    EXPECT_EQ(model.statusText, c.text);
    EXPECT_EQ(model.takesFiles, c.takesFiles);
    EXPECT_EQ(model.resultTitle, c.resultTitle);
    EXPECT_EQ(model.offersRewrite, c.offersRewrite);
}

// The idle hint is shared text.
const std::string hint =
    "Or drop a file here. Supported: common audio (m4a, mp3, wav…) and video (mp4, mov) — the "
    "audio track is used.";

// The case names become test names, so each must be unique and made of letters, digits or
// underscores. The cases show these rules. Files are accepted except while decoding or
// transcribing. The result title is the file name when known, else "Transcript". A rewrite is
// offered only when done, with a language model and a non-empty result.
INSTANTIATE_TEST_SUITE_P(
    Statuses, TranscribeTabModelStatus,
    ::testing::Values(
        StatusCase{"Idle", FileTranscribeStatus::idle(), std::nullopt, "", true, Area::hint, hint,
                   true, "Transcript", false},
        StatusCase{"DecodingNamesTheFile", FileTranscribeStatus::decoding(), "talk.m4a", "", true,
                   Area::progress, "Decoding talk.m4a…", false, "talk.m4a", false},
        StatusCase{"DecodingWithoutAName", FileTranscribeStatus::decoding(), std::nullopt, "", true,
                   Area::progress, "Decoding file…", false, "Transcript", false},
        StatusCase{"Transcribing", FileTranscribeStatus::transcribing(), "talk.m4a", "", true,
                   Area::progress, "Transcribing… longer files take longer.", false, "talk.m4a",
                   false},
        StatusCase{"DoneWithAModel", FileTranscribeStatus::done(), "talk.m4a", "Hello there.", true,
                   Area::result, "", true, "talk.m4a", true},
        StatusCase{"DoneWithoutAModel", FileTranscribeStatus::done(), "talk.m4a", "Hello there.",
                   false, Area::result, "", true, "talk.m4a", false},
        StatusCase{"DoneWithNothingToRewrite", FileTranscribeStatus::done(), "talk.m4a", "", true,
                   Area::result, "", true, "talk.m4a", false},
        StatusCase{"FailedSaysWhy", FileTranscribeStatus::failed("That file has no audio track."),
                   "notes.wav", "", true, Area::failure, "That file has no audio track.", true,
                   "notes.wav", false}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

// Only the last suffix is replaced ("meeting notes.final.mp4" keeps ".final"). A name without a
// suffix gets ".txt" appended. An empty or missing name gives "transcript.txt".
TEST(TranscribeTabModel, ProposesTheFilesNameAsText) {
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {"interview.m4a", "interview.txt"}, {"meeting notes.final.mp4", "meeting notes.final.txt"},
        {"README", "README.txt"},           {"", "transcript.txt"},
        {std::nullopt, "transcript.txt"},
    };
    for (const auto& [fileName, proposed] : cases) {
        EXPECT_EQ(TranscribeTabModel::proposedSaveName(fileName), proposed)
            << fileName.value_or("(none)");
    }
}

}  // namespace
}  // namespace parlo
