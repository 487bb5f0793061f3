/*
 * Puts text into another application through AT-SPI. It walks the desktop's applications, skipping
 * this process, and searches each active window depth first for the focused node. One node budget
 * is shared across the whole walk. Then it writes the whole text of that node through its
 * editable-text interface. The unique_ptr wrappers release every reference and GError the library
 * hands out.
 */
#include "platform/linux/AccessibilityInjector.hpp"

#include <memory>
#include <optional>
#include <string>

#include <atspi/atspi.h>
#include <unistd.h>

#include "core/inject/InjectionError.hpp"

namespace parlo {
namespace {

// Deleters, so that every AT-SPI object and GError is released on every return or throw.
struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

using Accessible = std::unique_ptr<AtspiAccessible, GObjectUnref>;
using StateSet = std::unique_ptr<AtspiStateSet, GObjectUnref>;

// Applications with huge trees (browsers, spreadsheets) are searched only this far: each node
// is a round trip on the bus.
constexpr int kNodeBudget = 20000;

// A null state set counts as lacking every state.
bool has(const StateSet& states, AtspiStateType state) {
    return states && atspi_state_set_contains(states.get(), state) != 0;
}

StateSet statesOf(AtspiAccessible* node) {
    return StateSet(atspi_accessible_get_state_set(node));
}

// Returns nothing when the call reports an error or gives no child. The error is freed either way.
std::optional<Accessible> childAt(AtspiAccessible* node, int index) {
    GError* raw = nullptr;
    Accessible child(atspi_accessible_get_child_at_index(node, index, &raw));
    const std::unique_ptr<GError, GErrorFree> error(raw);
    if (error || !child) {
        return std::nullopt;
    }
    return child;
}

// An error counts as no children, so callers' loops simply skip the node.
int childCount(AtspiAccessible* node) {
    GError* raw = nullptr;
    const int count = atspi_accessible_get_child_count(node, &raw);
    const std::unique_ptr<GError, GErrorFree> error(raw);
    return error ? 0 : count;
}

// Depth first through what is on screen; containers that manage their own descendants (tables,
// long lists) are not entered, since their children are made on demand and can be countless.
std::optional<Accessible> findFocused(AtspiAccessible* node, int& budget) {
    // The budget is passed by reference through the whole recursion, so each node visited anywhere
    // uses up one. Once it goes negative, every loop above stops too.
    if (--budget < 0) {
        return std::nullopt;
    }
    const StateSet states = statesOf(node);
    if (has(states, ATSPI_STATE_FOCUSED)) {
        // Takes an extra reference, because the caller's handle to this node is released when it
        // goes out of scope.
        return Accessible(static_cast<AtspiAccessible*>(g_object_ref(node)));
    }
    // Defunct nodes are skipped as well, since their children can no longer be read.
    if (has(states, ATSPI_STATE_MANAGES_DESCENDANTS) || has(states, ATSPI_STATE_DEFUNCT)) {
        return std::nullopt;
    }
    const int count = childCount(node);
    for (int i = 0; i < count && budget >= 0; ++i) {
        if (const auto child = childAt(node, i)) {
            if (auto found = findFocused(child->get(), budget)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

// The focused element of the active window of any application but this one.
std::optional<Accessible> focusedElement() {
    const Accessible desktop(atspi_get_desktop(0));
    if (!desktop) {
        return std::nullopt;
    }
    // An application whose process ID cannot be read is still searched; only a confirmed match
    // with this process is skipped.
    const auto self = static_cast<guint>(::getpid());
    int budget = kNodeBudget;
    const int applications = childCount(desktop.get());
    for (int a = 0; a < applications; ++a) {
        const auto application = childAt(desktop.get(), a);
        if (!application) {
            continue;
        }
        GError* raw = nullptr;
        const guint pid = atspi_accessible_get_process_id(application->get(), &raw);
        const std::unique_ptr<GError, GErrorFree> error(raw);
        if (!error && pid == self) {
            continue;
        }
        const int windows = childCount(application->get());
        for (int w = 0; w < windows; ++w) {
            const auto window = childAt(application->get(), w);
            // Only windows in the active state are searched, so a focused element in a background
            // window is never chosen.
            if (window && has(statesOf(window->get()), ATSPI_STATE_ACTIVE)) {
                if (auto found = findFocused(window->get(), budget)) {
                    return found;
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace

void AccessibilityInjector::insert(std::string_view text, std::stop_token /*stop*/) {
    // Held across initialisation, search and write, so that two insertions never use the library
    // at once.
    const std::lock_guard lock(mutex_);
    // 0: connected now, 1: already connected; anything else means no accessibility bus.
    if (const int status = atspi_init(); status != 0 && status != 1) {
        throw InjectionError::noFocusedElement();
    }
    const std::optional<Accessible> focused = focusedElement();
    if (!focused) {
        throw InjectionError::noFocusedElement();
    }
    // The editable state is checked first; the interface is then fetched and checked for null as
    // well.
    if (!has(statesOf(focused->get()), ATSPI_STATE_EDITABLE)) {
        throw InjectionError::attributeWriteFailed();
    }
    const std::unique_ptr<AtspiEditableText, GObjectUnref> editable(
        atspi_accessible_get_editable_text_iface(focused->get()));
    if (!editable) {
        throw InjectionError::attributeWriteFailed();
    }
    // Copied into a std::string to get a terminated C string for the call.
    const std::string contents(text);
    GError* raw = nullptr;
    const gboolean written =
        atspi_editable_text_set_text_contents(editable.get(), contents.c_str(), &raw);
    const std::unique_ptr<GError, GErrorFree> error(raw);
    // A write counts as failed if the library reports an error or returns false.
    if (error || written == 0) {
        throw InjectionError::attributeWriteFailed();
    }
}

}  // namespace parlo
