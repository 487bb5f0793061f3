#include "platform/linux/SpareKeycodes.hpp"

#include <algorithm>
#include <memory>
#include <thread>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XKBstr.h>

namespace parlo {
namespace {

struct XFreeDeleter {
    void operator()(void* data) const { XFree(data); }
};

}  // namespace

SpareKeycodes::SpareKeycodes(_XDisplay* display, std::chrono::milliseconds settleTime)
    : display_(display), settleTime_(settleTime) {
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(display_, &minKeycode, &maxKeycode);
    int perKeycode = 0;
    const std::unique_ptr<KeySym, XFreeDeleter> map(XGetKeyboardMapping(
        display_, static_cast<KeyCode>(minKeycode), maxKeycode - minKeycode + 1, &perKeycode));
    keyboard_.reset(XkbGetMap(display_, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd));
    if (!map || !keyboard_) {
        return;
    }
    for (int keycode = minKeycode; keycode <= maxKeycode; ++keycode) {
        const KeySym* row = map.get() + (keycode - minKeycode) * perKeycode;
        if (std::all_of(row, row + perKeycode, [](KeySym symbol) { return symbol == NoSymbol; })) {
            spare_.push_back(static_cast<unsigned char>(keycode));
        }
    }
}

SpareKeycodes::~SpareKeycodes() {
    if (written_.empty()) {
        return;
    }
    std::this_thread::sleep_for(settleTime_);
    std::map<unsigned char, unsigned long> empty;
    for (const unsigned char keycode : written_) {
        empty[keycode] = NoSymbol;
    }
    writeMapping(empty);
    XSync(display_, False);
}

unsigned char SpareKeycodes::keycodeFor(unsigned long keysym,
                                        std::span<const unsigned long> upcoming) {
    if (const auto found = lent_.find(keysym); found != lent_.end()) {
        return found->second;
    }
    if (spare_.empty()) {
        return 0;
    }
    if (lent_.size() == spare_.size()) {
        std::this_thread::sleep_for(settleTime_);
        lent_.clear();
    }
    lend(keysym, upcoming);
    return lent_.at(keysym);
}

void SpareKeycodes::lend(unsigned long keysym, std::span<const unsigned long> upcoming) {
    std::map<unsigned char, unsigned long> mapping;
    const auto lendOne = [&](unsigned long symbol) {
        if (lent_.size() < spare_.size() && symbol != NoSymbol && !lent_.contains(symbol)) {
            const unsigned char keycode = spare_[lent_.size()];
            lent_.emplace(symbol, keycode);
            mapping.emplace(keycode, symbol);
            if (std::find(written_.begin(), written_.end(), keycode) == written_.end()) {
                written_.push_back(keycode);
            }
        }
    };
    lendOne(keysym);
    for (const unsigned long symbol : upcoming) {
        lendOne(symbol);
    }
    writeMapping(mapping);
    // Some clients fetch the new keymap a moment after they hear of it rather than before the
    // next event, and would read the first keys with the old (empty) meaning.
    XSync(display_, False);
    std::this_thread::sleep_for(settleTime_ / 4);
}

void SpareKeycodes::writeMapping(const std::map<unsigned char, unsigned long>& mapping) {
    if (mapping.empty()) {
        return;
    }
    XkbMapChangesRec changes{};
    for (const auto& [keycode, keysym] : mapping) {
        // One group (a key with fewer groups than the active layout wraps to its first) of the
        // alphabetic type with the keysym on both levels: Shift and Caps Lock pick a level and
        // are used up by it, so neither changes the character (on a one-level key, clients
        // upper-case letters themselves while Caps Lock is on).
        int alphabetic = XkbAlphabeticIndex;
        const int groups = keysym == NoSymbol ? 0 : 1;
        if (XkbChangeTypesOfKey(keyboard_.get(), keycode, groups, XkbGroup1Mask, &alphabetic,
                                &changes) != Success) {
            continue;
        }
        if (groups != 0) {
            KeySym* const levels = XkbResizeKeySyms(keyboard_.get(), keycode, 2);
            levels[0] = keysym;
            levels[1] = keysym;
        }
    }
    changes.changed |= XkbKeySymsMask;
    changes.first_key_sym = mapping.begin()->first;
    changes.num_key_syms =
        static_cast<unsigned char>(mapping.rbegin()->first - mapping.begin()->first + 1);
    XkbChangeMap(display_, keyboard_.get(), &changes);
}

void SpareKeycodes::XkbFree::operator()(_XkbDesc* keyboard) const {
    XkbFreeKeyboard(keyboard, 0, True);
}

}  // namespace parlo
