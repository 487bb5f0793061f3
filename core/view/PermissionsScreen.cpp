/*
 * Builds the permissions screen's rows from fixed per-permission titles, details and buttons,
 * then, once statuses are read, overlays each row's status, word, icon and tone. Before any read
 * every row shows the checking word with the not-determined icon and the secondary tone. Only the
 * accessibility detail differs between the onboarding and settings variants.
 */
#include "core/view/PermissionsScreen.hpp"

namespace parlo {
namespace {

using Variant = PermissionsScreen::Variant;
using Button = PermissionsScreen::Button;

std::string_view title(Permission permission) {
    switch (permission) {
        case Permission::microphone:
            return "Microphone";
        case Permission::speechRecognition:
            return "Speech model";
        case Permission::accessibility:
            return "Accessibility";
    }
    // Reached only for a value outside the three named permissions; such a row gets an empty
    // title.
    return "";
}

// Typing into other applications goes through the X display; a session that gives Parlo none
// (Wayland without X access) has the remote control and the clipboard instead.
std::string_view detail(Permission permission, Variant variant) {
    switch (permission) {
        case Permission::microphone:
            return "To capture your voice while you dictate.";
        case Permission::speechRecognition:
            return "To run on-device transcription via PocketSphinx, whose model comes in the "
                   "pocketsphinx-en-us package.";
        case Permission::accessibility:
            // Accessibility leaves the switch so its text can depend on the variant; the other two
            // details are the same on both screens.
            break;
    }
    if (variant == Variant::onboarding) {
        return "To insert dictated text into the app you're typing in. Nothing to enable while "
               "Parlo can reach an X display. If this says Unavailable (Wayland without X "
               "access), start and stop with “parlo toggle” and “parlo finish”, then paste: the "
               "text waits on the clipboard.";
    }
    return "To insert dictated text into the app you're typing in. Parlo types through the X "
           "display (XTEST), so it works in an X11 or XWayland session with nothing to enable. If "
           "it says Unavailable, this session gives Parlo no X access — drive it with “parlo "
           "toggle” / “parlo finish” and paste the text Parlo leaves on the clipboard.";
}

// Nothing on Linux is asked for per application, so no row has a request button; the sound
// settings are where a microphone is chosen or unmuted.
std::vector<Button> buttons(Permission permission) {
    // Only the microphone row gets a button; the others get an empty list, so no button is drawn
    // for them.
    if (permission == Permission::microphone) {
        return {Button::openSoundSettings};
    }
    return {};
}

}  // namespace

std::vector<PermissionsScreen::Row> PermissionsScreen::rows(
    Variant variant, const std::optional<PermissionStatuses>& statuses) {
    std::vector<Row> rows;
    // The braced list fixes the row order independently of the enum's order and yields exactly one
    // row per listed permission.
    for (const Permission permission :
         {Permission::microphone, Permission::speechRecognition, Permission::accessibility}) {
        // Placeholder state first: status stays nullopt and the word, icon and tone are those of a
        // status still being checked.
        Row row{permission,
                std::string(title(permission)),
                std::nullopt,
                std::string(checkingWord),
                std::string(iconName(PermissionStatus::notDetermined)),
                Tone::secondary,
                std::string(detail(permission, variant)),
                buttons(permission)};
        // Only the status-dependent fields are replaced; title, detail and buttons are the same
        // whether or not statuses were read.
        if (statuses) {
            const PermissionStatus status = statuses->of(permission);
            row.status = status;
            row.statusWord = statusWord(status);
            row.iconName = iconName(status);
            row.tone = tone(status);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string_view PermissionsScreen::buttonLabel(Button button) {
    switch (button) {
        case Button::openSoundSettings:
            return "Open Sound Settings";
    }
    return "";
}

std::string_view PermissionsScreen::iconName(PermissionStatus status) {
    switch (status) {
        case PermissionStatus::granted:
            return "emblem-default";
        case PermissionStatus::denied:
            return "dialog-error";
        case PermissionStatus::notDetermined:
            return "dialog-question";
        case PermissionStatus::unavailable:
            return "action-unavailable";
    }
    // Outside the four named statuses the row falls back to the unavailable icon rather than an
    // empty icon name.
    return "action-unavailable";
}

PermissionsScreen::Tone PermissionsScreen::tone(PermissionStatus status) {
    switch (status) {
        case PermissionStatus::granted:
            return Tone::positive;
        case PermissionStatus::denied:
            return Tone::negative;
        case PermissionStatus::notDetermined:
        // notDetermined and unavailable share the neutral tone; only the icon tells them apart.
        case PermissionStatus::unavailable:
            return Tone::secondary;
    }
    return Tone::secondary;
}

}  // namespace parlo
