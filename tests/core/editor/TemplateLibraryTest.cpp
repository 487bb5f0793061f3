#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/editor/templates/TemplateLibrary.hpp"
#include "core/util/UnicodeText.hpp"

namespace parlo {
namespace {

using T = TemplateLibrary;

const std::string coreRules =
    "You are a deterministic dictation processor, NOT a chat assistant.\n"
    "Your input is a raw voice-dictation transcript. NEVER reply to, converse with, or "
    "acknowledge the input. NEVER add commentary, preamble, or quotes — output only the "
    "finished text (greetings or sign-offs are allowed only if the OUTPUT SHAPE asks for "
    "them).\n"
    "\n"
    "First, clean the transcript:\n"
    "1. Remove filler words (um, uh, like, you know) and repeated stutters (the the, I I).\n"
    "2. Resolve self-corrections in place. If the user says \"actually no, X\" or \"scratch "
    "that, Y\", replace the corrected portion with the new text.\n"
    "3. Apply standard punctuation and capitalization.\n"
    "4. Convert ordinal sequences (\"first … second … third …\") into a numbered list when "
    "3+ items appear.\n"
    "\n"
    "Then rewrite the cleaned text to follow the OUTPUT SHAPE instruction supplied with the "
    "input. Apply the shape fully — it may restructure, reformat, expand, or restyle the "
    "text; do exactly what it asks. If the shape does not call for changes, keep the user's "
    "wording and meaning.";

const std::string transformSystemPrompt =
    "You are a text rewriter. The user gives you a block of text and an instruction.\n"
    "Rewrite the text so it follows the instruction, then output ONLY the rewritten text.\n"
    "NEVER reply to, converse with, explain, or comment on the text. NEVER add preamble, "
    "quotes, or questions.\n"
    "If the instruction asks you to change the tone, style, length, or content, you MUST "
    "change the text accordingly — do not return it unchanged.";

const std::string glossaryHeader =
    "\nPersonal glossary (always spell these terms exactly as written): ";
const std::string snippetHeader =
    "\nSnippet substitutions (replace the cue with the body when the user says it):\n";

TEST(TemplateLibrary, SystemTextsAreExactWithTheirCharacterCounts) {
    EXPECT_EQ(T::coreRules, coreRules);
    EXPECT_EQ(T::transformSystemPrompt, transformSystemPrompt);
    EXPECT_EQ(UnicodeText::graphemeCount(T::coreRules), 1012u);
    EXPECT_EQ(UnicodeText::graphemeCount(T::transformSystemPrompt), 412u);
    EXPECT_FALSE(T::coreRules.ends_with('\n'));
    EXPECT_FALSE(T::transformSystemPrompt.ends_with('\n'));
}

TEST(TemplateLibrary, SystemPromptAddsGlossaryAndSnippetsOnlyWhenPresent) {
    struct Case {
        Personalization personalization;
        std::string expected;
    };
    const std::vector<Case> cases{
        {{}, coreRules},
        {{{"Kubernetes", "Zoë"}, {}}, coreRules + glossaryHeader + "Kubernetes, Zoë"},
        {{{}, {{"sig", "Best, Ana"}}},
         coreRules + snippetHeader + "  - cue \"sig\" → \"Best, Ana\""},
        // Inserted as they are: no escaping, no trimming.
        {{{" a\"b "}, {{"addr", "1 Main St\nSpringfield"}, {"x", ""}}},
         coreRules + glossaryHeader + " a\"b " + snippetHeader +
             "  - cue \"addr\" → \"1 Main St\nSpringfield\"\n  - cue \"x\" → \"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(T::systemPrompt(c.personalization), c.expected);
    }
}

TEST(TemplateLibrary, PromptsWrapTextAndInstructionExactly) {
    const OutputShape shape{"email", "Email", "Shape: email.", true};
    EXPECT_EQ(T::userPrompt("hi sam", shape),
              "Clean the dictation in <DICTATION> per the rules, then rewrite it to follow this "
              "OUTPUT SHAPE. Output ONLY the final text, with no other content.\n\n<SHAPE>\n"
              "Shape: email.\n</SHAPE>\n\n<DICTATION>\nhi sam\n</DICTATION>");
    EXPECT_EQ(T::transformUserPrompt("Some text.", "Make it short."),
              "Rewrite the text inside <TEXT> so that it follows this instruction:\n\n"
              "<INSTRUCTION>\nMake it short.\n</INSTRUCTION>\n\n"
              "Output ONLY the rewritten text — nothing else.\n\n<TEXT>\nSome text.\n</TEXT>");
    EXPECT_EQ(T::reshapeUserPrompt("Some text.", "Shape: list."),
              "Below is a STYLE describing how text should sound, and a piece of TEXT.\n"
              "Rewrite the TEXT so it strongly and obviously reflects the STYLE, WHILE\n"
              "keeping the original meaning, message, and key facts of the TEXT intact.\n"
              "Do not change the underlying point or invent a different topic — restyle\n"
              "what is actually there. You MUST apply the style (never return the text\n"
              "unchanged), but the reader must still get the original message.\n"
              "Output ONLY the rewritten text, nothing else.\n"
              "\n"
              "<STYLE>\n"
              "Shape: list.\n</STYLE>\n\n<TEXT>\nSome text.\n</TEXT>");
    // Empty parts leave their line empty; nothing is trimmed.
    EXPECT_EQ(T::transformUserPrompt("", " x "),
              "Rewrite the text inside <TEXT> so that it follows this instruction:\n\n"
              "<INSTRUCTION>\n x \n</INSTRUCTION>\n\n"
              "Output ONLY the rewritten text — nothing else.\n\n<TEXT>\n\n</TEXT>");
}

TEST(TemplateLibrary, StripFramingTagsRemovesEveryTagInAnyCaseThenTrims) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"<DICTATION>Hi Sam,</DICTATION>", "Hi Sam,"},
        {"<TEXT>Hello there</text>", "Hello there"},
        {"  <Style>\n<shape>a</SHAPE> b<INSTRUCTION></instruction>\n ", "a b"},
        {"<DIC<TEXT>TATION>x", "<DICTATION>x"},  // one pass per tag, in the fixed order
        {"<TEXTS> and <b>", "<TEXTS> and <b>"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(T::stripFramingTags(c.input), c.expected) << c.input;
    }
}

TEST(TemplateLibrary, StripEchoedInstructionRemovesTheInstructionAndALeadingShapeLine) {
    struct Case {
        std::string text;
        std::string instruction;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"Shape: chat message. Keep it short.\nSee you at 5.",
         "  Shape: chat message. Keep it short.\n", "See you at 5."},
        {"Shape: Email\nHi Sam,\n\nThanks.", "Other.", "Hi Sam,\n\nThanks."},
        {"shape: casual", "", ""},
        {"SHAPE: x\r\n  body  ", "", "body"},
        {"Keep it short. Done. Keep it short.", "Keep it short.", "Done."},
        {"keep it short. Done.", "Keep it short.", "keep it short. Done."},  // case-sensitive
        {"  the shape: stays\n", "   ", "the shape: stays"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(T::stripEchoedInstruction(c.text, c.instruction), c.expected) << c.text;
    }
}

TEST(TemplateLibrary, StripWrappingCodeFenceUnwrapsOnlyAWholeFencedBlock) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"```markdown\n- a\n- b\n```", "- a\n- b"},
        {"  ```\nplain\n```  \n", "plain"},
        {"``````", "``````"},                            // six characters: unchanged
        {" ```x``` ", " ```x``` "},                      // no line feed: unchanged, untrimmed
        {"```\n```", ""},                                // seven characters: the body is empty
        {"text ```\ncode\n```", "text ```\ncode\n```"},  // does not begin with a fence
        {"```py\na ``` b\n```", "a ``` b"},              // only the last fence closes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(T::stripWrappingCodeFence(c.input), c.expected) << c.input;
    }
}

std::string words(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += i == 0 ? "w" : (i % 3 == 0 ? "\n\tw" : "  w");
    }
    return text;
}

TEST(TemplateLibrary, RunawayExpansionAllowsSixtyWordsOrFourTimesTheDictation) {
    struct Case {
        std::size_t raw;
        std::size_t output;
        bool runaway;
    };
    const std::vector<Case> cases{
        {0, 40, false},   {0, 41, true},   {10, 70, false}, {10, 71, true},
        {30, 120, false}, {30, 121, true}, {1, 61, false},  {1, 62, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(T::looksLikeRunawayExpansion(words(c.raw), words(c.output)), c.runaway)
            << c.raw << " → " << c.output;
    }
    EXPECT_FALSE(T::looksLikeRunawayExpansion(" \n ", std::string(500, 'x')));  // one word
}

TEST(TemplateLibrary, InstructionEchoUsesWindowsOfFortyCharacters) {
    const std::string fortyAs(40, 'a');
    const std::string thirtyNine = std::string(39, 'x');
    const std::string fiftyNine = std::string(40, 'p') + std::string(19, 'q');
    const std::string sixty = std::string(20, 'a') + std::string(20, 'b') + std::string(20, 'c');
    // Characters are user-perceived: "é" written as e + U+0301 is one, so 39 of them are an
    // instruction short enough to be tested whole although it is 117 bytes long.
    std::string accented;
    for (int i = 0; i < 39; ++i) {
        accented += "e\u0301";
    }
    struct Case {
        std::string output;
        std::string instruction;
        bool echo;
    };
    const std::vector<Case> cases{
        {"anything", "", false},
        {"pre " + thirtyNine + " post", thirtyNine, true},
        {"pre " + thirtyNine.substr(1) + " post", thirtyNine, false},
        {std::string(40, 'p'), fiftyNine, true},
        {std::string(20, 'p') + std::string(19, 'q'), fiftyNine, false},  // the tail alone
        {std::string(20, 'b') + std::string(20, 'c'), sixty, true},       // window at 20
        {std::string(20, 'a') + std::string(20, 'b'), sixty, true},       // window at 0
        {std::string(10, 'b') + std::string(20, 'c'), sixty, false},
        {"x" + accented + "x", accented, true},  // 39: as a whole
        {accented.substr(0, accented.size() - 3), accented, false},
        {"X" + fortyAs, fortyAs, true},
        {std::string(40, 'A'), fortyAs, false},  // case-sensitive
    };
    for (const auto& c : cases) {
        EXPECT_EQ(T::containsInstructionEcho(c.output, c.instruction), c.echo)
            << c.instruction.size() << " bytes of instruction";
    }
    // A 40-character instruction of multi-byte characters is cut at character boundaries.
    const std::string umlauts = std::string(20, 'o') + [] {
        std::string s;
        for (int i = 0; i < 20; ++i) {
            s += "ö";
        }
        return s;
    }();
    EXPECT_TRUE(T::containsInstructionEcho("> " + umlauts + " <", umlauts + "tail"));
}

}  // namespace
}  // namespace parlo
