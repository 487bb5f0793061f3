/*
 * Maps each wizard step to the fixed text its page shows: a freedesktop icon name, a title, a
 * subtitle and, for some steps, listed lines and a closing note. Fields left out of each
 * designated initializer keep their empty defaults, so a step without `lines` or `note` shows
 * neither. The permissions step returns nullopt so the caller shows the permissions screen in its
 * place.
 */
#include "core/view/OnboardingStepContent.hpp"

namespace parlo {

std::optional<OnboardingStepContent> OnboardingStepContent::of(OnboardingWizardModel::Step step) {
    using Step = OnboardingWizardModel::Step;
    // The switch names every enumerator and has no default, so a compiler warning for unhandled
    // enumerators can flag a step added to the enum but not here.
    switch (step) {
        case Step::welcome:
            // Welcome uses the same icon name as the microphone step, so the icon alone does not
            // tell the two pages apart.
            return OnboardingStepContent{
                .icon = "audio-input-microphone",
                .title = "Welcome to Parlo",
                .subtitle =
                    "Parlo turns your voice into polished text, inserted right where "
                    "you're typing. Speech recognition and editing both happen on this "
                    "computer \u2014 nothing you say leaves your device.",
            };
        case Step::howItWorks:
            // Only this step and appShapes fill `lines`; here each line sets `badge` from 1 to 3
            // and leaves `icon` empty, so the page numbers the lines instead of drawing symbols.
            return OnboardingStepContent{
                .icon = "dialog-information",
                .title = "How it works",
                .subtitle =
                    "Press your shortcut, speak, then press Esc. Parlo transcribes what "
                    "you said, cleans it up, and types it into the active app at your "
                    "cursor.",
                .lines = {{.badge = 1, .text = "Press your shortcut"},
                          {.badge = 2, .text = "Speak naturally"},
                          {.badge = 3, .text = "Press Esc \u2014 your text appears"}},
            };
        // The default shortcut named in the subtitle is fixed text; it is not read from the
        // shortcut the user records on this page.
        case Step::hotkey:
            return OnboardingStepContent{
                .icon = "input-keyboard",
                .title = "Record your shortcut",
                .subtitle =
                    "Press your shortcut to start dictation, Esc to finish, and press it "
                    "again to cancel. The default is Ctrl+Super+R \u2014 change it here "
                    "or later in Settings.",
            };
        // The subtitle only introduces the choice; the options and the caption under them come
        // from OnboardingControlTexts::engines and engineNote.
        case Step::engine:
            return OnboardingStepContent{
                .icon = "audio-x-generic",
                .title = "Speech engine",
                .subtitle =
                    "Choose how Parlo transcribes your voice. Both run entirely "
                    "on-device.",
            };
        // The switch itself and its changing caption come from
        // OnboardingControlTexts::polishToggle and polishCaption; this text only explains what
        // turning polish on means.
        case Step::aiPolish:
            // Linux has no model built into the system: the polish comes from a language-model
            // server the user runs, and without one the rule-based cleaner does the work.
            return OnboardingStepContent{
                .icon = "tools-check-spelling",
                .title = "AI polish",
                .subtitle =
                    "When on, Parlo refines your dictation with a local AI model \u2014 a "
                    "language-model server you run on this computer, such as llama.cpp's server "
                    "or Ollama. It removes filler words, fixes punctuation and capitalization, "
                    "resolves spoken corrections, and shapes the text for the app you're in. "
                    "Parlo talks only to the server on this computer; nothing is sent elsewhere. "
                    "If no local AI model is running, Parlo falls back to a built-in rule-based "
                    "cleaner.",
            };
        // Like the microphone step, it sets `note` to point back to Settings → General, where the
        // choice made here can be changed later.
        case Step::startAtLogin:
            return OnboardingStepContent{
                .icon = "system-shutdown",
                .title = "Start at login",
                .subtitle =
                    "Parlo runs quietly in the system tray. Have it start automatically "
                    "each time you log in, so your hotkey is always ready.",
                .note = "You can change this anytime in Settings \u2192 General.",
            };
        // Each line here sets `icon` and leaves `badge` at 0, the reverse of howItWorks; the note
        // is shown after the five lines.
        case Step::appShapes:
            return OnboardingStepContent{
                .icon = "view-paged",
                .title = "App Shapes",
                .subtitle =
                    "Parlo adapts its output to whatever app you're typing in \u2014 "
                    "detected automatically from the app that's frontmost when you start "
                    "dictating:",
                .lines = {{.icon = "mail-unread",
                           .text = "Email (Thunderbird, Evolution) \u2014 greeting, paragraphs, a "
                                   "sign-off"},
                          {.icon = "chat-message-new",
                           .text = "Chat (Slack, Element) \u2014 short, casual, no sign-off"},
                          {.icon = "text-x-script",
                           .text = "Code editors & AI prompts \u2014 verbatim, keeps technical "
                                   "terms and code"},
                          {.icon = "view-list-ordered",
                           .text = "Lists \u2014 turns \u201cfirst\u2026 second\u2026 "
                                   "third\u2026\u201d into a numbered list"},
                          {.icon = "format-justify-left",
                           .text = "Everything else \u2014 clean, well-punctuated prose"}},
                .note =
                    "Parlo picks the shape automatically. You can override it per app, or "
                    "force a one-off shape from the tray menu, in Settings \u2192 Shapes.",
            };
        // The page is title and subtitle only; `lines` and `note` stay empty.
        case Step::personalization:
            return OnboardingStepContent{
                .icon = "accessories-dictionary",
                .title = "Make it yours",
                .subtitle =
                    "Teach Parlo your vocabulary \u2014 names, jargon, and acronyms it "
                    "should always spell correctly \u2014 and set up snippets that expand "
                    "a short cue into longer text. Manage both in Settings \u2192 "
                    "Personalization.",
            };
        // Callers must check for nullopt before reading the result: this step has no text of its
        // own and shows the permissions screen instead.
        case Step::permissions:
            return std::nullopt;
        // The note repeats startAtLogin's, pointing to the same Settings tab.
        case Step::microphone:
            return OnboardingStepContent{
                .icon = "audio-input-microphone",
                .title = "Choose your microphone",
                .subtitle =
                    "Pick which input Parlo records from. \u201cSystem default\u201d "
                    "follows whatever your computer is set to \u2014 choose a specific "
                    "mic if you use an external one.",
                .note = "You can change this anytime in Settings \u2192 General.",
            };
        // The toggle on this page is labelled by OnboardingControlTexts::historyToggle; the
        // subtitle only explains what keeping history means.
        case Step::history:
            return OnboardingStepContent{
                .icon = "document-open-recent",
                .title = "Save your history?",
                .subtitle =
                    "Parlo can keep a searchable record of what you dictate so you can "
                    "find and reuse it later. It's off by default. When on, your "
                    "dictations are stored only on this computer and encrypted at rest "
                    "(the key lives in your system keyring).",
            };
        case Step::done:
            // The restart starts the dictation with everything chosen here.
            return OnboardingStepContent{
                .icon = "emblem-ok",
                .title = "You're all set",
                .subtitle =
                    "Click Finish & Restart to apply your setup \u2014 Parlo restarts "
                    "once so everything you chose takes effect. After that, press your "
                    "shortcut and start dictating, then press Esc to finish. Parlo lives "
                    "in your system tray; open Settings from there anytime to change your "
                    "shortcut, engine, AI polish, app shapes, and vocabulary.",
            };
    }
    // Reached only for a value outside the named enumerators, such as one cast from an
    // out-of-range int; every named step returns inside the switch.
    return std::nullopt;
}

}  // namespace parlo
