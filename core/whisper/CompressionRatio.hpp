#ifndef PARLO_CORE_WHISPER_COMPRESSIONRATIO_HPP
#define PARLO_CORE_WHISPER_COMPRESSIONRATIO_HPP

#include <string_view>

namespace parlo {

// The size of `text` over the size of its zlib compression (default level): a decoder stuck
// repeating itself produces text that compresses far better than language does.
double compressionRatio(std::string_view text);

}  // namespace parlo

#endif
