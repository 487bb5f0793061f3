#ifndef PARLO_APP_BUS_REMOTECOMMAND_HPP
#define PARLO_APP_BUS_REMOTECOMMAND_HPP

#include <ostream>
#include <string_view>

namespace parlo {

// `parlo toggle`, `parlo finish` and `parlo status`: the running application driven over the
// session bus, for desktops where Parlo cannot grab keys. Headless: no window, no display.
class RemoteCommand {
  public:
    // Exit status 0 when the running instance took the command (status prints its status line),
    // 1 with a message on `err` when none runs or it did not answer.
    static int run(std::string_view command, std::ostream& out, std::ostream& err);
};

}  // namespace parlo

#endif
