#ifndef PARLO_CORE_VIEW_MODELSTATUSLINE_HPP
#define PARLO_CORE_VIEW_MODELSTATUSLINE_HPP

#include <optional>
#include <string>

namespace parlo {

// The tray menu's line about the speech model: empty once the model is ready, the download's
// whole percent while it is known, else what the selected engine is waiting for.
std::string modelStatusLine(bool modelReady, std::optional<double> progress, bool whisperSelected);

}  // namespace parlo

#endif
