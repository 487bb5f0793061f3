#ifndef PARLO_CORE_SHAPE_APPCONTEXTPROVIDER_HPP
#define PARLO_CORE_SHAPE_APPCONTEXTPROVIDER_HPP

#include <optional>
#include <string>

namespace parlo {

// Names the application the user is typing into.
class AppContextProvider {
  public:
    virtual ~AppContextProvider() = default;

    // The focused application's id (its "bundle identifier"), or nullopt when there is none.
    virtual std::optional<std::string> currentBundleID() = 0;
};

}  // namespace parlo

#endif
