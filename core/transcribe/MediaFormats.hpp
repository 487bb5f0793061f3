#ifndef PARLO_CORE_TRANSCRIBE_MEDIAFORMATS_HPP
#define PARLO_CORE_TRANSCRIBE_MEDIAFORMATS_HPP

#include <string>
#include <string_view>

namespace parlo {

// The containers a user means by "an audio or video file", by FFmpeg demuxer name. Left out on
// purpose: playlists and scripts that name other files (HLS, concat, DASH…), streaming protocols,
// image sequences and the long tail of formats nobody records a meeting in.
class MediaFormats {
  public:
    // True for a demuxer name on the list, e.g. "wav" or "mov,mp4,m4a,3gp,3g2,mj2".
    static bool readable(std::string_view demuxer);
    // The list in FFmpeg's "format_whitelist" form.
    static std::string whitelist();
};

}  // namespace parlo

#endif
