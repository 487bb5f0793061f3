#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/editor/DeterministicFallbackEditor.hpp"

namespace parlo {
namespace {

const OutputShape email{"email", "Email", "Shape: email.", true};

std::string edited(const std::string& text) {
    DeterministicFallbackEditor editor;
    return editor.edit({text, {}}, email, Personalization{{"Kubernetes"}, {{"sig", "Best"}}});
}

TEST(DeterministicFallbackEditor, CleansFillersStuttersCapitalAndPunctuation) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"um so uh like I I I went to the the store", "So I went to the store."},
        {"I um I think", "I think."},
        {"Um, well", "Um, well."},
        {"", ""},
        {" \t\n ", ""},
        {"um uh like", ""},
        {"UMM Uhh LIKE ok", "Ok."},
        {"hello,", "Hello,"},
        {"Really?", "Really?"},
        {"a; b:", "A; b:"},
        {"first line\nsecond line", "First line second line."},
        {"The the THE end", "The end."},
        {"the The the", "The."},
        {"42 is the answer", "42 is the answer."},
        {"\"quoted\" text", "\"quoted\" text."},
        {"kubernetes sig", "Kubernetes sig."},  // glossary and snippets are not applied
    };
    for (const auto& c : cases) {
        EXPECT_EQ(edited(c.input), c.expected) << c.input;
    }
}

// Splitting, lower-casing and the capital follow Unicode, not ASCII.
TEST(DeterministicFallbackEditor, FollowsUnicodeRules) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"émile ÉMILE est là", "Émile est là."},
        {"straße STRASSE", "Straße STRASSE."},  // "straße" lower-cases to itself, not "strasse"
        {"ßo gut", "SSo gut."},                 // the upper-case form may be longer
        {"ǆungla", "Ǆungla."},                  // the upper-case form, not the title-case one
        {"über\u00A0alles\u2003und\u2028mehr", "Über alles und mehr."},
        {"ΣΟΦΙΑ σοφια", "ΣΟΦΙΑ."},
        {"ıi İ", "Ii İ."},                // no Turkish rules: dotless ı upper-cases to I
        {"e\u0301cole", "E\u0301cole."},  // the first character is the whole cluster
        {"fin.\u0301", "Fin.\u0301."},    // a period carrying a mark is not a period
        {"UM", ""},
        {"like\u3000uh", ""},
        {"\xFFok \xFFok\xC3", "\xFFok \xFFok\xC3."},  // bytes that are not UTF-8 are kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(edited(c.input), c.expected) << c.input;
    }
}

TEST(DeterministicFallbackEditor, CannotRewriteOrReshapeAndWarmsUpAtOnce) {
    DeterministicFallbackEditor editor;
    editor.prewarm();
    try {
        editor.rewrite("text", RewriteAction::shorter);
        ADD_FAILURE() << "rewrite returned";
    } catch (const AIEditorError& error) {
        EXPECT_EQ(error, AIEditorError::unavailable());
    }
    try {
        editor.reshape("text", email);
        ADD_FAILURE() << "reshape returned";
    } catch (const AIEditorError& error) {
        EXPECT_EQ(error, AIEditorError::unavailable());
    }
}

TEST(AIEditorError, EqualOnlyForTheSameCaseAndReason) {
    EXPECT_EQ(AIEditorError::modelFailed("x"), AIEditorError::modelFailed("x"));
    EXPECT_NE(AIEditorError::modelFailed("x"), AIEditorError::modelFailed("y"));
    EXPECT_NE(AIEditorError::modelFailed(""), AIEditorError::unavailable());
    EXPECT_EQ(AIEditorError::unavailable(), AIEditorError::unavailable());
    EXPECT_STREQ(AIEditorError::modelFailed("timed out").what(),
                 "modelFailed(reason: \"timed out\")");
}

}  // namespace
}  // namespace parlo
