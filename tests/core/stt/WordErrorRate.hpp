/*
 * Test helpers that split text into whitespace-separated words and count word-level edits between
 * a reference and a hypothesis.
 */
#ifndef PARLO_TESTS_CORE_STT_WORDERRORRATE_HPP
#define PARLO_TESTS_CORE_STT_WORDERRORRATE_HPP

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace parlo::test {

inline std::vector<std::string> words(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> result;
    for (std::string word; in >> word;) {
        result.push_back(word);
    }
    return result;
}

// Substitutions, deletions and insertions that turn `reference` into `hypothesis`, word by word.
inline std::size_t wordErrors(std::string_view reference, std::string_view hypothesis) {
    const std::vector<std::string> ref = words(reference);
    const std::vector<std::string> hyp = words(hypothesis);
    // Word-level edit distance kept in two rows. previous[j] is the cost of turning the reference
    // words so far into the first j hypothesis words, and row 0 is j insertions.
    std::vector<std::size_t> previous(hyp.size() + 1);
    for (std::size_t j = 0; j <= hyp.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= ref.size(); ++i) {
        std::vector<std::size_t> current(hyp.size() + 1);
        // Column 0 is i deletions.
        current[0] = i;
        for (std::size_t j = 1; j <= hyp.size(); ++j) {
            const std::size_t substitution = previous[j - 1] + (ref[i - 1] == hyp[j - 1] ? 0 : 1);
            // For example, "a b c" against "a c" costs 1, a single deletion.
            current[j] = std::min({substitution, previous[j] + 1, current[j - 1] + 1});
        }
        previous = std::move(current);
    }
    // An empty reference yields the hypothesis word count.
    return previous[hyp.size()];
}

}  // namespace parlo::test

#endif
