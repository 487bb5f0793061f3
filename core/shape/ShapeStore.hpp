#ifndef PARLO_CORE_SHAPE_SHAPESTORE_HPP
#define PARLO_CORE_SHAPE_SHAPESTORE_HPP

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/UserDefaults.hpp"
#include "core/shape/OutputShape.hpp"

namespace parlo {

// The output shapes: the five built-ins (whose instructions the user may change) and the user's
// own. Everything lives in the settings and is read at each call, so every read sees the latest
// write. Reads are tolerant: unreadable entries read as absent.
class ShapeStore {
  public:
    static constexpr std::string_view customShapesKey = "customShapes";
    static constexpr std::string_view instructionsKey = "shapeInstructions";

    explicit ShapeStore(UserDefaults& defaults) : defaults_(defaults) {}

    // Prompt, Email, Message, List, Generic with their default instructions; the listing order.
    static const std::vector<OutputShape>& builtIns();
    static const std::set<std::string, std::less<>>& builtInIDs();
    static std::optional<std::string> builtInDefaultInstruction(std::string_view id);

    // The built-ins with the user's instructions, then the custom shapes in creation order.
    std::vector<OutputShape> allShapes() const;
    std::optional<OutputShape> shape(std::string_view id) const;
    // The shape's instruction; Generic's default one for an unknown id.
    std::string instruction(std::string_view id) const;

    // Stores a new custom shape under "custom." + a new UUID. Throws std::invalid_argument,
    // storing nothing, when the name or instruction is not UTF-8 text.
    OutputShape addCustom(std::string name, std::string instruction);
    // A built-in keeps its name; its instruction is stored only while it differs from the default.
    // An unknown id changes nothing.
    void update(std::string_view id, std::optional<std::string> name,
                std::optional<std::string> instruction);
    void resetInstruction(std::string_view id);
    // Built-ins are never deleted. Applications that used the shape lose their override.
    void deleteCustom(std::string_view id);

  private:
    std::vector<OutputShape> readCustomShapes() const;
    void writeCustomShapes(const std::vector<OutputShape>& shapes);
    void writeInstructions(const std::map<std::string, std::string>& instructions);

    UserDefaults& defaults_;
};

}  // namespace parlo

#endif
