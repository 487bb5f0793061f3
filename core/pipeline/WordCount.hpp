#ifndef PARLO_CORE_PIPELINE_WORDCOUNT_HPP
#define PARLO_CORE_PIPELINE_WORDCOUNT_HPP

#include <cstdint>
#include <string_view>

namespace parlo {

// The words of a text as the usage statistics count them: the pieces between runs of white space
// or line breaks (any Unicode white space), empty pieces not counted.
std::int64_t countWords(std::string_view text);

}  // namespace parlo

#endif
