/*
 * Table-driven check of how each typed reader of UserDefaults answers for each kind of stored
 * value. Each row is checked on the instance that wrote it and again after reopening the file, so
 * the JSON round trip must keep every type. A second test shows that values the file cannot
 * represent are refused with invalid_argument and leave the stored value unchanged.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/settings/UserDefaults.hpp"
#include "core/util/CapturingLogger.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using Data = SettingsValue::Data;
using Dictionary = SettingsValue::Dictionary;
using StringMap = std::map<std::string, std::string>;

// One row per stored value, giving what each reader must return. `boolDefaultOn`/`boolDefaultOff`
// are boolean() with default true or false, and `integerDefault6` and `numberDefault1` use
// defaults 6 and 1.0.
struct ReadRule {
    const char* stored;
    std::optional<SettingsValue> value;  // nullopt: the key is absent
    bool boolDefaultOn;
    bool boolDefaultOff;
    std::int64_t integerDefault6;
    double numberDefault1;
    std::optional<std::string> string;
    std::optional<Data> data;
    StringMap dictionary;
};

// boolean() reads only a Bool, and integer() reads only an Int: Double 10.0 still gives the
// default 6. number() reads either, so Int 10 gives 10.0. Strings such as "10" or "false" are
// never converted. dictionary() is empty unless every value is a string.
const ReadRule readRules[] = {
    {"absent", std::nullopt, true, false, 6, 1.0, {}, {}, {}},
    {"Bool true", true, true, true, 6, 1.0, {}, {}, {}},
    {"Bool false", false, false, false, 6, 1.0, {}, {}, {}},
    {"Int 10", 10, true, false, 10, 10.0, {}, {}, {}},
    {"Int 0", 0, true, false, 0, 0.0, {}, {}, {}},
    {"Double 2.5", 2.5, true, false, 6, 2.5, {}, {}, {}},
    {"Double 10.0", 10.0, true, false, 6, 10.0, {}, {}, {}},
    {"String \"10\"", "10", true, false, 6, 1.0, "10", {}, {}},
    {"String \"false\"", "false", true, false, 6, 1.0, "false", {}, {}},
    {"String empty", "", true, false, 6, 1.0, "", {}, {}},
    {"Data", Data{1, 2, 3}, true, false, 6, 1.0, {}, Data{1, 2, 3}, {}},
    {"Dictionary of strings",
     Dictionary{{"com.example", "email"}},
     true,
     false,
     6,
     1.0,
     {},
     {},
     StringMap{{"com.example", "email"}}},
    {"Dictionary with an Int",
     Dictionary{{"a", "email"}, {"b", 3}},
     true,
     false,
     6,
     1.0,
     {},
     {},
     {}},
    {"Array", SettingsValue::Array{"a"}, true, false, 6, 1.0, {}, {}, {}},
};

// Calls every reader on the same key "key" and compares with the row.
void expectReads(const UserDefaults& defaults, const ReadRule& rule) {
    SCOPED_TRACE(rule.stored);
    EXPECT_EQ(defaults.object("key"), rule.value);
    EXPECT_EQ(defaults.boolean("key", true), rule.boolDefaultOn);
    EXPECT_EQ(defaults.boolean("key"), rule.boolDefaultOff);
    EXPECT_EQ(defaults.integer("key", 6), rule.integerDefault6);
    EXPECT_EQ(defaults.number("key", 1.0), rule.numberDefault1);
    EXPECT_EQ(defaults.string("key"), rule.string);
    EXPECT_EQ(defaults.data("key"), rule.data);
    EXPECT_EQ(defaults.dictionary("key"), rule.dictionary);
}

TEST(UserDefaultsReadRules, EachStoredTypeReadsTheSameBeforeAndAfterReopening) {
    for (const auto& rule : readRules) {
        // A fresh folder for each row, so no earlier row's file can leak in.
        const test::TempDir dir;
        CapturingLogger logger;
        const auto file = dir / "defaults.json";
        {
            UserDefaults defaults(file, logger);
            if (rule.value) {
                defaults.set("key", *rule.value);
            }
            expectReads(defaults, rule);
        }
        // The first instance has been destroyed, so this one sees only what reached the file.
        const UserDefaults reopened(file, logger);
        expectReads(reopened, rule);
        // No read in either pass logs anything, even for a type mismatch.
        EXPECT_TRUE(logger.lines().empty());
    }
}

TEST(UserDefaultsReadRules, ValuesTheFileCannotHoldAreRefusedAndNothingIsStored) {
    const test::TempDir dir;
    CapturingLogger logger;
    UserDefaults defaults(dir / "defaults.json", logger);
    defaults.set("key", "kept");

    // Rejected in turn: invalid UTF-8 text, a NaN, a dictionary with an invalid UTF-8 key, and an
    // invalid top-level key.
    EXPECT_THROW(defaults.set("key", std::string("\xff\xfe")), std::invalid_argument);
    EXPECT_THROW(defaults.set("key", std::numeric_limits<double>::quiet_NaN()),
                 std::invalid_argument);
    EXPECT_THROW(defaults.set("key", Dictionary{{"bad\xff", 1}}), std::invalid_argument);
    EXPECT_THROW(defaults.set("bad\xff", 1), std::invalid_argument);

    // A fresh instance still reads "kept", so none of the refused sets wrote anything to the file.
    EXPECT_EQ(UserDefaults(dir / "defaults.json", logger).string("key"), "kept");
}

}  // namespace
}  // namespace parlo
