#ifndef PARLO_CORE_VIEW_HISTORYTABMODEL_HPP
#define PARLO_CORE_VIEW_HISTORYTABMODEL_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/history/HistoryRecord.hpp"
#include "core/history/HistoryRetention.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/shape/ApplicationNames.hpp"

namespace parlo {

// What the History tab says and offers, as plain data, so the wording and the rules of its rows
// and buttons are checked without a window.
class HistoryTabModel {
  public:
    static constexpr std::string_view enabledKey = HistoryRetention::enabledKey;
    static constexpr std::string_view retentionKey = HistoryRetention::daysKey;

    static constexpr std::string_view toggleTitle =
        "Save dictation history (encrypted on this computer)";
    static constexpr std::string_view toggleHelp =
        "When on, each dictation's text is stored encrypted in ~/.local/share/Parlo. Off by "
        "default.";
    static constexpr std::string_view captionOn =
        "Both the raw transcript and the polished output are saved, encrypted with a key kept in "
        "your system keyring. Everything stays on this computer.";
    static constexpr std::string_view captionOff =
        "Off: nothing is written to disk. Turn on to keep a searchable, encrypted record of your "
        "dictations.";
    static constexpr std::string_view retentionTitle = "Auto-delete entries after";
    static constexpr std::string_view retentionHelp =
        "Older entries are removed automatically at launch. \u201cKeep forever\u201d disables "
        "auto-deletion.";
    static constexpr std::string_view searchPlaceholder = "Search history";
    static constexpr std::string_view exportButton = "Export…";
    static constexpr std::string_view exportHelp =
        "Save your history as an unencrypted plain-text file.";
    static constexpr std::string_view exportWarning =
        "Export writes an unencrypted text file — store it somewhere safe.";
    static constexpr std::string_view clearButton = "Clear all…";
    static constexpr std::string_view clearTitle = "Delete all saved history?";
    static constexpr std::string_view clearMessage =
        "This permanently removes every saved dictation. This can't be undone.";
    static constexpr std::string_view clearConfirm = "Delete all history";
    static constexpr std::string_view cancel = "Cancel";
    static constexpr std::string_view copyPolished = "Copy polished";
    static constexpr std::string_view copyRaw = "Copy raw";
    static constexpr std::string_view rewriteMenu = "Rewrite →";
    static constexpr std::string_view reshapeMenu = "Reshape as →";
    static constexpr std::string_view deleteRecord = "Delete";

    // A row shows at most this many lines of each text; the rest is cut off with an ellipsis.
    static constexpr int polishedLines = 3;
    static constexpr int rawLines = 2;

    struct RetentionChoice {
        std::string title;
        std::int64_t days = 0;  // 0 keeps forever
        friend bool operator==(const RetentionChoice&, const RetentionChoice&) = default;
    };
    // 7, 30 and 90 days and "Keep forever", followed by `current` as "N days" when it is none of
    // them (a value written by hand or by another version), so showing it never changes it.
    static std::vector<RetentionChoice> retentionChoices(std::int64_t current);
    // The stored retention; a missing or non-integer value counts as 30 days, as the pruning
    // reads it.
    static std::int64_t retentionDays(const UserDefaults& settings);

    // One record as a row of the list.
    struct Row {
        std::string id;
        std::string caption;  // "<date and time> · <application> · <shape>"
        std::string polished;
        std::string raw;
        bool showsRaw = false;  // only when it differs from the polished text
        friend bool operator==(const Row&, const Row&) = default;
    };
    // `when` is the record's time as the user's locale writes month, day, hour and minute.
    static Row row(const HistoryRecord& record, std::string_view when,
                   const ApplicationNames& names);
    // The installed application's name; its id when none is installed; "—" for no id.
    static std::string applicationName(const std::optional<std::string>& applicationId,
                                       const ApplicationNames& names);

    // "1 entry", "2 entries".
    static std::string entriesCaption(std::size_t shown);
    // Export is of the whole history, so only an empty history with no search disables it.
    static bool exportEnabled(std::size_t shown, std::string_view search);
    // `count` is nullopt when counting failed, which leaves the button usable.
    static bool clearEnabled(bool storeAvailable, std::optional<std::int64_t> count);

    // What stands in place of an empty list.
    struct EmptyState {
        std::string title;
        std::optional<std::string> caption;
        friend bool operator==(const EmptyState&, const EmptyState&) = default;
    };
    // nullopt while records are shown. A search of only white space counts as none, as the
    // store treats it.
    static std::optional<EmptyState> emptyState(std::size_t shown, std::string_view search);

    // The date-time pattern of a row (Qt/Unicode pattern letters) from the locale's long date
    // pattern and short time pattern: the long date with its weekday and year taken out and the
    // month abbreviated, then the time without seconds ("dddd, MMMM d, yyyy" + "h:mm:ss AP" →
    // "MMM d, h:mm AP").
    static std::string dateTimePattern(std::string_view longDatePattern,
                                       std::string_view shortTimePattern);
};

}  // namespace parlo

#endif
