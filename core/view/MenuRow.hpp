#ifndef PARLO_CORE_VIEW_MENUROW_HPP
#define PARLO_CORE_VIEW_MENUROW_HPP

#include <optional>
#include <string>
#include <vector>

#include "core/view/MenuCommand.hpp"

namespace parlo {

// One row of a menu as plain data; the toolkit's menu is built from a list of these.
struct MenuRow {
    enum class Kind { text, button, separator, submenu };

    Kind kind = Kind::text;
    std::string title;
    MenuCommand command;            // buttons
    bool enabled = true;            // buttons
    std::optional<bool> checked;    // buttons that show a choice
    std::string shortcut;           // a key-sequence text ("Ctrl+Q"), or empty
    std::vector<MenuRow> children;  // sub-menus

    static MenuRow text(std::string title) { return make(Kind::text, std::move(title)); }
    static MenuRow separator() { return make(Kind::separator, {}); }
    static MenuRow button(std::string title, MenuCommand::Value command) {
        MenuRow row = make(Kind::button, std::move(title));
        row.command.value = std::move(command);
        return row;
    }
    static MenuRow submenu(std::string title, std::vector<MenuRow> children) {
        MenuRow row = make(Kind::submenu, std::move(title));
        row.children = std::move(children);
        return row;
    }

    friend bool operator==(const MenuRow&, const MenuRow&) = default;

  private:
    static MenuRow make(Kind kind, std::string title) {
        MenuRow row;
        row.kind = kind;
        row.title = std::move(title);
        return row;
    }
};

}  // namespace parlo

#endif
