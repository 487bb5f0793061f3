#include "core/shape/OutputShape.hpp"

#include <nlohmann/json.hpp>

namespace parlo {

void to_json(nlohmann::json& json, const OutputShape& shape) {
    json = nlohmann::json{{"id", shape.id},
                          {"name", shape.name},
                          {"instruction", shape.instruction},
                          {"isBuiltIn", shape.isBuiltIn}};
}

// at() throws for a missing key and get<>() for a wrong type (nlohmann never turns a number into
// a string or a Boolean).
void from_json(const nlohmann::json& json, OutputShape& shape) {
    OutputShape decoded;
    decoded.id = json.at("id").get<std::string>();
    decoded.name = json.at("name").get<std::string>();
    decoded.instruction = json.at("instruction").get<std::string>();
    decoded.isBuiltIn = json.at("isBuiltIn").get<bool>();
    shape = std::move(decoded);
}

}  // namespace parlo
