#ifndef PARLO_CORE_SHAPE_OUTPUTSHAPE_HPP
#define PARLO_CORE_SHAPE_OUTPUTSHAPE_HPP

#include <string>

namespace parlo {

// A named instruction that says how polished text should look in the target application.
struct OutputShape {
    std::string id;  // a built-in id ("prompt", "email", …) or "custom." + a UUID string
    std::string name;
    std::string instruction;
    bool isBuiltIn = false;

    friend bool operator==(const OutputShape&, const OutputShape&) = default;
};

}  // namespace parlo

#endif
