// The Shapes tab without a window: selection, the editor's actions and the application → shape
// rows, over real settings in a temporary folder.

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings/UserDefaults.hpp"
#include "core/shape/ApplicationNames.hpp"
#include "core/shape/ShapeResolver.hpp"
#include "core/shape/ShapeStore.hpp"
#include "core/util/CapturingLogger.hpp"
#include "core/view/ShapesTabModel.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using Model = ShapesTabModel;
using Action = ShapesTabModel::RowAction;

class ShapesTabModelTest : public ::testing::Test {
  protected:
    const Model::MappingRow* row(const Model& model, std::string_view id) {
        rows_ = model.mappingRows();
        const auto found = std::find_if(rows_.begin(), rows_.end(),
                                        [id](const auto& r) { return r.applicationId == id; });
        return found == rows_.end() ? nullptr : &*found;
    }

    test::TempDir dir;
    CapturingLogger logger;
    UserDefaults settings{dir / "defaults.json", logger};
    ShapeStore store{settings};
    ShapeResolver resolver{settings};
    ApplicationNames noneInstalled{{}};

  private:
    std::vector<Model::MappingRow> rows_;
};

// The custom shape is added before the model is built, so the model's first read already lists it,
// and the count of six includes it. Until something is chosen, the selection is the "prompt"
// shape.
TEST_F(ShapesTabModelTest, SelectsPromptFirstAndAgainWhenTheSelectedShapeIsGone) {
    const OutputShape custom = store.addCustom("Tweet", "Shape: short.");
    Model model(settings, noneInstalled);
    EXPECT_EQ(model.selected()->id, "prompt");
    ASSERT_EQ(model.shapes().size(), 6U);

    model.select(custom.id);
    // Selecting an id the model does not list leaves the current selection as it was.
    model.select("no.such.shape");
    EXPECT_EQ(model.selected()->id, custom.id);
    // Another window deletes it.
    store.deleteCustom(custom.id);
    // refresh() re-reads the store. Because the selected id no longer exists, the selection falls
    // back to "prompt" rather than pointing at nothing.
    model.refresh();
    EXPECT_EQ(model.selected()->id, "prompt");
}

// For a built-in shape the name passed to saveSelected is ignored. Only the instruction is
// written, as an id → text dictionary under ShapeStore::instructionsKey.
TEST_F(ShapesTabModelTest, ABuiltInsInstructionIsStoredOnlyWhileItDiffersFromTheDefault) {
    Model model(settings, noneInstalled);
    model.select("email");
    model.saveSelected("Ignored name", "Shape: email, formal.");
    EXPECT_EQ(settings.dictionary(ShapeStore::instructionsKey),
              (std::map<std::string, std::string>{{"email", "Shape: email, formal."}}));
    EXPECT_EQ(model.selected()->instruction, "Shape: email, formal.");
    EXPECT_EQ(model.selected()->name, "Email");

    // Resetting removes the whole key, not just its entry, so object() has no value rather than an
    // empty map.
    model.resetSelected();
    EXPECT_FALSE(settings.object(ShapeStore::instructionsKey).has_value());
    EXPECT_EQ(model.selected()->instruction, *ShapeStore::builtInDefaultInstruction("email"));

    // Saving text equal to the built-in default also stores nothing, the same as a reset.
    model.saveSelected("", *ShapeStore::builtInDefaultInstruction("email"));
    EXPECT_FALSE(settings.object(ShapeStore::instructionsKey).has_value());
}

// addCustom() creates a shape with a placeholder name and instruction and selects it. That is why
// *model.selected() is the new shape.
TEST_F(ShapesTabModelTest, SavingACustomShapeWithAnEmptyNameKeepsItsName) {
    Model model(settings, noneInstalled);
    model.addCustom();
    const OutputShape added = *model.selected();
    EXPECT_EQ(added.name, "New Shape");
    EXPECT_EQ(added.instruction, "Shape: describe the desired format.");

    // An empty name keeps the stored name while the instruction still changes. A non-empty name
    // replaces it.
    model.saveSelected("", "Shape: haiku.");
    EXPECT_EQ(store.shape(added.id)->name, "New Shape");
    EXPECT_EQ(store.shape(added.id)->instruction, "Shape: haiku.");
    model.saveSelected("Haiku", "Shape: haiku.");
    EXPECT_EQ(store.shape(added.id)->name, "Haiku");
}

// setOverride takes the shape id first and the application id second. allOverrides() is keyed the
// other way, application → shape.
TEST_F(ShapesTabModelTest, DeletingACustomShapeSendsItsApplicationsBackAndSelectsPrompt) {
    const OutputShape custom = store.addCustom("Tweet", "Shape: short.");
    resolver.setOverride(custom.id, "thunderbird");           // built-in: email
    resolver.setOverride(custom.id, "com.example.Unlisted");  // Generic
    resolver.setOverride("list", "Slack");
    Model model(settings, noneInstalled);
    EXPECT_EQ(model.currentShapeId("thunderbird"), custom.id);

    // Deleting a custom shape removes every override that points at it. "thunderbird" returns to
    // its table default, "email", with no row action. "com.example.Unlisted" is not in the table,
    // so its row disappears. The "Slack" override to "list" is left alone.
    model.select(custom.id);
    model.deleteSelected();
    EXPECT_EQ(model.selected()->id, "prompt");
    EXPECT_EQ(model.currentShapeId("thunderbird"), "email");
    EXPECT_EQ(row(model, "thunderbird")->action, Action::none);
    EXPECT_EQ(row(model, "com.example.Unlisted"), nullptr);
    EXPECT_EQ(resolver.allOverrides(), (std::map<std::string, std::string>{{"Slack", "list"}}));

    // Built-ins are never deleted.
    model.deleteSelected();
    // After the custom shape's deletion, only the built-ins remain.
    EXPECT_EQ(model.shapes().size(), ShapeStore::builtIns().size());
}

// The cases run in order against one model, so each one starts from the state the previous case
// left. Slack's table shape is "message". Choosing it stores nothing and the row offers no action.
// Choosing another shape stores it and the row offers reset. An id that is not in the table stores
// any shape, even "generic", and its row offers remove.
TEST_F(ShapesTabModelTest, PickingTheBuiltInShapeStoresNoOverride) {
    Model model(settings, noneInstalled);
    struct Case {
        const char* id;
        const char* shape;
        std::optional<std::string> stored;
        Action action;
    };
    for (const Case& c : {
             Case{"Slack", "message", std::nullopt, Action::none},
             Case{"Slack", "email", "email", Action::reset},
             Case{"Slack", "message", std::nullopt, Action::none},
             Case{"com.example.Added", "list", "list", Action::remove},
             Case{"com.example.Added", "generic", "generic", Action::remove},
         }) {
        model.chooseShape(c.id, c.shape);
        const auto overrides = resolver.allOverrides();
        const auto stored = overrides.find(c.id);
        // A missing map entry is turned into nullopt, so "nothing stored" can be compared with the
        // expected value.
        EXPECT_EQ(stored == overrides.end() ? std::nullopt : std::optional(stored->second),
                  c.stored)
            << c.id << " → " << c.shape;
        ASSERT_NE(row(model, c.id), nullptr) << c.id;
        EXPECT_EQ(row(model, c.id)->shapeId, c.shape);
        EXPECT_EQ(row(model, c.id)->action, c.action) << c.id << " → " << c.shape;
    }

    // Removing the override of an added id drops its row entirely, because nothing in the table
    // keeps it.
    model.removeOverride("com.example.Added");
    EXPECT_EQ(row(model, "com.example.Added"), nullptr);
}

// An id of only spaces and tabs is rejected, and the resolver key is never created.
TEST_F(ShapesTabModelTest, AddingAnIdTrimsSpacesAndTabsAndStoresEvenTheBuiltInShape) {
    Model model(settings, noneInstalled);
    EXPECT_FALSE(model.addMapping(" \t ", "list"));
    EXPECT_FALSE(settings.object(ShapeResolver::userDefaultsKey).has_value());

    EXPECT_TRUE(model.addMapping("  org.mozilla.firefox\t", "list"));
    // Unlike chooseShape, addMapping stores the shape even when it equals the table's own
    // ("thunderbird" → "email"). The row then offers reset.
    EXPECT_TRUE(model.addMapping("thunderbird", "email"));
    EXPECT_EQ(resolver.allOverrides(),
              (std::map<std::string, std::string>{{"org.mozilla.firefox", "list"},
                                                  {"thunderbird", "email"}}));
    const Model::MappingRow* added = row(model, "org.mozilla.firefox");
    ASSERT_NE(added, nullptr);
    // An added id with no installed desktop file has no name. Fields are applicationId, name,
    // shapeId, action.
    EXPECT_EQ(*added,
              (Model::MappingRow{"org.mozilla.firefox", std::nullopt, "list", Action::remove}));
    EXPECT_EQ(row(model, "thunderbird")->action, Action::reset);

    // Only spaces and tabs are trimmed, and only at the ends: the trailing newline and the inner
    // space survive.
    EXPECT_EQ(Model::trimmedApplicationId(" a b\n\t"), "a b\n");
}

TEST_F(ShapesTabModelTest, RowsAreTheTableAndTheAddedIdsInByteOrderAllNamed) {
    // A desktop file is written into a temporary applications folder, so ApplicationNames has one
    // installed name to offer.
    const auto applications = dir / "data/applications";
    std::filesystem::create_directories(applications);
    std::ofstream(applications / "org.gnome.Evolution.desktop")
        << "[Desktop Entry]\nName=Evolution Mail\n";
    const ApplicationNames installed({applications});
    resolver.setOverride("list", "com.example.Added");
    const Model model(settings, installed);

    const auto rows = model.mappingRows();
    // The rows are the resolver's default table plus the one added id.
    ASSERT_EQ(rows.size(), ShapeResolver::allDefaults().size() + 1);
    // The order is plain std::string comparison of the ids, that is, byte order.
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.applicationId < b.applicationId;
    }));
    for (const auto& r : rows) {
        EXPECT_EQ(r.name.has_value(), r.applicationId != "com.example.Added") << r.applicationId;
    }
    // The installed desktop file's Name beats the name the table gives this id.
    EXPECT_EQ(row(model, "org.gnome.Evolution")->name, "Evolution Mail");  // installed wins
    EXPECT_EQ(row(model, "org.gnome.Geary")->name, "Geary");
    EXPECT_EQ(row(model, "com.tinyspeck.slackmacgap")->name, "Slack");
    EXPECT_EQ(row(model, "com.tinyspeck.slackmacgap")->shapeId, "message");
}

// Below an "applications" folder, the subpath with "/" turned into "-" gives the id. Outside one,
// only the file name counts. A file without the ".desktop" suffix, or with an empty stem, gives no
// id.
TEST(ShapesTabModelDesktopFile, IdIsThePathBelowTheApplicationsFolderWithoutTheSuffix) {
    struct Case {
        const char* file;
        std::optional<std::string> id;
    };
    for (const Case& c : {
             Case{"/usr/share/applications/org.mozilla.firefox.desktop", "org.mozilla.firefox"},
             Case{"/usr/share/applications/kde4/kate.desktop", "kde4-kate"},
             Case{"/tmp/elsewhere/thunderbird.desktop", "thunderbird"},
             Case{"/usr/share/applications/readme.txt", std::nullopt},
             Case{"/usr/share/applications/.desktop", std::nullopt},
         }) {
        EXPECT_EQ(Model::desktopFileId(c.file), c.id) << c.file;
    }
}

}  // namespace
}  // namespace parlo
