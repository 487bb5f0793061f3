/*
 * Builds the History tab's rows, captions, button states, empty-list text and retention choices
 * from plain values. It also derives a compact date-time pattern for each row from the locale's
 * long date and short time patterns. The pattern work goes through one tokenizer that splits a
 * pattern into letter fields and literal runs. monthDayPattern keeps only the month and day fields
 * with the literal text between them, and hourMinutePattern drops seconds, zone and 't' fields
 * together with the separator before each. dateTimePattern joins the two results.
 */
#include "core/view/HistoryTabModel.hpp"

#include <algorithm>
#include <array>

namespace parlo {
namespace {

// The picker lists these in this order, and 0 stands for keeping entries forever.
constexpr std::array<HistoryTabModel::RetentionChoice, 4> offeredRetentions{{
    {"7 days", 7},
    {"30 days", 30},
    {"90 days", 90},
    {"Keep forever", 0},
}};

constexpr std::string_view middleDot = " \u00b7 ";

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The result is a view into the caller's text and must not outlive it. Text of only white space
// gives an empty view.
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view space = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// A pattern cut into fields (a run of one pattern letter) and the literal text between them.
struct PatternToken {
    bool field = false;
    std::string text;
};

// For example "dddd, MMMM d, yyyy" gives the field dddd, the literal ", ", the field MMMM, the
// literal " ", the field d, the literal ", " and the field yyyy. Adjacent non-field tokens merge,
// so a quoted part next to punctuation becomes one literal that keeps its quote characters. An
// unclosed quote runs to the end of the pattern.
std::vector<PatternToken> tokenize(std::string_view pattern) {
    std::vector<PatternToken> tokens;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        std::size_t end = i + 1;
        if (c == '\'') {  // quoted literal text; '' inside stands for a quote
            while (end < pattern.size()) {
                if (pattern[end] == '\'') {
                    if (end + 1 < pattern.size() && pattern[end + 1] == '\'') {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
        } else if (isAsciiLetter(c)) {
            while (end < pattern.size() && pattern[end] == c) {
                ++end;
            }
        } else {
            while (end < pattern.size() && pattern[end] != '\'' && !isAsciiLetter(pattern[end])) {
                ++end;
            }
        }
        const bool field = isAsciiLetter(c);
        if (!field && !tokens.empty() && !tokens.back().field) {
            tokens.back().text += pattern.substr(i, end - i);
        } else {
            tokens.push_back({field, std::string(pattern.substr(i, end - i))});
        }
        i = end;
    }
    return tokens;
}

bool isMonthOrDay(const PatternToken& token) {
    // A field has at least one letter, so text[0] exists. Only d and dd, the day of the month,
    // count as a day; longer runs such as dddd are left out.
    return token.field &&
           (token.text[0] == 'M' || (token.text[0] == 'd' && token.text.size() <= 2));
}

// Words such as 日 or 일 after the day belong to it; ASCII punctuation there usually led to the
// year that is gone.
bool belongsToTheDay(std::string_view literal) {
    return std::any_of(literal.begin(), literal.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// For the example above, dddd is skipped, MMMM becomes MMM, then " " and d are kept, and the ", "
// after d is ASCII, so the result is "MMM d". With "yyyy年M月d日" the result is "M月d日".
std::string monthDayPattern(std::string_view longDatePattern) {
    const std::vector<PatternToken> tokens = tokenize(longDatePattern);
    std::string result;
    std::string between;  // literal text since the last kept field
    bool kept = false;
    std::size_t lastKept = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const PatternToken& token = tokens[i];
        if (!token.field) {
            between += token.text;
            continue;
        }
        if (!isMonthOrDay(token)) {
            continue;
        }
        // Literal text before the first kept field, such as the text after a dropped weekday, is
        // never added; only text between two kept fields is.
        if (kept) {
            result += between;
        }
        result += token.text == "MMMM" ? std::string("MMM") : token.text;
        between.clear();
        kept = true;
        lastKept = i;
    }
    const bool hasMonth = result.find('M') != std::string::npos;
    const bool hasDay = result.find('d') != std::string::npos;
    // Falls back when the locale pattern lacks a month or a day; "yyyy" alone, for example, gives
    // "MMM d".
    if (!hasMonth || !hasDay) {
        return "MMM d";
    }
    if (lastKept + 1 < tokens.size() && !tokens[lastKept + 1].field &&
        belongsToTheDay(tokens[lastKept + 1].text)) {
        result += trimmed(tokens[lastKept + 1].text);
    }
    return result;
}

// The time without seconds, fractions or zone, each with the separator before it.
std::string hourMinutePattern(std::string_view shortTimePattern) {
    std::vector<PatternToken> tokens = tokenize(shortTimePattern);
    std::string result;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const PatternToken& token = tokens[i];
        const bool dropped =
            token.field && (token.text[0] == 's' || token.text[0] == 'z' || token.text[0] == 't');
        // Only the single literal just before a dropped field goes with it; literal text after
        // that field stays.
        const bool beforeDropped =
            !token.field && i + 1 < tokens.size() && tokens[i + 1].field &&
            std::string_view("szt").find(tokens[i + 1].text[0]) != std::string_view::npos;
        if (!dropped && !beforeDropped) {
            result += token.text;
        }
    }
    return std::string(trimmed(result));
}

}  // namespace

std::vector<HistoryTabModel::RetentionChoice> HistoryTabModel::retentionChoices(
    std::int64_t current) {
    // Copies the offered list and appends `current` when it is none of them. 14 adds "14 days", 1
    // adds "1 day", and any other value, negatives included, is added as "N days".
    std::vector<RetentionChoice> choices(offeredRetentions.begin(), offeredRetentions.end());
    const bool offered = std::any_of(choices.begin(), choices.end(),
                                     [current](const auto& c) { return c.days == current; });
    if (!offered) {
        choices.push_back({current == 1 ? "1 day" : std::to_string(current) + " days", current});
    }
    return choices;
}

std::int64_t HistoryTabModel::retentionDays(const UserDefaults& settings) {
    return settings.integer(retentionKey, HistoryRetention::defaultDays);
}

std::string HistoryTabModel::applicationName(const std::optional<std::string>& applicationId,
                                             const ApplicationNames& names) {
    if (!applicationId || applicationId->empty()) {
        // An absent or empty id shows as an em dash.
        return "\u2014";
    }
    return names.installedName(*applicationId).value_or(*applicationId);
}

HistoryTabModel::Row HistoryTabModel::row(const HistoryRecord& record, std::string_view when,
                                          const ApplicationNames& names) {
    Row row;
    row.id = record.id;
    row.caption = std::string(when);
    row.caption += middleDot;
    row.caption += applicationName(record.appBundleID, names);
    row.caption += middleDot;
    row.caption += record.shapeName;
    row.polished = record.polished;
    row.raw = record.raw;
    row.showsRaw = record.raw != record.polished;
    return row;
}

std::string HistoryTabModel::entriesCaption(std::size_t shown) {
    return std::to_string(shown) + (shown == 1 ? " entry" : " entries");
}

bool HistoryTabModel::exportEnabled(std::size_t shown, std::string_view search) {
    // A search of only white space counts as none. A real search keeps export on even with no
    // matches, since the export covers the whole history.
    return shown > 0 || !trimmed(search).empty();
}

bool HistoryTabModel::clearEnabled(bool storeAvailable, std::optional<std::int64_t> count) {
    // The optional is compared with 0, and nullopt != 0 is true, so only a known count of exactly
    // 0 disables the button.
    return storeAvailable && count != 0;
}

std::optional<HistoryTabModel::EmptyState> HistoryTabModel::emptyState(std::size_t shown,
                                                                       std::string_view search) {
    if (shown > 0) {
        return std::nullopt;
    }
    if (trimmed(search).empty()) {
        return EmptyState{"No history yet.", "Dictate something and it'll appear here."};
    }
    return EmptyState{"No matches.", std::nullopt};
}

std::string HistoryTabModel::dateTimePattern(std::string_view longDatePattern,
                                             std::string_view shortTimePattern) {
    std::string pattern = monthDayPattern(longDatePattern);
    const std::string time = hourMinutePattern(shortTimePattern);
    if (time.empty()) {
        return pattern;
    }
    // The pattern is never empty here, because monthDayPattern returns one holding M and d. A
    // trailing letter gets ", ", as in "MMM d, h:mm AP"; a trailing literal such as 日 gets only a
    // space.
    pattern += isAsciiLetter(pattern.back()) ? ", " : " ";
    pattern += time;
    return pattern;
}

}  // namespace parlo
