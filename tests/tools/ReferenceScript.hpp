#ifndef PARLO_TESTS_TOOLS_REFERENCESCRIPT_HPP
#define PARLO_TESTS_TOOLS_REFERENCESCRIPT_HPP

#include <string>
#include <vector>

namespace parlo::test {

// Runs tests/tools/whisper_reference.py with Debian's Python and NumPy.
class ReferenceScript {
  public:
    // Throws std::runtime_error when the script cannot start or fails.
    static void run(const std::vector<std::string>& arguments);
};

}  // namespace parlo::test

#endif
