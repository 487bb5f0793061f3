#ifndef PARLO_CORE_PIPELINE_TRANSCRIBEERRORTEXT_HPP
#define PARLO_CORE_PIPELINE_TRANSCRIBEERRORTEXT_HPP

#include <exception>
#include <string>

namespace parlo {

// The sentence a user is shown when a file could not be transcribed.
std::string describeTranscribeError(const std::exception_ptr& error);

}  // namespace parlo

#endif
