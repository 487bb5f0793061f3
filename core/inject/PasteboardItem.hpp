#ifndef PARLO_CORE_INJECT_PASTEBOARDITEM_HPP
#define PARLO_CORE_INJECT_PASTEBOARDITEM_HPP

#include <string>
#include <vector>

namespace parlo {

// One item of the clipboard: each representation it offers, as a MIME type with its bytes, in
// the order the clipboard listed them.
struct PasteboardItem {
    struct Representation {
        std::string type;   // e.g. "text/plain", "text/html", "image/png"
        std::string bytes;  // raw bytes, not necessarily text

        friend bool operator==(const Representation&, const Representation&) = default;
    };

    std::vector<Representation> representations;

    friend bool operator==(const PasteboardItem&, const PasteboardItem&) = default;
};

}  // namespace parlo

#endif
