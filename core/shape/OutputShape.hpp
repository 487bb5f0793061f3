#ifndef PARLO_CORE_SHAPE_OUTPUTSHAPE_HPP
#define PARLO_CORE_SHAPE_OUTPUTSHAPE_HPP

#include <nlohmann/json_fwd.hpp>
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

// JSON object with the keys "id", "name", "instruction" and "isBuiltIn". Decoding requires all
// four with their types (three strings and a Boolean) and ignores other keys; anything else throws
// nlohmann::json::exception.
void to_json(nlohmann::json& json, const OutputShape& shape);
void from_json(const nlohmann::json& json, OutputShape& shape);

}  // namespace parlo

#endif
