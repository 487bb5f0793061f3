/*
 * Builds the tray menu's rows from one snapshot of the state's values plus the engine and updater
 * flags. rows appends, in order: warning rows, status lines, the shape and engine submenus, an
 * optional rewrite submenu, history previews and the fixed commands. Helpers in the anonymous
 * namespace build the submenus. preview wraps each history entry by counting UTF-8 code points
 * rather than bytes, so a multi-byte character counts once against previewColumns.
 */
#include "core/view/TrayMenu.hpp"

#include "core/app/SpeechEngines.hpp"
#include "core/util/UnicodeText.hpp"
#include "core/view/ModelStatusLine.hpp"

namespace parlo {
namespace {

using Command = MenuCommand;

// Every byte except a continuation byte (10xxxxxx) starts a code point. "café" is 5 bytes but
// counts 4.
std::size_t codePoints(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) {
        count += (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U ? 1 : 0;
    }
    return count;
}

// The first `count` code points of `text`.
std::string_view leadingCodePoints(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cut falls on the lead byte of code point number `count` (counting from 0), so no
        // character is split. For count 2, "äbc" gives "äb". With `count` or fewer code points,
        // the whole text is returned.
        if ((static_cast<unsigned char>(text[i]) & 0xC0U) != 0x80U && seen++ == count) {
            return text.substr(0, i);
        }
    }
    return text;
}

// One button per shape, in order. With reshape set, each button reshapes the last output;
// otherwise it forces the next dictation's shape.
std::vector<MenuRow> shapeButtons(const std::vector<OutputShape>& shapes, bool reshape) {
    std::vector<MenuRow> rows;
    for (const OutputShape& shape : shapes) {
        rows.push_back(reshape ? MenuRow::button(shape.name, Command::ReshapeLast{shape})
                               : MenuRow::button(shape.name, Command::ForceNextShape{shape}));
    }
    return rows;
}

// Exactly one of the two buttons is checked, and the submenu's title names the selected engine.
MenuRow engineToggle(bool whisperSelected) {
    MenuRow system = MenuRow::button(
        "PocketSphinx", Command::ChooseEngine{std::string(SpeechEngines::systemValue)});
    system.checked = !whisperSelected;
    MenuRow whisper =
        MenuRow::button("Whisper", Command::ChooseEngine{std::string(SpeechEngines::whisperValue)});
    whisper.checked = whisperSelected;
    return MenuRow::submenu(
        std::string("STT engine: ") + (whisperSelected ? "Whisper" : "PocketSphinx"),
        {std::move(system), std::move(whisper)});
}

// One button per rewrite action, then a separator, then the reshape submenu.
MenuRow rewriteMenu(const std::vector<OutputShape>& shapes) {
    std::vector<MenuRow> rows;
    for (const RewriteAction action : allRewriteActions) {
        rows.push_back(MenuRow::button(std::string(title(action)), Command::RewriteLast{action}));
    }
    rows.push_back(MenuRow::separator());
    rows.push_back(MenuRow::submenu("Reshape as →", shapeButtons(shapes, true)));
    return MenuRow::submenu("Rewrite last dictation →", std::move(rows));
}

// The row is taken by value and returned, so the helper can wrap a temporary row.
MenuRow withShortcut(MenuRow row, std::string shortcut) {
    row.shortcut = std::move(shortcut);
    return row;
}

}  // namespace

std::vector<MenuRow> TrayMenu::rows(const Inputs& inputs) {
    const AppStateValues& v = inputs.values;
    std::vector<MenuRow> rows{MenuRow::text("Parlo"), MenuRow::separator()};
    if (!v.hotkeyActive) {
        rows.push_back(
            MenuRow::button("⚠ Permissions needed — open onboarding", Command::ShowOnboarding{}));
        rows.push_back(MenuRow::separator());
    }
    if (!v.accessibilityTrusted) {
        rows.push_back(MenuRow::button("⚠ Can't paste — fix Accessibility…",
                                       Command::OpenSettings{SettingsTab::permissions}));
        rows.push_back(MenuRow::separator());
    }
    if (!v.dictationShortcutSet) {
        rows.push_back(MenuRow::button("⚠ No dictation shortcut — set one…",
                                       Command::OpenSettings{SettingsTab::general}));
    }
    // The status line is always present. The model line that follows appears only when
    // modelStatusLine returns text.
    rows.push_back(MenuRow::text("Status: " + v.status));
    if (std::string line = modelStatusLine(v.modelReady, v.modelProgress, inputs.whisperSelected);
        !line.empty()) {
        rows.push_back(MenuRow::text(std::move(line)));
    }
    rows.push_back(MenuRow::text("Shape: " + v.lastShape.name));

    // "Auto (default)" carries a ForceNextShape with no shape and sits ahead of the shape buttons.
    std::vector<MenuRow> force{MenuRow::button("Auto (default)", Command::ForceNextShape{})};
    for (MenuRow& row : shapeButtons(v.availableShapes, false)) {
        force.push_back(std::move(row));
    }
    rows.push_back(MenuRow::submenu("Force next shape →", std::move(force)));
    rows.push_back(engineToggle(inputs.whisperSelected));

    // The rewrite submenu needs AI, plus a last output that exists and is not empty.
    if (v.aiAvailable && v.lastOutput && !v.lastOutput->empty()) {
        rows.push_back(rewriteMenu(v.availableShapes));
    }
    // Each history entry becomes a text row. "Clear history" appears only while there is history.
    if (!v.history.empty()) {
        rows.push_back(MenuRow::separator());
        for (const std::string& output : v.history) {
            rows.push_back(MenuRow::text(preview(output)));
        }
        rows.push_back(MenuRow::button("Clear history", Command::ClearHistory{}));
    }
    rows.push_back(MenuRow::separator());
    rows.push_back(
        MenuRow::button("Transcribe a file…", Command::OpenSettings{SettingsTab::transcribe}));
    MenuRow updates = MenuRow::button("Check for Updates…", Command::CheckForUpdates{});
    // The row is always listed but is disabled while no updater is ready.
    updates.enabled = inputs.canCheckForUpdates;
    rows.push_back(std::move(updates));
    rows.push_back(withShortcut(MenuRow::button("Settings…", Command::OpenSettings{}), "Ctrl+,"));
    rows.push_back(MenuRow::separator());
    rows.push_back(withShortcut(MenuRow::button("Quit", Command::Quit{}), "Ctrl+Q"));
    return rows;
}

// Greedy wrap: each line takes words while the line's width plus a space plus the next word stays
// within previewColumns. Lines stop being built after previewLines. With no words, the result is
// empty.
std::string TrayMenu::preview(std::string_view text) {
    const std::vector<std::string_view> words = UnicodeText::splitWords(text);
    std::vector<std::string> lines;
    std::size_t next = 0;
    bool lastLineCut = false;
    while (next < words.size() && lines.size() < previewLines) {
        std::string line;
        std::size_t width = 0;
        // Reset for every line, so only a cut on the final line built counts toward the "…".
        lastLineCut = false;
        while (next < words.size()) {
            const std::size_t wordWidth = codePoints(words[next]);
            // This applies only to the first word of a line. A long word that follows other words
            // first ends the current line, then is cut on the next one.
            if (line.empty() && wordWidth > previewColumns) {
                line = leadingCodePoints(words[next], previewColumns);  // one long word: cut it
                lastLineCut = true;
                ++next;
                break;
            }
            // Example with 50 columns: a line of width 45 takes a 4-letter word (45 + 1 + 4 = 50)
            // but not a 5-letter one.
            if (!line.empty() && width + 1 + wordWidth > previewColumns) {
                break;
            }
            if (!line.empty()) {
                line += ' ';
                ++width;
            }
            line += words[next++];
            width += wordWidth;
        }
        lines.push_back(std::move(line));
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += (i == 0 ? "" : "\n") + lines[i];
    }
    // Example: a single 60-character word gives its first 50 code points plus "…".
    if (next < words.size() || lastLineCut) {
        out += "…";
    }
    return out;
}

}  // namespace parlo
