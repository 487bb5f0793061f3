#include <gtest/gtest.h>

#include "core/pipeline/WordCount.hpp"

namespace parlo {
namespace {

TEST(WordCount, CountsPiecesBetweenRunsOfWhiteSpace) {
    struct Case {
        const char* text;
        std::int64_t words;
    };
    const Case cases[] = {
        {"", 0},
        {"   \n\t ", 0},
        {"one", 1},
        {"  two  words  ", 2},
        {"line\nbreaks\r\nand\ttabs", 4},
        {"no\u00a0break and\u3000ideographic\u2028separators", 5},  // Unicode spaces separate
        {"caf\u00e9 na\u00efve", 2},
        {"bad \xff byte", 3},  // a byte that is not UTF-8 belongs to a word
    };
    for (const Case& c : cases) {
        EXPECT_EQ(countWords(c.text), c.words) << c.text;
    }
}

}  // namespace
}  // namespace parlo
