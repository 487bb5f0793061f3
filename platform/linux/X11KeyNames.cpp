/*
 * Turns key names from portable key-sequence text into X keysyms in three steps: a fixed table for
 * names X spells differently and for single punctuation characters, then a single letter mapped to
 * its lowercase keysym, then any other name passed to Xlib's XStringToKeysym. A name that matches
 * nothing comes back as NoSymbol (0), which callers treat as "no such key".
 */
#include "platform/linux/X11KeyNames.hpp"

#include <array>
#include <cctype>
#include <string>
#include <utility>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace parlo {
namespace {

// Names whose keysym is spelled differently, or that are single characters.
constexpr std::array<std::pair<std::string_view, KeySym>, 60> kNamed = {{
    {"Esc", XK_Escape},
    {"Tab", XK_Tab},
    {"Backtab", XK_ISO_Left_Tab},
    {"Backspace", XK_BackSpace},
    {"Return", XK_Return},
    {"Enter", XK_KP_Enter},
    {"Ins", XK_Insert},
    {"Del", XK_Delete},
    {"Pause", XK_Pause},
    {"Print", XK_Print},
    {"SysReq", XK_Sys_Req},
    {"Home", XK_Home},
    {"End", XK_End},
    {"Left", XK_Left},
    {"Up", XK_Up},
    {"Right", XK_Right},
    {"Down", XK_Down},
    {"PgUp", XK_Prior},
    {"PgDown", XK_Next},
    {"CapsLock", XK_Caps_Lock},
    {"NumLock", XK_Num_Lock},
    {"ScrollLock", XK_Scroll_Lock},
    {"Menu", XK_Menu},
    {"Help", XK_Help},
    {"Space", XK_space},
    {"Clear", XK_Clear},
    {" ", XK_space},
    {"!", XK_exclam},
    {"\"", XK_quotedbl},
    {"#", XK_numbersign},
    {"$", XK_dollar},
    {"%", XK_percent},
    {"&", XK_ampersand},
    {"'", XK_apostrophe},
    {"(", XK_parenleft},
    {")", XK_parenright},
    {"*", XK_asterisk},
    {"+", XK_plus},
    {",", XK_comma},
    {"-", XK_minus},
    {".", XK_period},
    {"/", XK_slash},
    {":", XK_colon},
    {";", XK_semicolon},
    {"<", XK_less},
    {"=", XK_equal},
    {">", XK_greater},
    {"?", XK_question},
    {"@", XK_at},
    {"[", XK_bracketleft},
    {"\\", XK_backslash},
    {"]", XK_bracketright},
    {"^", XK_asciicircum},
    {"_", XK_underscore},
    {"`", XK_grave},
    {"{", XK_braceleft},
    {"|", XK_bar},
    {"}", XK_braceright},
    {"~", XK_asciitilde},
    {"Cancel", XK_Cancel},
}};

}  // namespace

// The table is searched from the top and the first equal name wins; both " " and "Space" give
// XK_space, and letters never reach this table.
unsigned long X11KeyNames::keysym(std::string_view keyName) {
    for (const auto& [name, symbol] : kNamed) {
        if (name == keyName) {
            return symbol;
        }
    }
    // Letters grab by their unshifted keysym; digits, F1…F35 and the media keys ("XF86…") are
    // spelled as X spells them.
    if (keyName.size() == 1 && std::isalpha(static_cast<unsigned char>(keyName[0])) != 0) {
        // The lowercase letter keysyms run contiguously from XK_a, like ASCII, so "R" becomes 'r'
        // - 'a' = 17 and gives XK_a + 17 = XK_r; upper- and lowercase names thus give the same
        // keysym.
        return XK_a +
               static_cast<KeySym>(std::tolower(static_cast<unsigned char>(keyName[0])) - 'a');
    }
    // XStringToKeysym takes a NUL-terminated C string, which a string_view does not guarantee, so
    // the name is copied first; "F5" gives XK_F5, an unknown name gives NoSymbol.
    const std::string name(keyName);
    return XStringToKeysym(name.c_str());
}

}  // namespace parlo
