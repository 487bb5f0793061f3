/*
 * Turns audio samples into a log-mel spectrogram. The constructor transposes the filter bank to
 * frequency-major and builds a Hann-windowed DFT basis. compute then takes each chunk of up to 512
 * frames through two OpenBLAS products: frames × basis gives real and imaginary parts, and power ×
 * filters gives mel energies. Frames are centred on multiples of kHop over the signal plus
 * trailing padding, reflected at both ends. The log energies are clamped to 8 below their maximum
 * and mapped by (v + 4) / 4, and the output is bin-major, values[bin · frames + frame].
 */
#include "core/whisper/LogMelFrontEnd.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <cblas.h>

namespace parlo {
namespace {

// Bounds the scratch buffers to chunk-sized blocks, whatever the audio's length.
constexpr std::size_t kChunkFrames = 512;  // frames transformed per matrix product

// Index into a signal of `length` samples extended by reflection at both ends (the sample at
// the edge is not repeated).
std::size_t reflect(std::ptrdiff_t index, std::size_t length) {
    // A single sample would give a period of 0 and a modulo by zero. Length 0 never gets here,
    // because compute returns first.
    if (length == 1) {
        return 0;
    }
    // With length 5 the period is 8: index −2 becomes 6, which folds to 8 − 6 = 2. Index 6 also
    // maps to 2, mirroring about the edge sample.
    const auto period = static_cast<std::ptrdiff_t>(2 * (length - 1));
    index %= period;
    if (index < 0) {
        index += period;
    }
    if (index >= static_cast<std::ptrdiff_t>(length)) {
        index = period - index;
    }
    return static_cast<std::size_t>(index);
}

}  // namespace

LogMelFrontEnd::LogMelFrontEnd(std::span<const float> filters, int bins)
    : filters_(static_cast<std::size_t>(kFrequencies) * static_cast<std::size_t>(bins)),
      basis_(static_cast<std::size_t>(kWindow) * 2 * kFrequencies),
      bins_(bins) {
    // The input filters are bins × kFrequencies. The stored copy is kFrequencies × bins so that it
    // serves directly as the second operand of the energy product.
    for (int m = 0; m < bins; ++m) {
        for (int k = 0; k < kFrequencies; ++k) {
            filters_[static_cast<std::size_t>(k) * static_cast<std::size_t>(bins) +
                     static_cast<std::size_t>(m)] =
                filters[static_cast<std::size_t>(m) * kFrequencies + static_cast<std::size_t>(k)];
        }
    }
    for (int n = 0; n < kWindow; ++n) {
        // A periodic Hann window, dividing by kWindow, folded into the basis so that the frames
        // need no separate windowing.
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / kWindow);
        for (int k = 0; k < kFrequencies; ++k) {
            // n·k mod kWindow keeps the angle small, so cos/sin stay exact.
            const double angle = 2.0 * std::numbers::pi * ((n * k) % kWindow) / kWindow;
            // Row n holds kFrequencies cosines, then kFrequencies negated sines, so frames · basis
            // yields the real parts followed by the imaginary parts of each frame's DFT.
            const std::size_t row = static_cast<std::size_t>(n) * 2 * kFrequencies;
            basis_[row + static_cast<std::size_t>(k)] = static_cast<float>(hann * std::cos(angle));
            basis_[row + kFrequencies + static_cast<std::size_t>(k)] =
                static_cast<float>(-hann * std::sin(angle));
        }
    }
}

MelSpectrogram LogMelFrontEnd::compute(std::span<const float> samples,
                                       std::size_t paddingSamples) const {
    // Padding counts toward the length and the reflection but reads as zeros, because sampleAt
    // returns 0 past samples.size(). The frame count is length / kHop, rounded down.
    const std::size_t length = samples.size() + paddingSamples;
    MelSpectrogram mel;
    mel.bins = bins_;
    mel.frames = length / kHop;
    mel.values.assign(static_cast<std::size_t>(bins_) * mel.frames, 0.0f);
    // Returning here also keeps max_element below off an empty range.
    if (mel.frames == 0) {
        return mel;
    }
    const auto sampleAt = [&](std::ptrdiff_t index) {
        const std::size_t i = reflect(index, length);
        // A damaged sample must not poison the whole spectrogram's maximum.
        return i < samples.size() && std::isfinite(samples[i]) ? samples[i] : 0.0f;
    };

    std::vector<float> frames(kChunkFrames * kWindow);
    std::vector<float> spectrum(kChunkFrames * 2 * kFrequencies);
    std::vector<float> power(kChunkFrames * kFrequencies);
    std::vector<float> energies(kChunkFrames * static_cast<std::size_t>(bins_));
    for (std::size_t first = 0; first < mel.frames; first += kChunkFrames) {
        const std::size_t count = std::min(kChunkFrames, mel.frames - first);
        for (std::size_t t = 0; t < count; ++t) {
            // Frame t covers [t·kHop − kWindow/2, t·kHop + kWindow/2), so the first frames reach
            // before sample 0 into the reflection.
            const auto start = static_cast<std::ptrdiff_t>((first + t) * kHop) - kWindow / 2;
            for (int n = 0; n < kWindow; ++n) {
                frames[t * kWindow + static_cast<std::size_t>(n)] = sampleAt(start + n);
            }
        }
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, static_cast<int>(count),
                    2 * kFrequencies, kWindow, 1.0f, frames.data(), kWindow, basis_.data(),
                    2 * kFrequencies, 0.0f, spectrum.data(), 2 * kFrequencies);
        for (std::size_t t = 0; t < count; ++t) {
            const float* row = spectrum.data() + t * 2 * kFrequencies;
            for (int k = 0; k < kFrequencies; ++k) {
                const float re = row[k];
                const float im = row[kFrequencies + k];
                // Squared magnitude per frequency: the power spectrum, count × kFrequencies.
                power[t * kFrequencies + static_cast<std::size_t>(k)] = re * re + im * im;
            }
        }
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, static_cast<int>(count), bins_,
                    kFrequencies, 1.0f, power.data(), kFrequencies, filters_.data(), bins_, 0.0f,
                    energies.data(), bins_);
        for (std::size_t t = 0; t < count; ++t) {
            for (int m = 0; m < bins_; ++m) {
                const float energy =
                    energies[t * static_cast<std::size_t>(bins_) + static_cast<std::size_t>(m)];
                // Written transposed, one bin's frames contiguous, with chunks placed at offset
                // `first`.
                mel.values[static_cast<std::size_t>(m) * mel.frames + first + t] =
                    std::log10(std::max(energy, 1e-10f));
            }
        }
    }
    // The maximum over the whole spectrogram sets the ceiling. A range of 8 in log10 power is 80
    // dB. With a ceiling of 2, values below −6 become −6, which maps to −0.5, and the ceiling
    // itself maps to 1.5.
    const float ceiling = *std::max_element(mel.values.begin(), mel.values.end());
    for (float& v : mel.values) {
        v = (std::max(v, ceiling - 8.0f) + 4.0f) / 4.0f;
    }
    return mel;
}

}  // namespace parlo
