#ifndef PARLO_APP_SETTINGS_SHAPESTAB_HPP
#define PARLO_APP_SETTINGS_SHAPESTAB_HPP

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/settings/SettingsChanges.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/shape/ApplicationNames.hpp"
#include "core/shape/OutputShape.hpp"
#include "core/view/ShapesTabModel.hpp"

namespace parlo {

// The Shapes settings tab: the shapes with an editor for the selected one, and the shape of every
// listed application. Every action writes to the settings at once; edits of an instruction are a
// draft until Save. Follows changes made elsewhere (another window, another process), keeping an
// unsaved draft unless its own shape changed.
class ShapesTab final : public QWidget {
  public:
    // `applicationNames` (outliving the tab) names the listed applications. `chooseDesktopFile`
    // asks the user for an application's desktop entry and answers its path, empty when
    // cancelled; by default a file dialog on the applications folders.
    ShapesTab(UserDefaults& settings, SettingsChanges& changes,
              const ApplicationNames& applicationNames,
              std::function<QString()> chooseDesktopFile = {}, QWidget* parent = nullptr);

  private:
    struct MappingRowWidgets {
        QWidget* row;
        QComboBox* picker;
        QPushButton* reset;
        QPushButton* remove;
    };

    QWidget* buildShapesPane();
    QWidget* buildEditor();
    QWidget* buildAddRow();
    // Reads the stores and shows them. The editor is reloaded when asked, or when the selected
    // shape is another one or was changed elsewhere (a draft of it would be out of date).
    void refresh(bool reloadEditor);
    void showShapeList();
    void showSelectionInList();
    void loadEditor();
    void showMappingRows();
    MappingRowWidgets makeMappingRow(const ShapesTabModel::MappingRow& row);
    void fillPicker(QComboBox* picker) const;
    void showInPicker(QComboBox* picker, const std::string& shapeId) const;

    void saveSelected();
    void chooseApp();
    void addMapping();

    ShapesTabModel model_;
    std::function<QString()> chooseDesktopFile_;
    std::optional<OutputShape> loaded_;  // what the editor was loaded from
    // The shapes (id, name) as the list and the pickers show them.
    std::vector<std::pair<std::string, std::string>> listedShapes_;

    // Owned by the tab through Qt's parent chain.
    QListWidget* shapeList_ = nullptr;
    QWidget* editor_ = nullptr;
    QLabel* nothingSelected_ = nullptr;
    QLabel* builtInName_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QPlainTextEdit* instruction_ = nullptr;
    QPushButton* resetShape_ = nullptr;
    QPushButton* deleteShape_ = nullptr;
    QVBoxLayout* mappingRows_ = nullptr;
    std::map<std::string, MappingRowWidgets> rowWidgets_;
    QLineEdit* newApplicationId_ = nullptr;
    QComboBox* newApplicationShape_ = nullptr;
    QPushButton* addMapping_ = nullptr;
};

}  // namespace parlo

#endif
