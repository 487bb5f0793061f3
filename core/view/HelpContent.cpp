/*
 * Supplies the Help tab's text as an ordered list of sections, each a heading with its bullet
 * lines, built anew on every call. The section order here is the order in which the sections are
 * returned. The engine section's second bullet is assembled from whisperEngineName, so it starts
 * with the same name the tray menu gives that engine.
 */
#include "core/view/HelpContent.hpp"

namespace parlo {

std::vector<HelpContent::Section> HelpContent::sections() {
    // The texts are plain strings with no markup. The typographic characters (em dashes, curly
    // quotes, arrows, ellipsis) are literal UTF-8, so the source must stay UTF-8 for them to reach
    // the tab unchanged. std::string(whisperEngineName) is needed because a string_view cannot be
    // concatenated with a literal by +, while a std::string can. The bullets name tabs (General,
    // STT, Shapes, Permissions, Privacy), a tray menu item and the toggle and finish commands as
    // plain text. Nothing here reads those names, so renaming any of them elsewhere leaves these
    // lines stale.
    return {
        {"Getting Started",
         {"Press your dictation shortcut (set in General) and speak, then press Esc to finish — "
          "Parlo transcribes and inserts the text at your cursor.",
          "Press your shortcut again while recording to cancel — nothing is inserted.",
          "The tray icon shows status (Idle, Recording, Transcribing…). A slashed mic means no "
          "microphone is available.",
          "Everything runs on this computer — your audio never leaves the device."}},
        {"Permissions",
         {"Microphone — required to record your voice; it needs a running sound server with a "
          "microphone.",
          "Accessibility — lets Parlo type the result into other apps; it needs an X11 session "
          "(or XWayland) with the XTEST extension. Parlo restarts itself once it is available.",
          "Speech Recognition — nothing to grant: PocketSphinx runs on this computer with the "
          "pocketsphinx-en-us package.",
          "Grant or revisit these in the Permissions tab, or in your desktop's settings."}},
        {"Speech engine",
         {"PocketSphinx (default) — on-device speech recognition; no download.",
          std::string(whisperEngineName) +
              " — downloads a model on first use; choose the model in the STT tab. Larger models "
              "are more accurate but slower."}},
        {"AI Polish & Shapes",
         {"AI Polish (General tab) cleans the raw transcript with a local AI model on this "
          "computer — removes filler words, fixes punctuation and capitalization, and applies the "
          "per-app shape. Turn it off to insert exactly what was heard.",
          "A Shape is the output style for a given app (e.g. Email, Message, List, Prompt, "
          "Generic) — plus any custom shapes you create.",
          "In the Shapes tab you can edit each shape's instruction (Reset restores the built-in "
          "default) and create custom shapes.",
          "App → shape mapping decides which shape each app uses. Use “Choose App…” to add one, "
          "or change a row's picker. The core cleaning rules always apply.",
          "Use “Force next shape →” in the tray menu to override the shape for just the next "
          "dictation."}},
        {"Privacy",
         {"All speech-to-text and AI editing happen on this computer.",
          "The only network access is the one-time Whisper model download (Hugging Face) and the "
          "update check, when you use it. See the Privacy tab for details."}},
        {"Troubleshooting",
         {"“Microphone unavailable” — check in the Sound settings that a microphone is connected, "
          "selected and not muted, then try again.",
          "Shortcut not responding — make sure a dictation shortcut is set in General and isn't "
          "already used by another app.",
          "Text isn't inserted — Accessibility needs an X11 session (or XWayland). On Wayland, "
          "bind “parlo toggle” and “parlo finish” to keys; the text is then on the clipboard.",
          "Changed your sound or display setup? Parlo notices within a few seconds; if it "
          "doesn't, quit and reopen it."}},
    };
}

}  // namespace parlo
