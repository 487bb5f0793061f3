#ifndef PARLO_PLATFORM_LINUX_DESKTOPSERVICES_HPP
#define PARLO_PLATFORM_LINUX_DESKTOPSERVICES_HPP

#include <filesystem>
#include <memory>

#include "core/app/AppServices.hpp"
#include "core/util/XdgPaths.hpp"

namespace parlo {

// The real services of Parlo on a Linux desktop, composed in this one place: PulseAudio for the
// microphone, X11 for the shortcut, the focused application and synthetic keys, AT-SPI for
// accessible text, the Secret Service for the history key, PocketSphinx and Whisper for speech,
// a local language-model server for polish, SQLite for the glossary and the history.
class DesktopServices {
  public:
    // What the GUI supplies: its thread and its windows.
    struct Gui {
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<RecordingIndicator> indicator;
        std::shared_ptr<RewritePanel> rewritePanel;
        std::shared_ptr<EditWindow> editWindow;
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<ApplicationControl> application;
    };

    // Opens the settings and the glossary database (recovering a damaged one) under `paths`; the
    // rest connects on first use. `executable` is the parlo executable (/proc/self/exe in the
    // application), which loads a speech model in a process of its own before this one does.
    static AppServices build(Gui gui, const XdgPaths& paths,
                             const std::filesystem::path& executable);
};

}  // namespace parlo

#endif
