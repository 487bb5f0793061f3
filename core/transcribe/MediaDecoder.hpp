#ifndef PARLO_CORE_TRANSCRIBE_MEDIADECODER_HPP
#define PARLO_CORE_TRANSCRIBE_MEDIADECODER_HPP

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/transcribe/MediaLimits.hpp"
#include "core/transcribe/MediaSource.hpp"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace parlo {

class SampleBlocks;

// Decodes the first audio stream of an audio or video file (the containers of MediaFormats, any
// codec FFmpeg reads) into mono 32-bit floats at a chosen rate. Only the named file is read: no
// protocol, playlist or reference inside it can reach the network, a program or another file.
// The limits bound the decoded duration and the wait for a stalled source.
class MediaDecoder {
  public:
    // Opens `file` and finds its first audio stream. Throws FileTranscribeError: unreadable with
    // FFmpeg's message when the file cannot be opened or its audio cannot be decoded, or with
    // our own when it is of another format or stalls; noAudioTrack when it has no audio stream.
    MediaDecoder(const std::filesystem::path& file, MediaLimits limits);
    ~MediaDecoder();
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;

    // The whole stream, every packet of it, at `sampleRate` (1 Hz … INT_MAX). Packets the codec
    // rejects are skipped, as players do, so a damaged or cut-off file gives what can be decoded;
    // only when nothing at all decodes is that an error. Throws FileTranscribeError::unreadable
    // when reading the file fails or stalls, or as soon as the audio passes the longest duration
    // (memory never holds much more than that duration at `sampleRate`); std::invalid_argument
    // for an unusable rate.
    std::vector<float> decodeAll(double sampleRate);

  private:
    struct FormatClose {
        void operator()(AVFormatContext* context) const;
    };
    struct CodecFree {
        void operator()(AVCodecContext* context) const;
    };
    struct SwrFree {
        void operator()(SwrContext* context) const;
    };

    // Sends one packet (null: the end) and converts every frame it yields.
    void decodePacket(const AVPacket* packet, SampleBlocks& samples);
    void convertFrame(const AVFrame& frame, SampleBlocks& samples);
    // Runs the resampler on `count` samples of `input` (null: its end) until it has nothing more,
    // in bounded steps.
    void resample(const std::uint8_t** input, int count, SampleBlocks& samples);
    void flushResampler(SampleBlocks& samples);
    // Why a read failed: the stall when there was one, else FFmpeg's message.
    [[noreturn]] void failRead(int error) const;

    MediaLimits limits_;
    MediaSource source_;  // outlives format_, which reads through it
    std::unique_ptr<AVFormatContext, FormatClose> format_;
    std::unique_ptr<AVCodecContext, CodecFree> codec_;
    int streamIndex_ = -1;
    int targetRate_ = 0;
    std::size_t mostSamples_ = 0;  // the longest duration at the target rate
    std::unique_ptr<SwrContext, SwrFree> resampler_;
    std::string resamplerInput_;  // the frame layout the resampler was made for
    int lastDecodeError_ = 0;
};

}  // namespace parlo

#endif
