/*
 * Tests ShapeStore, which keeps five built-in output shapes and any custom shapes in the shared
 * UserDefaults. Edits to a built-in's instruction live in a dictionary under `instructionsKey`,
 * and only while they differ from the default. Custom shapes are a JSON array stored as bytes
 * under `customShapesKey`. Deleting a custom shape also clears ShapeResolver overrides that point
 * to it. Unreadable stored values read as absent, text that is not UTF-8 is refused, and
 * OutputShape converts to JSON through four required keys.
 */
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/shape/ShapeResolver.hpp"
#include "core/shape/ShapeStore.hpp"
#include "core/util/CapturingLogger.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using Dictionary = SettingsValue::Dictionary;

// Default instructions compared exactly; any wording change fails the built-in test.
const std::string promptDefault =
    "Shape: a request to an AI assistant. Tidy up EXACTLY what was dictated into a clear, concise "
    "request — keep the user's own wording and meaning, and preserve technical terms verbatim "
    "(snake_case, file paths, code tokens). Do NOT add, invent, expand, answer, or generate any "
    "new content; do NOT produce code or Markdown code fences. Output only a cleaned-up version of "
    "what was actually said.";
const std::string emailDefault =
    "Shape: email. If a recipient name appears, open with \"Hi <name>,\". Add a body paragraph "
    "break where natural. Close with a sign-off (\"Best,\") on a separate line.";
const std::string messageDefault =
    "Shape: chat message. Casual, tight, no greeting/sign-off. Keep it short.";
const std::string listDefault =
    "Shape: list. Output each item on its own line as a numbered or bulleted item, whichever the "
    "user's cadence implies.";
const std::string genericDefault =
    "Shape: generic prose. Keep the user's own wording and meaning — clean it up but do NOT add, "
    "invent, embellish, or expand the content.";

// Expected order of allShapes: the five built-ins in this order, with custom shapes after them.
const std::vector<OutputShape> builtIns{
    {"prompt", "Prompt", promptDefault, true},    {"email", "Email", emailDefault, true},
    {"message", "Message", messageDefault, true}, {"list", "List", listDefault, true},
    {"generic", "Generic", genericDefault, true},
};

// Custom shapes are kept as Data, so JSON text must be wrapped as bytes; a string holding the same
// JSON is not read.
SettingsValue::Data bytes(std::string_view text) {
    return SettingsValue::Data(text.begin(), text.end());
}

struct ShapeStoreTest : ::testing::Test {
    test::TempDir dir;
    CapturingLogger logger;
    UserDefaults defaults{dir / "defaults.json", logger};
    ShapeStore store{defaults};

    // Parses the stored bytes, or yields a null JSON value when the key is absent. It is only
    // called after a valid write.
    nlohmann::json storedCustomShapes() const {
        const auto data = defaults.data(ShapeStore::customShapesKey);
        return data ? nlohmann::json::parse(data->begin(), data->end()) : nlohmann::json();
    }
};

TEST_F(ShapeStoreTest, BuiltInsAreTheFiveShapesWithTheirExactDefaults) {
    EXPECT_EQ(ShapeStore::builtIns(), builtIns);
    EXPECT_EQ(ShapeStore::builtInIDs(), (std::set<std::string, std::less<>>{
                                            "prompt", "email", "message", "list", "generic"}));
    EXPECT_EQ(store.allShapes(), builtIns);
    for (const OutputShape& shape : builtIns) {
        EXPECT_EQ(ShapeStore::builtInDefaultInstruction(shape.id), shape.instruction);
        EXPECT_TRUE(shape.instruction.starts_with("Shape:"));
    }
    // Only exact built-in ids have a default; "Email" differs in case and gets none.
    EXPECT_EQ(ShapeStore::builtInDefaultInstruction("custom.X"), std::nullopt);
    EXPECT_EQ(ShapeStore::builtInDefaultInstruction("Email"), std::nullopt);
}

TEST_F(ShapeStoreTest, BuiltInInstructionIsStoredOnlyWhileItDiffersFromTheDefault) {
    // Setting the default text on an untouched built-in stores nothing.
    store.update("email", std::nullopt, emailDefault);
    EXPECT_EQ(defaults.object(ShapeStore::instructionsKey), std::nullopt);

    // The new instruction is stored, but the name is ignored, as the next check shows "Email".
    store.update("email", std::string("Renamed"), std::string("Shape: terse email."));
    EXPECT_EQ(defaults.dictionary(ShapeStore::instructionsKey),
              (std::map<std::string, std::string>{{"email", "Shape: terse email."}}));
    const auto email = store.shape("email");
    ASSERT_TRUE(email);
    EXPECT_EQ(*email, (OutputShape{"email", "Email", "Shape: terse email.", true}));

    // A name-only update to a built-in changes nothing at all.
    store.update("list", std::string("Bullets"), std::nullopt);  // a built-in keeps its name
    EXPECT_EQ(store.shape("list"), builtIns[3]);

    // Returning to the default drops the entry, and with no entries left the key itself is
    // removed.
    store.update("email", std::nullopt, emailDefault);  // back to the default: entry dropped
    EXPECT_EQ(defaults.object(ShapeStore::instructionsKey), std::nullopt);

    store.update("generic", std::nullopt, std::string("Shape: mine."));
    store.update("prompt", std::nullopt, std::string("Shape: p."));
    // Resetting removes only that shape's entry; resetting an unknown id does nothing.
    store.resetInstruction("generic");
    EXPECT_EQ(defaults.dictionary(ShapeStore::instructionsKey),
              (std::map<std::string, std::string>{{"prompt", "Shape: p."}}));
    store.resetInstruction("prompt");
    EXPECT_EQ(defaults.object(ShapeStore::instructionsKey), std::nullopt);
    store.resetInstruction("custom.unknown");
    EXPECT_EQ(store.allShapes(), builtIns);
}

TEST_F(ShapeStoreTest, CustomShapesAreStoredAsJsonInCreationOrder) {
    // Names are kept untrimmed, and empty names and instructions are accepted.
    const OutputShape first = store.addCustom("  Tweet ", "Shape: tweet.");
    const OutputShape second = store.addCustom("", "");  // taken as given
    // Ids are "custom." followed by uppercase hex in the 8-4-4-4-12 layout.
    EXPECT_TRUE(std::regex_match(first.id,
                                 std::regex("custom\\.[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")))
        << first.id;
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first, (OutputShape{first.id, "  Tweet ", "Shape: tweet.", false}));

    const nlohmann::json stored = storedCustomShapes();
    ASSERT_TRUE(stored.is_array());
    ASSERT_EQ(stored.size(), 2u);
    // Stored entries use the same four keys as the OutputShape JSON conversion.
    EXPECT_EQ(stored[0], (nlohmann::json{{"id", first.id},
                                         {"name", "  Tweet "},
                                         {"instruction", "Shape: tweet."},
                                         {"isBuiltIn", false}}));

    std::vector<OutputShape> expected = builtIns;
    expected.push_back(first);
    expected.push_back(second);
    EXPECT_EQ(store.allShapes(), expected);

    // A custom update changes only the fields given. An update to an unknown id adds nothing, so
    // the count stays 5 + 2 = 7.
    store.update(second.id, std::string("Haiku"), std::nullopt);
    store.update(first.id, std::nullopt, std::string("Shape: thread."));
    store.update("custom.00000000-0000-0000-0000-000000000000", std::string("Ghost"),
                 std::string("x"));
    // The second shape's empty instruction is kept by a name-only update.
    EXPECT_EQ(store.shape(second.id), (OutputShape{second.id, "Haiku", "", false}));
    EXPECT_EQ(store.instruction(first.id), "Shape: thread.");
    EXPECT_EQ(store.allShapes().size(), 7u);
}

TEST_F(ShapeStoreTest, UnknownIdsFallBackToTheDefaultGenericInstruction) {
    store.update("generic", std::nullopt, std::string("Shape: my generic."));
    EXPECT_EQ(store.instruction("generic"), "Shape: my generic.");
    // An unknown id, or "Generic" differing in case, falls back to the default generic text, not
    // the user's edited generic instruction.
    EXPECT_EQ(store.instruction("custom.gone"), genericDefault);
    EXPECT_EQ(store.instruction("Generic"), genericDefault);
    // shape() gives nothing for an unknown id, unlike instruction(), which falls back.
    EXPECT_EQ(store.shape("custom.gone"), std::nullopt);
}

TEST_F(ShapeStoreTest, DeletingACustomShapeDropsItAndTheApplicationsThatChoseIt) {
    const OutputShape tweet = store.addCustom("Tweet", "Shape: tweet.");
    const OutputShape memo = store.addCustom("Memo", "Shape: memo.");
    ShapeResolver resolver(defaults);
    // Two applications choose the tweet shape, one chooses memo and one a built-in.
    resolver.setOverride(tweet.id, "Slack");
    resolver.setOverride(tweet.id, "org.gnome.Terminal");
    resolver.setOverride(memo.id, "obsidian");
    resolver.setOverride("email", "com.apple.mail");

    // deleteCustom ignores built-in ids: still 5 + 2 = 7 shapes.
    store.deleteCustom("prompt");
    store.deleteCustom("generic");
    EXPECT_EQ(store.allShapes().size(), 7u);

    store.deleteCustom(tweet.id);
    EXPECT_EQ(store.shape(tweet.id), std::nullopt);
    // Both overrides that chose the tweet shape are removed and the others stay. Those two
    // applications fall back to their table shapes.
    EXPECT_EQ(resolver.allOverrides(), (std::map<std::string, std::string>{
                                           {"obsidian", memo.id}, {"com.apple.mail", "email"}}));
    EXPECT_EQ(resolver.shapeForBundleID("Slack"), "message");
    EXPECT_EQ(resolver.shapeForBundleID("org.gnome.Terminal"), "prompt");

    store.deleteCustom(memo.id);
    // Deleting the last custom shape removes the key entirely.
    EXPECT_EQ(defaults.object(ShapeStore::customShapesKey), std::nullopt);
    EXPECT_EQ(resolver.allOverrides(),
              (std::map<std::string, std::string>{{"com.apple.mail", "email"}}));
    resolver.removeOverride("com.apple.mail");
    EXPECT_EQ(defaults.object(ShapeResolver::userDefaultsKey), std::nullopt);
}

TEST_F(ShapeStoreTest, UnreadableStoredValuesReadAsAbsent) {
    // Each value makes the whole custom list unreadable. The list is: text that is not JSON, an
    // object instead of an array, a missing "isBuiltIn", an "isBuiltIn" that is a number, a
    // numeric id, and a string instead of Data.
    const std::vector<SettingsValue> badCustomShapes{
        bytes("not json"),
        bytes("{\"id\": \"custom.1\"}"),
        bytes("[{\"id\": \"custom.1\", \"name\": \"A\", \"instruction\": \"x\"}]"),
        bytes(
            "[{\"id\": \"custom.1\", \"name\": \"A\", \"instruction\": \"x\", \"isBuiltIn\": 0}]"),
        bytes("[{\"id\": 1, \"name\": \"A\", \"instruction\": \"x\", \"isBuiltIn\": false}]"),
        "[]",  // a string, not data
    };
    for (const SettingsValue& bad : badCustomShapes) {
        defaults.set(ShapeStore::customShapesKey, bad);
        EXPECT_EQ(store.allShapes(), builtIns);
    }
    defaults.set(ShapeStore::customShapesKey, bytes("not json"));
    // Adding over an unreadable value replaces it with a one-entry array instead of failing.
    const OutputShape added = store.addCustom("A", "x");
    EXPECT_EQ(storedCustomShapes().size(), 1u);
    EXPECT_EQ(store.allShapes().back(), added);

    // Extra keys are ignored.
    defaults.set(
        ShapeStore::customShapesKey,
        bytes(R"([{"id":"custom.1","name":"A","instruction":"x","isBuiltIn":false,"v":2}])"));
    EXPECT_EQ(store.shape("custom.1"), (OutputShape{"custom.1", "A", "x", false}));

    // One non-string value makes the whole instruction dictionary unreadable, so "email" keeps its
    // default even though its own entry is a string.
    defaults.set(ShapeStore::instructionsKey, Dictionary{{"email", "Shape: e."}, {"list", 3}});
    EXPECT_EQ(store.allShapes().front(), builtIns.front());
    EXPECT_EQ(store.shape("email"), builtIns[1]);
}

TEST_F(ShapeStoreTest, TextThatIsNotUtf8IsRefusedWithoutStoringAnything) {
    const OutputShape kept = store.addCustom("Kept", "Shape: kept.");
    // Refused: an invalid byte in a name, and a truncated UTF-8 sequence as the instruction of a
    // custom or a built-in shape.
    EXPECT_THROW(store.addCustom("bad \xFF name", "x"), std::invalid_argument);
    EXPECT_THROW(store.update(kept.id, std::nullopt, std::string("\xC3")), std::invalid_argument);
    EXPECT_THROW(store.update("email", std::nullopt, std::string("\xC3")), std::invalid_argument);
    EXPECT_EQ(store.shape(kept.id), kept);
    // Still 5 built-ins plus the one kept shape, and no built-in instruction was stored.
    EXPECT_EQ(store.allShapes().size(), 6u);
    EXPECT_EQ(defaults.object(ShapeStore::instructionsKey), std::nullopt);
}

// The conversion uses exactly the four keys and round-trips non-ASCII text, newlines and quotes.
// Removing any key makes reading throw, as does an "isBuiltIn" given as the text "false".
TEST(OutputShapeJson, UsesTheFourKeysAndRequiresAllOfThem) {
    const OutputShape shape{"custom.A", "Näme", "Line\n\"quoted\"", false};
    const nlohmann::json json = shape;
    EXPECT_EQ(json, (nlohmann::json{{"id", "custom.A"},
                                    {"name", "Näme"},
                                    {"instruction", "Line\n\"quoted\""},
                                    {"isBuiltIn", false}}));
    EXPECT_EQ(json.get<OutputShape>(), shape);
    for (const char* key : {"id", "name", "instruction", "isBuiltIn"}) {
        nlohmann::json missing = json;
        missing.erase(key);
        EXPECT_THROW(missing.get<OutputShape>(), nlohmann::json::exception) << key;
    }
    nlohmann::json wrongType = json;
    wrongType["isBuiltIn"] = "false";
    EXPECT_THROW(wrongType.get<OutputShape>(), nlohmann::json::exception);
}

}  // namespace
}  // namespace parlo
