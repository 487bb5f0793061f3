#ifndef PARLO_CLI_PROGRESSLINE_HPP
#define PARLO_CLI_PROGRESSLINE_HPP

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace parlo {

// What a long command is doing, on standard error. On a terminal a percentage is redrawn in
// place; elsewhere (a log file, a pipe) it is written as a line every ten percent. Safe from
// any thread.
class ProgressLine {
  public:
    ProgressLine(std::ostream& err, bool terminal) : err_(err), terminal_(terminal) {}
    ~ProgressLine() { finish(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void update(std::string_view label, double fraction);
    // A line of its own (after ending a redrawn one).
    void note(std::string_view line);
    // Ends a redrawn line, so that what follows starts on a line of its own.
    void finish();

  private:
    void finishLocked();

    std::mutex mutex_;
    std::ostream& err_;
    const bool terminal_;
    bool open_ = false;
    int shown_ = -1;  // the last percentage (terminal) or tenth (elsewhere) written
    std::string label_;
};

}  // namespace parlo

#endif
