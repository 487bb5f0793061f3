#include "core/transcribe/MediaDecoder.hpp"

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
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "core/transcribe/FileTranscribeError.hpp"

namespace parlo {

namespace {

struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct DictionaryFree {
    void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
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

MediaDecoder::MediaDecoder(const std::filesystem::path& file) {
    av_log_set_level(AV_LOG_QUIET);  // failures are reported through the errors below

    // Only the file protocol, also for anything the container refers to (playlists).
    AVDictionary* rawOptions = nullptr;
    av_dict_set(&rawOptions, "protocol_whitelist", "file", 0);
    std::unique_ptr<AVDictionary, DictionaryFree> options(rawOptions);
    AVFormatContext* rawFormat = nullptr;
    const std::string url = "file:" + file.string();
    rawOptions = options.release();
    const int opened = avformat_open_input(&rawFormat, url.c_str(), nullptr, &rawOptions);
    options.reset(rawOptions);
    if (opened < 0) {
        throw unreadable(opened);
    }
    format_.reset(rawFormat);
    if (const int found = avformat_find_stream_info(format_.get(), nullptr); found < 0) {
        throw unreadable(found);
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

std::vector<float> MediaDecoder::decodeAll(double sampleRate) {
    if (!std::isfinite(sampleRate) || sampleRate < 1.0 ||
        sampleRate > std::numeric_limits<int>::max()) {
        throw std::invalid_argument("sample rate out of range");
    }
    targetRate_ = static_cast<int>(sampleRate);
    std::vector<float> samples;
    const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!packet) {
        throw unreadable(AVERROR(ENOMEM));
    }
    for (;;) {
        const int read = av_read_frame(format_.get(), packet.get());
        if (read == AVERROR_EOF) {
            break;
        }
        if (read < 0) {
            throw unreadable(read);
        }
        if (packet->stream_index == streamIndex_) {
            decodePacket(packet.get(), samples);
        }
        av_packet_unref(packet.get());
    }
    decodePacket(nullptr, samples);
    flushResampler(samples);
    if (samples.empty() && lastDecodeError_ < 0) {
        throw unreadable(lastDecodeError_);
    }
    return samples;
}

void MediaDecoder::decodePacket(const AVPacket* packet, std::vector<float>& samples) {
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

void MediaDecoder::convertFrame(const AVFrame& frame, std::vector<float>& samples) {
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

    const int room = swr_get_out_samples(resampler_.get(), frame.nb_samples);
    if (room <= 0) {
        return;
    }
    const std::size_t start = samples.size();
    samples.resize(start + static_cast<std::size_t>(room));
    auto* out = reinterpret_cast<std::uint8_t*>(samples.data() + start);
    const int converted =
        swr_convert(resampler_.get(), &out, room,
                    const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
    samples.resize(start + static_cast<std::size_t>(std::max(converted, 0)));
}

void MediaDecoder::flushResampler(std::vector<float>& samples) {
    if (!resampler_) {
        return;
    }
    for (;;) {
        const int room = swr_get_out_samples(resampler_.get(), 0);
        if (room <= 0) {
            return;
        }
        const std::size_t start = samples.size();
        samples.resize(start + static_cast<std::size_t>(room));
        auto* out = reinterpret_cast<std::uint8_t*>(samples.data() + start);
        const int converted = swr_convert(resampler_.get(), &out, room, nullptr, 0);
        samples.resize(start + static_cast<std::size_t>(std::max(converted, 0)));
        if (converted <= 0) {
            return;
        }
    }
}

}  // namespace parlo
