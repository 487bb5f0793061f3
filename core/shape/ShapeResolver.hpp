#ifndef PARLO_CORE_SHAPE_SHAPERESOLVER_HPP
#define PARLO_CORE_SHAPE_SHAPERESOLVER_HPP

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings/UserDefaults.hpp"

namespace parlo {

// Maps an application id (the "bundle identifier": on Linux the GTK application id, the desktop
// file id or the WM_CLASS class) to a shape id: the user's choice first, then the built-in table
// of well-known applications, else "generic". Ids compare exactly, case included.
class ShapeResolver {
  public:
    static constexpr std::string_view userDefaultsKey = "shapeOverrides";

    explicit ShapeResolver(UserDefaults& defaults) : defaults_(defaults) {}

    // Only an id: the caller looks the shape up and falls back to Generic when it is gone.
    std::string shapeForBundleID(const std::optional<std::string>& bundleID) const;
    void setOverride(std::string_view shapeID, std::string_view bundleID);
    void removeOverride(std::string_view bundleID);
    // Forgets every application that chose the shape (which is being deleted).
    void removeOverridesUsing(std::string_view shapeID);
    // Unreadable overrides (any value not a string) read as none.
    std::map<std::string, std::string> allOverrides() const;
    static const std::map<std::string, std::string, std::less<>>& allDefaults();

  private:
    // Removes the key when nothing is left.
    void writeOverrides(const std::map<std::string, std::string>& overrides);

    UserDefaults& defaults_;
};

}  // namespace parlo

#endif
