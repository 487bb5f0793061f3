/*
 * Turns history records into one plain-text report and suggests a dated file name for it. Both
 * format times through localTime in the local time zone.
 */
#include "core/history/HistoryExport.hpp"

#include <ctime>

namespace parlo {
namespace {

// Drops fractions of a second, then formats the local calendar fields. strftime returns 0 when the
// result does not fit in 64 bytes, which gives an empty string.
std::string localTime(Clock::TimePoint time, const char* format) {
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, format, &parts);
    return std::string(text, length);
}

}  // namespace

std::string HistoryExport::plainText(const std::vector<HistoryRecord>& records) {
    // Only a count of exactly 1 reads "entry"; 0 and every other count read "entries".
    std::string text = "Parlo dictation history (" + std::to_string(records.size()) + " entr" +
                       (records.size() == 1 ? "y" : "ies") + ")\n\n";
    for (const auto& record : records) {
        text += "[" + localTime(record.createdAt, "%Y-%m-%d %H:%M") + "]  App: ";
        text += record.appBundleID.value_or("\u2014");
        text += " \u00b7 Shape: " + record.shapeName + "\n";
        text += "Raw:      " + record.raw + "\n";
        text += "Polished: " + record.polished + "\n";
        text += "\u2500\u2500\u2500\u2500\u2500\n";
    }
    return text;
}

std::string HistoryExport::suggestedFileName(Clock::TimePoint today) {
    return "Parlo-history-" + localTime(today, "%Y-%m-%d") + ".txt";
}

}  // namespace parlo
