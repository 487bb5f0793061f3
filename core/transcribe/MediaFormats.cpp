/*
 * Keeps the fixed list of allowed FFmpeg demuxer names; readable tests one name by exact match,
 * and whitelist joins them all with commas for FFmpeg's format_whitelist option.
 */
#include "core/transcribe/MediaFormats.hpp"

#include <algorithm>
#include <array>

namespace parlo {

namespace {

// A demuxer with several names is one entry, spelt exactly as FFmpeg reports it.
constexpr std::array<std::string_view, 25> kDemuxers = {
    // audio
    "wav", "w64", "flac", "mp3", "ogg", "aac", "aiff", "caf", "au", "amr", "amrnb", "amrwb", "ac3",
    "eac3", "wv", "ape", "tta", "mpc", "mpc8",
    // video (and audio in a video container: m4a, webm, wma)
    "mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm", "avi", "asf", "mpeg", "mpegts"};

}  // namespace

bool MediaFormats::readable(std::string_view demuxer) {
    return std::find(kDemuxers.begin(), kDemuxers.end(), demuxer) != kDemuxers.end();
}

std::string MediaFormats::whitelist() {
    std::string list;
    for (const std::string_view name : kDemuxers) {
        // No comma before the first name, so three names give "a,b,c".
        list += list.empty() ? "" : ",";
        list += name;
    }
    return list;
}

}  // namespace parlo
