#ifndef PARLO_CORE_HISTORY_HISTORYEXPORT_HPP
#define PARLO_CORE_HISTORY_HISTORYEXPORT_HPP

#include <string>
#include <vector>

#include "core/history/HistoryRecord.hpp"
#include "core/util/Clock.hpp"

namespace parlo {

// The history as one plain-text file the user can keep (unencrypted, so the History tab says
// so next to the control). Times are local.
class HistoryExport {
  public:
    // "Parlo dictation history (N entries)", an empty line, then per record, in the given order:
    //   [yyyy-MM-dd HH:mm]  App: <bundle id or —> · Shape: <shape name>
    //   Raw:      <raw>
    //   Polished: <polished>
    //   ─────
    // Every line ends with a line feed; texts are written as they are.
    static std::string plainText(const std::vector<HistoryRecord>& records);
    // "Parlo-history-yyyy-MM-dd.txt" for the local day of `today`.
    static std::string suggestedFileName(Clock::TimePoint today);
};

}  // namespace parlo

#endif
