#ifndef PARLO_CORE_TRANSCRIBE_MEDIADECODER_HPP
#define PARLO_CORE_TRANSCRIBE_MEDIADECODER_HPP

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace parlo {

// Decodes the first audio stream of a media file (any container and codec FFmpeg reads) into mono
// 32-bit floats at a chosen rate. Only the local file is read: no other protocol, so a name can
// never make it reach the network or another program.
class MediaDecoder {
  public:
    // Opens `file` and finds its first audio stream. Throws FileTranscribeError: unreadable with
    // FFmpeg's message when the file cannot be opened or its audio cannot be decoded,
    // noAudioTrack when it has no audio stream.
    explicit MediaDecoder(const std::filesystem::path& file);
    ~MediaDecoder();
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;

    // The whole stream, every packet of it, at `sampleRate` (1 Hz … INT_MAX). Packets the codec
    // rejects are skipped, as players do, so a damaged or cut-off file gives what can be decoded;
    // only when nothing at all decodes is that an error. Throws FileTranscribeError::unreadable
    // when reading the file fails, std::invalid_argument for an unusable rate.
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
    void decodePacket(const AVPacket* packet, std::vector<float>& samples);
    void convertFrame(const AVFrame& frame, std::vector<float>& samples);
    void flushResampler(std::vector<float>& samples);

    std::unique_ptr<AVFormatContext, FormatClose> format_;
    std::unique_ptr<AVCodecContext, CodecFree> codec_;
    int streamIndex_ = -1;
    int targetRate_ = 0;
    std::unique_ptr<SwrContext, SwrFree> resampler_;
    std::string resamplerInput_;  // the frame layout the resampler was made for
    int lastDecodeError_ = 0;
};

}  // namespace parlo

#endif
