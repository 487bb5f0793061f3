/*
 * Checks TranscribeOptions::parse on whole argument lists: which file, engine, model, output and
 * flags it takes, which lists it refuses with std::invalid_argument, and the exact message for an
 * unknown Whisper model.
 */
#include <vector>

#include <gtest/gtest.h>

#include "cli/TranscribeOptions.hpp"

namespace parlo {
namespace {

TranscribeOptions parse(std::vector<std::string_view> arguments) {
    return TranscribeOptions::parse(arguments);
}

TEST(TranscribeOptions, ReadsTheFileAndEachOptionInEitherSpelling) {
    const auto all = parse({"--engine", "whisper", "talk.m4a", "--model=openai_whisper-base.en",
                            "--polish", "-o", "out.txt"});
    EXPECT_EQ(all.file, "talk.m4a");
    EXPECT_EQ(all.engine, "whisper");
    EXPECT_EQ(all.model, "openai_whisper-base.en");
    EXPECT_TRUE(all.polish);
    EXPECT_EQ(all.output, "out.txt");

    const auto plain = parse({"talk.m4a"});
    EXPECT_EQ(plain.engine, std::nullopt);
    EXPECT_EQ(plain.model, std::nullopt);
    EXPECT_FALSE(plain.polish);
    EXPECT_EQ(plain.output, std::nullopt);

    // The "--name=value" form works like the two-word form, and options may come before the file.
    EXPECT_EQ(parse({"--output=x.txt", "--engine=system", "a.wav"}).output, "x.txt");
    // After "--", an argument starting with a dash is the file name.
    EXPECT_EQ(parse({"--", "--odd-name.wav"}).file, "--odd-name.wav");
    EXPECT_EQ(parse({"--", "-"}).file, "-");                      // a file named "-"
    // "-" as the output means standard output, so no output path is set.
    EXPECT_EQ(parse({"a.wav", "-o", "-"}).output, std::nullopt);  // standard output
    EXPECT_TRUE(parse({"--help"}).help);
}

TEST(TranscribeOptions, RejectsWhatMakesNoSense) {
    // Each of these throws: no file, two files, an unknown engine, an option with no value or an
    // empty one, an unknown option, a model with the system engine, a bare "-" as the file, and a
    // model name that is not in the list.
    const std::vector<std::vector<std::string_view>> wrong{
        {},
        {"a.wav", "b.wav"},
        {"a.wav", "--engine", "pocketsphinx"},
        {"a.wav", "--engine"},
        {"a.wav", "--model="},
        {"a.wav", "-o", ""},
        {"a.wav", "--fast"},
        {"a.wav", "--engine", "system", "--model", "openai_whisper-base.en"},
        {"-"},
        {"a.wav", "--model", "tiny"},
    };
    for (const auto& arguments : wrong) {
        EXPECT_THROW(parse(arguments), std::invalid_argument) << arguments.size();
    }
    try {
        parse({"a.wav", "--model", "no-such-model"});
        FAIL();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "there is no Whisper model 'no-such-model'; the models are "
                     "openai_whisper-large-v3-turbo, openai_whisper-large-v3 and "
                     "openai_whisper-base.en");
    }
}

}  // namespace
}  // namespace parlo
