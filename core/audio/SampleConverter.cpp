/*
 * Builds a libswresample context that mixes any channel count down to mono and resamples to the
 * target rate, or builds none when the input already is mono at that rate. Each convert() call
 * pushes one fragment through that same context, sizing the output buffer with outputCapacity and
 * shrinking it to the frames actually produced. A format that cannot be set up throws
 * converterUnavailable from the constructor, so a built converter is always usable.
 */
#include "core/audio/SampleConverter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "core/audio/AudioCaptureError.hpp"

namespace parlo {

namespace {

// The most input channels accepted; more throws converterUnavailable.
constexpr int maxChannels = 64;

// Rates are handed to swresample as int, so they must be finite, at least 1 and within int's
// range.
bool isUsableRate(double rate) {
    return std::isfinite(rate) && rate >= 1.0 && rate <= std::numeric_limits<int>::max();
}

}  // namespace

void SampleConverter::SwrFree::operator()(SwrContext* context) const {
    swr_free(&context);
}

SampleConverter::SampleConverter(AudioFormat input, double targetSampleRate)
    : input_(input), targetSampleRate_(targetSampleRate) {
    if (input.channels < 1 || input.channels > maxChannels || !isUsableRate(input.sampleRate) ||
        !isUsableRate(targetSampleRate)) {
        throw AudioCaptureError::converterUnavailable();
    }
    // Leaves resampler_ null, which is exactly what isPassthrough tests.
    if (input.channels == 1 && input.sampleRate == targetSampleRate) {
        return;
    }
    AVChannelLayout inputLayout{};
    av_channel_layout_default(&inputLayout, input.channels);
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    SwrContext* raw = nullptr;
    const int made = swr_alloc_set_opts2(
        &raw, &mono, AV_SAMPLE_FMT_FLT, static_cast<int>(targetSampleRate), &inputLayout,
        AV_SAMPLE_FMT_FLT, static_cast<int>(input.sampleRate), 0, nullptr);
    // Released right after the call and before its result is checked, so no path keeps the layout.
    av_channel_layout_uninit(&inputLayout);
    // Owned before the check, so a context made despite a failing result is still freed when this
    // throws.
    resampler_.reset(raw);
    if (made < 0 || !resampler_) {
        throw AudioCaptureError::converterUnavailable();
    }
    // Mixing down keeps the level of a signal that is the same on every channel.
    av_opt_set_double(resampler_.get(), "rematrix_maxval", 1.0, 0);
    if (swr_init(resampler_.get()) < 0) {
        throw AudioCaptureError::converterUnavailable();
    }
}

SampleConverter::~SampleConverter() = default;

std::vector<float> SampleConverter::convert(std::span<const float> interleaved) {
    if (isPassthrough()) {
        return {interleaved.begin(), interleaved.end()};
    }
    // A trailing partial frame is dropped: 1025 floats from 2 channels give 512 frames; frame
    // counts past int's range are refused because swr_convert takes an int.
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(input_.channels);
    if (frames == 0 || frames > std::numeric_limits<int>::max()) {
        return {};
    }
    const std::uint32_t capacity =
        outputCapacity(targetSampleRate_, static_cast<std::uint32_t>(frames), input_.sampleRate);
    std::vector<float> output(std::min<std::uint32_t>(
        capacity, static_cast<std::uint32_t>(std::numeric_limits<int>::max())));
    // Packed float samples travel as one plane, so a single pointer on each side suffices.
    auto* out = reinterpret_cast<std::uint8_t*>(output.data());
    const auto* in = reinterpret_cast<const std::uint8_t*>(interleaved.data());
    const int converted = swr_convert(resampler_.get(), &out, static_cast<int>(output.size()), &in,
                                      static_cast<int>(frames));
    if (converted <= 0) {
        return {};
    }
    // The filter may hold samples back, so fewer frames than the buffer's room can come out.
    output.resize(static_cast<std::size_t>(converted));
    return output;
}

std::uint32_t SampleConverter::outputCapacity(double targetSampleRate, std::uint32_t inputFrames,
                                              double inputSampleRate) {
    // Example: 480 frames from 48 kHz to 16 kHz give 160 plus 32, so 192; the max with the 480
    // input frames then returns 480.
    const double frames = targetSampleRate * inputFrames / inputSampleRate + 32.0;
    const double limit = std::numeric_limits<std::uint32_t>::max();
    const auto capacity = std::isfinite(frames)
                              ? static_cast<std::uint32_t>(std::clamp(frames, 0.0, limit))
                              : static_cast<std::uint32_t>(limit);
    return std::max(capacity, inputFrames);
}

}  // namespace parlo
