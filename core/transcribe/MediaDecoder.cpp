#include "core/transcribe/MediaDecoder.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "core/transcribe/FileTranscribeError.hpp"
#include "core/transcribe/MediaFormats.hpp"
#include "core/transcribe/SampleBlocks.hpp"

namespace parlo {

namespace {

// The most samples one call of the resampler writes, so its own buffers stay small whatever the
// ratio of rates (1 Hz to 16 kHz makes 16,000 samples of each one).
constexpr int kResampleStep = 64 * 1024;

// The highest sample rate of real audio (studio converters stop at 768 kHz). The resampler's
// set-up and every output sample cost in proportion to the input rate, so a header claiming
// megahertz would cost seconds per second of audio.
constexpr int kHighestRate = 768'000;

// The largest single block FFmpeg may allocate. A damaged header can make a demuxer allocate
// what it claims (a WAV chunk of 2 GB) before it finds the bytes missing; no per-file option
// bounds that, only this process-wide cap. 256 MB is above any one buffer a real file needs (an
// 8K video frame of 16-bit samples is 200 MB). Set once, before the first file is opened.
constexpr std::size_t kLargestAllocation = std::size_t{256} << 20;

void prepareFFmpeg() {
    static const bool prepared = [] {
        av_log_set_level(AV_LOG_QUIET);  // failures are reported through the errors below
        av_max_alloc(kLargestAllocation);
        return true;
    }();
    (void)prepared;
}

std::string count(long long n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

// "3 hours", "90 minutes", "20 seconds".
std::string spoken(std::chrono::milliseconds span) {
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(span).count();
    if (seconds > 0 && seconds % 3600 == 0) {
        return count(seconds / 3600, "hour");
    }
    if (seconds > 0 && seconds % 60 == 0) {
        return count(seconds / 60, "minute");
    }
    if (span.count() % 1000 != 0) {
        return count(span.count(), "millisecond");
    }
    return count(seconds, "second");
}

int refuseToOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);  // nothing a file names is ever opened
}

int interrupted(void* source) {
    return static_cast<const MediaSource*>(source)->waitedTooLong() ? 1 : 0;
}

struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

std::string ffmpegMessage(int error) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    av_strerror(error, text.data(), text.size());
    return text.data();
}

FileTranscribeError unreadable(int error) {
    return FileTranscribeError::unreadable(ffmpegMessage(error));
}

// The frame's channel layout, made usable when the codec only knows the channel count.
AVChannelLayout layoutOf(const AVFrame& frame, const AVCodecContext& codec) {
    AVChannelLayout layout{};
    const AVChannelLayout& known =
        frame.ch_layout.nb_channels > 0 ? frame.ch_layout : codec.ch_layout;
    if (known.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&known) == 0) {
        av_channel_layout_default(&layout, known.nb_channels);
    } else {
        av_channel_layout_copy(&layout, &known);
    }
    return layout;
}

}  // namespace

void MediaDecoder::FormatClose::operator()(AVFormatContext* context) const {
    avformat_close_input(&context);
}
void MediaDecoder::CodecFree::operator()(AVCodecContext* context) const {
    avcodec_free_context(&context);
}
void MediaDecoder::SwrFree::operator()(SwrContext* context) const {
    swr_free(&context);
}

MediaDecoder::MediaDecoder(const std::filesystem::path& file, MediaLimits limits)
    : limits_(limits), source_(file, limits.stall) {
    prepareFFmpeg();
    // Probe the format first, so only a container on the list ever reads its header.
    const AVInputFormat* container = nullptr;
    if (const int probed =
            av_probe_input_buffer2(source_.io(), &container, file.c_str(), nullptr, 0, 0);
        probed < 0) {
        failRead(probed);
    }
    if (!MediaFormats::readable(container->name)) {
        const char* name = container->long_name != nullptr ? container->long_name : container->name;
        throw FileTranscribeError::unreadable(std::string("this ") + name +
                                              " file is not an audio or video file Parlo can read");
    }

    AVFormatContext* rawFormat = avformat_alloc_context();
    if (rawFormat == nullptr) {
        throw unreadable(AVERROR(ENOMEM));
    }
    rawFormat->pb = source_.io();
    rawFormat->io_open = &refuseToOpen;
    rawFormat->interrupt_callback = {&interrupted, &source_};
    AVDictionary* rawOptions = nullptr;
    av_dict_set(&rawOptions, "format_whitelist", MediaFormats::whitelist().c_str(), 0);
    av_dict_set(&rawOptions, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&rawFormat, file.c_str(), container, &rawOptions);
    av_dict_free(&rawOptions);
    if (opened < 0) {
        failRead(opened);  // FFmpeg freed the context
    }
    format_.reset(rawFormat);
    if (const int found = avformat_find_stream_info(format_.get(), nullptr); found < 0) {
        failRead(found);
    }
    if (source_.stalled()) {
        failRead(AVERROR_EXIT);
    }

    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        AVStream* stream = format_->streams[i];
        if (streamIndex_ < 0 && stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            streamIndex_ = static_cast<int>(i);
        } else {
            stream->discard = AVDISCARD_ALL;  // never demuxed into packets we would drop
        }
    }
    if (streamIndex_ < 0) {
        throw FileTranscribeError::noAudioTrack();
    }

    const AVCodecParameters* parameters = format_->streams[streamIndex_]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (decoder == nullptr) {
        throw FileTranscribeError::unreadable(std::string("no decoder for audio codec ") +
                                              avcodec_get_name(parameters->codec_id));
    }
    codec_.reset(avcodec_alloc_context3(decoder));
    if (!codec_) {
        throw unreadable(AVERROR(ENOMEM));
    }
    if (const int copied = avcodec_parameters_to_context(codec_.get(), parameters); copied < 0) {
        throw unreadable(copied);
    }
    if (const int ready = avcodec_open2(codec_.get(), decoder, nullptr); ready < 0) {
        throw unreadable(ready);
    }
}

MediaDecoder::~MediaDecoder() = default;

void MediaDecoder::failRead(int error) const {
    if (source_.stalled() || error == AVERROR_EXIT) {
        throw FileTranscribeError::unreadable("no data arrived for " + spoken(limits_.stall));
    }
    throw unreadable(error);
}

std::vector<float> MediaDecoder::decodeAll(double sampleRate) {
    if (!std::isfinite(sampleRate) || sampleRate < 1.0 ||
        sampleRate > std::numeric_limits<int>::max()) {
        throw std::invalid_argument("sample rate out of range");
    }
    targetRate_ = static_cast<int>(sampleRate);
    // One sample over the longest duration is how a decode that goes on is told apart.
    mostSamples_ = static_cast<std::size_t>(
        std::min(static_cast<double>(limits_.longest.count()) * targetRate_,
                 static_cast<double>(std::numeric_limits<std::size_t>::max() / 8)));
    SampleBlocks samples(mostSamples_ + 1);
    const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!packet) {
        throw unreadable(AVERROR(ENOMEM));
    }
    for (;;) {
        const int read = av_read_frame(format_.get(), packet.get());
        if (read == AVERROR_EOF && !source_.stalled()) {
            break;
        }
        if (read < 0) {
            failRead(read);
        }
        if (packet->stream_index == streamIndex_) {
            decodePacket(packet.get(), samples);
        }
        av_packet_unref(packet.get());
    }
    decodePacket(nullptr, samples);
    flushResampler(samples);
    if (samples.size() == 0 && lastDecodeError_ < 0) {
        throw unreadable(lastDecodeError_);
    }
    return samples.join();
}

void MediaDecoder::decodePacket(const AVPacket* packet, SampleBlocks& samples) {
    const int sent = avcodec_send_packet(codec_.get(), packet);
    if (sent < 0 && sent != AVERROR_EOF) {
        lastDecodeError_ = sent;  // a damaged packet: skip it
        return;
    }
    const std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    if (!frame) {
        throw unreadable(AVERROR(ENOMEM));
    }
    for (;;) {
        const int received = avcodec_receive_frame(codec_.get(), frame.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return;
        }
        if (received < 0) {
            lastDecodeError_ = received;
            return;
        }
        convertFrame(*frame, samples);
        av_frame_unref(frame.get());
    }
}

void MediaDecoder::convertFrame(const AVFrame& frame, SampleBlocks& samples) {
    AVChannelLayout layout = layoutOf(frame, *codec_);
    const int rate = frame.sample_rate > 0 ? frame.sample_rate : codec_->sample_rate;
    std::array<char, 128> description{};
    av_channel_layout_describe(&layout, description.data(), description.size());
    const std::string input = std::string(description.data()) + "/" + std::to_string(frame.format) +
                              "/" + std::to_string(rate);
    if (layout.nb_channels <= 0 || rate <= 0 || frame.format < 0) {
        av_channel_layout_uninit(&layout);
        lastDecodeError_ = AVERROR_INVALIDDATA;
        return;
    }
    if (rate > kHighestRate) {
        av_channel_layout_uninit(&layout);
        throw FileTranscribeError::unreadable("its sample rate of " + std::to_string(rate) +
                                              " Hz is above that of any audio (768 kHz)");
    }
    if (input != resamplerInput_) {
        // The stream changed its layout midway (or this is its first frame).
        flushResampler(samples);
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        SwrContext* raw = nullptr;
        const int made =
            swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_FLT, targetRate_, &layout,
                                static_cast<AVSampleFormat>(frame.format), rate, 0, nullptr);
        resampler_.reset(raw);
        if (made >= 0 && resampler_) {
            // Mixing down keeps the level of a signal that is the same on every channel.
            av_opt_set_double(resampler_.get(), "rematrix_maxval", 1.0, 0);
        }
        if (made < 0 || !resampler_ || swr_init(resampler_.get()) < 0) {
            av_channel_layout_uninit(&layout);
            resampler_.reset();
            resamplerInput_.clear();
            throw FileTranscribeError::unreadable("cannot convert audio of layout " + input);
        }
        resamplerInput_ = input;
    }
    av_channel_layout_uninit(&layout);

    resample(const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples, samples);
}

void MediaDecoder::resample(const std::uint8_t** input, int count, SampleBlocks& samples) {
    for (;;) {
        const std::span<float> room = samples.room(kResampleStep);
        auto* out = reinterpret_cast<std::uint8_t*>(room.data());
        const int converted =
            swr_convert(resampler_.get(), &out, static_cast<int>(room.size()), input, count);
        count = 0;  // the rest of the input waits inside the resampler
        if (converted < 0) {
            lastDecodeError_ = converted;
            return;
        }
        samples.commit(static_cast<std::size_t>(converted));
        if (samples.size() > mostSamples_ || room.empty()) {
            throw FileTranscribeError::unreadable("its audio is longer than " +
                                                  spoken(limits_.longest) +
                                                  ", the most Parlo reads from one file");
        }
        if (static_cast<std::size_t>(converted) < room.size()) {
            return;
        }
    }
}

void MediaDecoder::flushResampler(SampleBlocks& samples) {
    if (resampler_) {
        resample(nullptr, 0, samples);
    }
}

}  // namespace parlo
