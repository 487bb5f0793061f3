#ifndef PARLO_CORE_VIEW_MENUCOMMAND_HPP
#define PARLO_CORE_VIEW_MENUCOMMAND_HPP

#include <optional>
#include <string>
#include <variant>

#include "core/app/SettingsTab.hpp"
#include "core/rewrite/RewriteAction.hpp"
#include "core/shape/OutputShape.hpp"

namespace parlo {

// What a row of the tray menu does when chosen.
struct MenuCommand {
    struct None {
        friend bool operator==(const None&, const None&) = default;
    };
    struct ShowOnboarding {
        friend bool operator==(const ShowOnboarding&, const ShowOnboarding&) = default;
    };
    // Opens the settings window, on `tab` when given, else on the tab it showed last.
    struct OpenSettings {
        std::optional<SettingsTab> tab;
        friend bool operator==(const OpenSettings&, const OpenSettings&) = default;
    };
    // nullopt: back to the shape of the focused application.
    struct ForceNextShape {
        std::optional<OutputShape> shape;
        friend bool operator==(const ForceNextShape&, const ForceNextShape&) = default;
    };
    struct ChooseEngine {
        std::string value;  // the `sttEngine` setting
        friend bool operator==(const ChooseEngine&, const ChooseEngine&) = default;
    };
    struct RewriteLast {
        RewriteAction action;
        friend bool operator==(const RewriteLast&, const RewriteLast&) = default;
    };
    struct ReshapeLast {
        OutputShape shape;
        friend bool operator==(const ReshapeLast&, const ReshapeLast&) = default;
    };
    struct ClearHistory {
        friend bool operator==(const ClearHistory&, const ClearHistory&) = default;
    };
    struct CheckForUpdates {
        friend bool operator==(const CheckForUpdates&, const CheckForUpdates&) = default;
    };
    struct Quit {
        friend bool operator==(const Quit&, const Quit&) = default;
    };

    using Value = std::variant<None, ShowOnboarding, OpenSettings, ForceNextShape, ChooseEngine,
                               RewriteLast, ReshapeLast, ClearHistory, CheckForUpdates, Quit>;
    Value value;

    friend bool operator==(const MenuCommand&, const MenuCommand&) = default;
};

}  // namespace parlo

#endif
