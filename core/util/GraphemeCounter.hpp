#ifndef PARLO_CORE_UTIL_GRAPHEMECOUNTER_HPP
#define PARLO_CORE_UTIL_GRAPHEMECOUNTER_HPP

#include <cstddef>
#include <memory>
#include <string_view>

namespace parlo {

// Counts user-perceived characters (extended grapheme clusters) of UTF-8 text: "é" written as
// e + U+0301, or a flag made of two regional indicators, counts once. Keeps its ICU iterator
// between calls, so one counter serves many texts; not thread-safe.
class GraphemeCounter {
  public:
    GraphemeCounter();
    ~GraphemeCounter();
    GraphemeCounter(const GraphemeCounter&) = delete;
    GraphemeCounter& operator=(const GraphemeCounter&) = delete;

    std::size_t count(std::string_view text);

  private:
    struct Iterator;
    std::unique_ptr<Iterator> iterator_;
};

}  // namespace parlo

#endif
