#ifndef PARLO_APP_BUS_SINGLEINSTANCE_HPP
#define PARLO_APP_BUS_SINGLEINSTANCE_HPP

#include <QString>
#include <memory>

#include "app/bus/BusInterface.hpp"

namespace parlo {

// One Parlo per session: the running instance owns the bus name and serves its interface there.
class SingleInstance {
  public:
    enum class Claim {
        owned,        // this process is the instance
        taken,        // another process is; hand over to it
        unreachable,  // no session bus: run alone, without the remote control
    };

    // Serves `interface` (which must outlive this object) and claims the name. The object is
    // served before the name appears, so nobody can reach the name without it.
    static std::unique_ptr<SingleInstance> claim(BusInterface& interface, Claim& outcome,
                                                 QString& error);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Asks the running instance to come forward (onboarding or settings); false when it did not
    // answer.
    static bool handOver(QString& error);

  private:
    SingleInstance() = default;
};

}  // namespace parlo

#endif
