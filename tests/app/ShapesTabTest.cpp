// The Shapes tab on the real widgets, over real settings in a temporary folder.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "app/settings/SettingsChanges.hpp"
#include "app/settings/ShapesTab.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/shape/ApplicationNames.hpp"
#include "core/shape/ShapeResolver.hpp"
#include "core/shape/ShapeStore.hpp"
#include "core/util/CapturingLogger.hpp"
#include "tests/app/QtApplicationEnvironment.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/DesktopLock.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/Screenshots.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using Overrides = std::map<std::string, std::string>;

// Each test works on real settings in a temporary folder, a SettingsChanges watching them,
// application names read from one desktop entry written there, and an app chooser that returns the
// fixture's chosen string.
class ShapesTabTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::inTestSession() || QApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs the X display of scripts/test-session";
        }
        // The tab is a window of its own on the shared display.
        lock = std::make_unique<test::DesktopLock>();
        // A desktop entry whose Name is "Notebook"; the choose-app test expects the row to show
        // this name beside its id.
        std::filesystem::create_directories(dir / "applications");
        std::ofstream(dir / "applications/org.example.Notebook.desktop")
            << "[Desktop Entry]\nType=Application\nName=Notebook\nExec=notebook\n";
        names = std::make_unique<ApplicationNames>(
            std::vector<std::filesystem::path>{dir / "applications"});
        // The chooser lambda reads chosen when it is called, so a test sets chosen before clicking
        // "chooseApp"; left empty, it returns an empty string.
        tab = std::make_unique<ShapesTab>(settings, changes, *names, [this] { return chosen; });
        tab->resize(980, 600);
        tab->show();
        // The tab is shown and the test waits until it is visible before any lookup.
        ASSERT_TRUE(test::processEventsUntil([this] { return tab->isVisible(); }));
    }

    // Finds a descendant by object name; a missing one records a non-fatal failure and comes back
    // null.
    template <typename Widget>
    Widget* child(const QString& name) const {
        auto* found = tab->findChild<Widget*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Each mapping row is named "mapping:" followed by the application id; null when there is no
    // row for that id.
    QWidget* mappingRow(const QString& id) const {
        return tab->findChild<QWidget*>(QStringLiteral("mapping:") + id);
    }
    // The row's shape combo box; the row must exist.
    QComboBox* picker(const QString& id) const { return mappingRow(id)->findChild<QComboBox*>(); }
    // The row's Reset or trash button, when shown.
    QPushButton* slotButton(const QString& id) const {
        for (auto* button : mappingRow(id)->findChildren<QPushButton*>()) {
            if (!button->isHidden()) {
                return button;
            }
        }
        return nullptr;
    }
    // findData gives −1 when the shape is not offered; the assertion then returns from this helper
    // only, and the box is left untouched.
    static void pick(QComboBox* box, const QString& shapeId) {
        const int index = box->findData(shapeId);
        ASSERT_GE(index, 0) << shapeId.toStdString();
        box->setCurrentIndex(index);
    }
    // Items are matched on their accessible text, not their display text; no match records a
    // failure and leaves the selection as it was.
    void selectShape(const QString& name) const {
        auto* list = child<QListWidget>(QStringLiteral("shapeList"));
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->data(Qt::AccessibleTextRole).toString() == name) {
                list->setCurrentRow(row);
                return;
            }
        }
        ADD_FAILURE() << "no shape " << name.toStdString();
    }
    QString instruction() const {
        return child<QPlainTextEdit>(QStringLiteral("shapeInstruction"))->toPlainText();
    }
    void click(const QString& name) const { child<QPushButton>(name)->click(); }
    void saveScreenshot(std::string_view name) const {
        // Laid out as the window would be before painting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        test::saveScreenshot(tab->grab(), name);
    }

    std::unique_ptr<test::DesktopLock> lock;
    // dir is declared before settings, whose file lives in it, and settings before changes, which
    // watches it; tab comes last and so is destroyed first.
    test::TempDir dir;
    CapturingLogger logger;
    UserDefaults settings{dir / "defaults.json", logger};
    SettingsChanges changes{settings};
    std::unique_ptr<ApplicationNames> names;
    // The path the app chooser returns.
    QString chosen;
    std::unique_ptr<ShapesTab> tab;
};

TEST_F(ShapesTabTest, ABuiltInShapesInstructionIsSavedAndReset) {
    // The tab opens on the Prompt shape.
    EXPECT_EQ(child<QLabel>(QStringLiteral("shapeHeadline"))->text(), "Prompt");
    const QString emailDefault =
        QString::fromStdString(*ShapeStore::builtInDefaultInstruction("email"));

    // A draft left for another shape is dropped.
    selectShape("Email");
    child<QPlainTextEdit>(QStringLiteral("shapeInstruction"))->setPlainText("Shape: unsaved.");
    // Moving to List and back drops the Email draft, and the built-in default shows again.
    selectShape("List");
    selectShape("Email");
    EXPECT_EQ(instruction(), emailDefault);
    // Built-in shapes offer no delete button.
    EXPECT_TRUE(child<QPushButton>(QStringLiteral("deleteShape"))->isHidden());

    child<QPlainTextEdit>(QStringLiteral("shapeInstruction"))->setPlainText("Shape: formal email.");
    click(QStringLiteral("saveShape"));
    // Saving stores only an override for the edited id in the instructions dictionary, not a full
    // copy of the shapes.
    EXPECT_EQ(settings.dictionary(ShapeStore::instructionsKey),
              (Overrides{{"email", "Shape: formal email."}}));
    EXPECT_EQ(instruction(), "Shape: formal email.");
    saveScreenshot("settings-shapes");

    click(QStringLiteral("resetShape"));
    // Resetting the only override removes the whole key rather than leaving an empty dictionary.
    EXPECT_FALSE(settings.object(ShapeStore::instructionsKey).has_value());
    EXPECT_EQ(instruction(), emailDefault);
}

// Slack's built-in shape is "message". Choosing it again removes the override instead of storing
// one equal to the default.
TEST_F(ShapesTabTest, PickingAnAppsOwnShapeStoresNoOverride) {
    const QString slack = QStringLiteral("com.tinyspeck.slackmacgap");
    ASSERT_NE(mappingRow(slack), nullptr);
    EXPECT_EQ(picker(slack)->currentData().toString(), "message");
    // No visible button means no override.
    EXPECT_EQ(slotButton(slack), nullptr);

    pick(picker(slack), QStringLiteral("email"));
    EXPECT_EQ(ShapeResolver(settings).allOverrides(), (Overrides{{slack.toStdString(), "email"}}));
    ASSERT_NE(slotButton(slack), nullptr);
    EXPECT_EQ(slotButton(slack)->text(), "Reset");

    pick(picker(slack), QStringLiteral("message"));
    EXPECT_FALSE(settings.object(ShapeResolver::userDefaultsKey).has_value());
    EXPECT_EQ(slotButton(slack), nullptr);

    pick(picker(slack), QStringLiteral("list"));
    // The Reset button drops the "list" override and puts the picker back on "message".
    slotButton(slack)->click();
    EXPECT_FALSE(settings.object(ShapeResolver::userDefaultsKey).has_value());
    EXPECT_EQ(picker(slack)->currentData().toString(), "message");
}

TEST_F(ShapesTabTest, DeletingACustomShapeMovesItsAppsBack) {
    // The new shape's id is generated, so it is read back from the store as the last shape, named
    // Tweet.
    click(QStringLiteral("addShape"));
    child<QLineEdit>(QStringLiteral("shapeName"))->setText("Tweet");
    click(QStringLiteral("saveShape"));
    const auto shapes = ShapeStore(settings).allShapes();
    ASSERT_EQ(shapes.back().name, "Tweet");
    const QString tweet = QString::fromStdString(shapes.back().id);

    // Two overrides point at Tweet: a listed application changed through its picker, and an
    // unlisted one added through the new-mapping row.
    pick(picker(QStringLiteral("thunderbird")), tweet);
    child<QLineEdit>(QStringLiteral("newApplicationId"))->setText("org.example.Unlisted");
    pick(child<QComboBox>(QStringLiteral("newApplicationShape")), tweet);
    click(QStringLiteral("addMapping"));
    ASSERT_NE(mappingRow(QStringLiteral("org.example.Unlisted")), nullptr);
    ASSERT_EQ(ShapeResolver(settings).allOverrides().size(), 2U);

    saveScreenshot("settings-shapes-custom");
    // Deleting the shape drops both overrides and the custom-shapes key. Thunderbird goes back to
    // its own "email", and Tweet is no longer offered.
    click(QStringLiteral("deleteShape"));
    EXPECT_FALSE(settings.object(ShapeResolver::userDefaultsKey).has_value());
    EXPECT_FALSE(settings.object(ShapeStore::customShapesKey).has_value());
    EXPECT_EQ(picker(QStringLiteral("thunderbird"))->currentData().toString(), "email");
    EXPECT_EQ(picker(QStringLiteral("thunderbird"))->findData(tweet), -1);
    // The row goes once the click that removed it is over, as it would in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The unlisted application had no row of its own besides its override, so its row goes too.
    EXPECT_EQ(mappingRow(QStringLiteral("org.example.Unlisted")), nullptr);
    // After the delete the selection returns to Prompt.
    EXPECT_EQ(child<QLabel>(QStringLiteral("shapeHeadline"))->text(), "Prompt");
}

TEST_F(ShapesTabTest, ChooseAppFillsInTheIdAndAddListsTheAppByItsName) {
    auto* id = child<QLineEdit>(QStringLiteral("newApplicationId"));
    auto* add = child<QPushButton>(QStringLiteral("addMapping"));
    // An id of only whitespace leaves Add disabled.
    id->setText(" \t ");
    EXPECT_FALSE(add->isEnabled());

    chosen = QString::fromStdString((dir / "applications/org.example.Notebook.desktop").string());
    click(QStringLiteral("chooseApp"));
    // The id is the desktop file's name without ".desktop".
    EXPECT_EQ(id->text(), "org.example.Notebook");
    EXPECT_EQ(mappingRow(QStringLiteral("org.example.Notebook")), nullptr);  // not added yet

    pick(child<QComboBox>(QStringLiteral("newApplicationShape")), QStringLiteral("list"));
    add->click();
    EXPECT_EQ(ShapeResolver(settings).allOverrides(),
              (Overrides{{"org.example.Notebook", "list"}}));
    // The field is cleared after a successful add.
    EXPECT_TRUE(id->text().isEmpty());
    QWidget* row = mappingRow(QStringLiteral("org.example.Notebook"));
    ASSERT_NE(row, nullptr);
    QStringList texts;
    for (const QLabel* label : row->findChildren<QLabel*>()) {
        texts << label->text();
    }
    // The row shows the desktop entry's name, then the id.
    EXPECT_EQ(texts, (QStringList{"Notebook", "org.example.Notebook"}));
    EXPECT_EQ(picker(QStringLiteral("org.example.Notebook"))->currentData().toString(), "list");
    ASSERT_NE(slotButton(QStringLiteral("org.example.Notebook")), nullptr);
    // An added application's button is a trash icon with no text, unlike the Reset of a listed
    // one.
    EXPECT_TRUE(slotButton(QStringLiteral("org.example.Notebook"))->text().isEmpty());  // trash

    // The new row at the end of the list, once it is laid out.
    auto* scroll = tab->findChild<QScrollArea*>();
    // ensureWidgetVisible is retried inside the wait because the new row may be laid out only
    // after later events.
    ASSERT_TRUE(test::processEventsUntil([&] {
        scroll->ensureWidgetVisible(row);
        return !row->visibleRegion().isEmpty();
    }));
    saveScreenshot("settings-shapes-added");
}

TEST_F(ShapesTabTest, FollowsOtherWritersKeepingADraftOfAnUnchangedShape) {
    selectShape("List");
    child<QPlainTextEdit>(QStringLiteral("shapeInstruction"))->setPlainText("Shape: my draft.");

    // Another window changes another shape and an application.
    ShapeStore(settings).update("email", std::nullopt, "Shape: terse email.");
    // The update reaches the tab through the SettingsChanges signal, so the test waits for the
    // picker to follow it.
    ShapeResolver(settings).setOverride("prompt", "Slack");
    ASSERT_TRUE(test::processEventsUntil(
        [this] { return picker(QStringLiteral("Slack"))->currentData().toString() == "prompt"; }));
    EXPECT_NE(slotButton(QStringLiteral("Slack")), nullptr);
    // The List draft survives because neither change touched the List shape.
    EXPECT_EQ(instruction(), "Shape: my draft.");

    // … and then the shape being edited: the draft would be out of date.
    ShapeStore(settings).update("list", std::nullopt, "Shape: bullets only.");
    // Once the List shape itself changes, the draft gives way to the stored instruction.
    EXPECT_TRUE(
        test::processEventsUntil([this] { return instruction() == "Shape: bullets only."; }));
}

}  // namespace
}  // namespace parlo
