#ifndef PARLO_CORE_INJECT_TEXTREADS_HPP
#define PARLO_CORE_INJECT_TEXTREADS_HPP

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>

namespace parlo {

// Whether the text a clipboard took last has been read yet, for Pasteboard::waitUntilTextRead:
// the clipboard numbers each text it takes, and whatever hands the text to a reader reports that
// number. Thread-safe: reads are reported where the clipboard serves them, the wait is elsewhere.
class TextReads {
  public:
    // A new text is on the clipboard, unread; returns its number.
    std::uint64_t textSet();
    // The text with this number was read. A report for an earlier text changes nothing.
    void textRead(std::uint64_t number);
    // Waits until the text set last has been read (true, also when that happened before the
    // call), `timeout` has passed or `stop` is requested (false). False without any text.
    bool waitUntilRead(std::chrono::nanoseconds timeout, std::stop_token stop);

  private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::uint64_t set_ = 0;   // the number of the text set last; 0 before the first
    std::uint64_t read_ = 0;  // the highest number read
};

}  // namespace parlo

#endif
