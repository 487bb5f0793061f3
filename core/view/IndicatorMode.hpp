#ifndef PARLO_CORE_VIEW_INDICATORMODE_HPP
#define PARLO_CORE_VIEW_INDICATORMODE_HPP

#include <optional>
#include <string>
#include <variant>

namespace parlo {

// What the recording indicator shows, one row at a time.
struct RecordingRow {
    float level = 0.0F;  // the microphone level
    friend bool operator==(const RecordingRow&, const RecordingRow&) = default;
};
struct DownloadRow {
    std::optional<double> progress;  // 0…1, nullopt while unknown
    friend bool operator==(const DownloadRow&, const DownloadRow&) = default;
};
struct NoticeRow {
    std::string text;
    friend bool operator==(const NoticeRow&, const NoticeRow&) = default;
};

using IndicatorMode = std::variant<RecordingRow, DownloadRow, NoticeRow>;

}  // namespace parlo

#endif
