/*
 * Turns the captured samples of one released hotkey into delivered text. process reads the
 * frontmost application, stops capture and drops recordings that RecordingCheck does not judge as
 * speech. It then resolves the shape and snapshots personalization. Transcription, polish and
 * delivery run inside one try block, so any failure there becomes a logged DictationFailure
 * status. The shape falls back from the resolved one to the stored generic one, and then to a
 * built-in generic.
 */
#include "core/app/DictationRun.hpp"

#include <exception>

#include "core/personalization/PersonalizationSnapshot.hpp"
#include "core/pipeline/DictationFailure.hpp"
#include "core/pipeline/DictationStatus.hpp"
#include "core/pipeline/EditingStep.hpp"
#include "core/pipeline/RecordingCheck.hpp"

namespace parlo {
namespace {

// Generic as built in; the store always has it, this is only a last resort.
OutputShape genericShape() {
    // Searches the built-ins by id; if none matches, a literal Generic shape is built.
    for (const OutputShape& shape : ShapeStore::builtIns()) {
        if (shape.id == "generic") {
            return shape;
        }
    }
    return OutputShape{"generic", "Generic", {}, true};
}

}  // namespace

void DictationRun::process(std::stop_token stop) {
    // Asked first, while the application dictated into is still in front.
    const auto bundleID = frontmostApplication();
    // Stop, then hide, then snapshot: the samples are read only after capture has stopped.
    services_.capture->stop();
    indicator_.hide();
    const std::vector<float> samples = services_.capture->snapshot();
    // Any verdict other than speech ends quietly in idle with the level reset; nothing is
    // transcribed, delivered or recorded.
    if (RecordingCheck::judge(samples) != RecordingCheck::Verdict::speech) {
        properties_.modify([](AppStateEdit& edit) {
            edit.setStatus(DictationStatus::idle);
            edit.setLevel(0.0F);
        });
        return;
    }
    // Taken before the try, so a one-shot shape is used up even if transcription later fails.
    const OutputShape shape = takeShape(bundleID);
    const Personalization personalization = PersonalizationSnapshot::read(
        DictionaryStore(*services_.personalization), SnippetsStore(*services_.personalization));
    try {
        properties_.setStatus(DictationStatus::transcribing);
        Transcript transcript = engines_.current()->transcribe(samples);
        std::string output = polish(transcript, shape, personalization);
        delivery_.deliver(
            Dictation{bundleID, samples.size(), shape, std::move(transcript), std::move(output)},
            stop);
    } catch (...) {
        // Any exception, including the injector's from deliver, becomes one log line and one
        // status.
        const DictationFailure failure = DictationFailure::from(std::current_exception());
        services_.logger->log(failure.logLine);
        properties_.setStatus(failure.status);
    }
}

std::optional<std::string> DictationRun::frontmostApplication() {
    try {
        return services_.appContext->currentBundleID();
    } catch (const std::exception&) {
        return std::nullopt;  // dictation goes on in the Generic shape
    }
}

OutputShape DictationRun::takeShape(const std::optional<std::string>& bundleID) {
    const ShapeStore& store = *services_.shapeStore;
    const std::string resolved = services_.resolver->shapeForBundleID(bundleID);
    std::optional<OutputShape> found = store.shape(resolved);
    if (!found) {
        found = store.shape("generic");  // the application's shape was deleted
    }
    OutputShape applicationShape = found ? std::move(*found) : genericShape();
    return properties_.modify([&](AppStateEdit& edit) {
        // A pending one-shot shape overrides the application's; reading and clearing it in the
        // same modify makes it apply to exactly one dictation.
        OutputShape chosen = edit.values().oneShotShape.value_or(std::move(applicationShape));
        edit.setOneShotShape(std::nullopt);
        edit.setLastShape(chosen);
        return chosen;
    });
}

std::string DictationRun::polish(const Transcript& transcript, const OutputShape& shape,
                                 const Personalization& personalization) {
    // Polish is on unless a stored false turns it off.
    if (!services_.settings->boolean(polishKey, true)) {
        // With polish off, the raw transcript text is delivered unchanged.
        return transcript.text;
    }
    properties_.setStatus(DictationStatus::editing);
    // aiWarmedUp is set only by the callback passed to EditingStep; until then, each polish shows
    // this notice.
    if (!properties_.read([](const AppStateValues& v) { return v.aiWarmedUp; })) {
        indicator_.showNotice("Polishing — warming up the AI…");
    }
    return EditingStep::run(
        *services_.editor, *services_.fallbackEditor, transcript, shape, personalization,
        *services_.logger,
        [this] { properties_.modify([](AppStateEdit& edit) { edit.setAiWarmedUp(true); }); });
}

}  // namespace parlo
