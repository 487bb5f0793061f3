/*
 * Builds the Shapes tab as one scrolling column: a fixed-width list of shapes beside an editor,
 * and below them one row per application with a shape picker, then a row for adding an
 * application. ShapesTabModel holds the data. Each user action calls the model and then refresh,
 * which re-reads the model and brings the list, pickers, editor and mapping rows into line with
 * it. Settings changed elsewhere also trigger refresh, but only for the three keys this tab shows.
 * Lists and pickers are refilled under QSignalBlocker, so refilling them does not write back into
 * the model.
 */
#include "app/settings/ShapesTab.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <set>

#include "app/settings/ChooseAppDialog.hpp"
#include "app/settings/ElidedLabel.hpp"
#include "app/settings/FormStyle.hpp"

namespace parlo {
namespace {

using Model = ShapesTabModel;

// Fixed widths give the shape list one size and every picker the same width, so the pickers of the
// mapping rows and the add row line up.
constexpr int shapeListWidth = 180;
constexpr int pickerWidth = 130;
// The instruction editor keeps a fixed height; long text scrolls inside it instead of growing the
// form.
constexpr int instructionHeight = 150;
// Rows of applications read best kept together rather than spread over a wide window.
constexpr int mappingWidth = 640;

// fromStdString reads the bytes as UTF-8.
QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// The mark of a user's own shape: a person, from the icon theme, else drawn.
QIcon customShapeSymbol(const QWidget& widget) {
    // Tries the symbolic avatar first, then the plain one; only when the theme has neither is a
    // person drawn on a 32-pixel pixmap.
    QIcon icon = QIcon::fromTheme(QStringLiteral("avatar-default-symbolic"),
                                  QIcon::fromTheme(QStringLiteral("avatar-default")));
    if (!icon.isNull()) {
        return icon;
    }
    constexpr int size = 32;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The placeholder colour keeps the drawn mark muted and in step with the widget's palette.
    const QColor colour = widget.palette().color(QPalette::PlaceholderText);
    painter.setPen(QPen(colour, 2.5));
    painter.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The head is a 10-pixel circle centred on x 16, the pixmap's middle.
    painter.drawEllipse(QRectF(11, 7, 10, 10));
    // The shoulders are an ellipse clipped to a circle just inside the ring, so they stop at the
    // ring instead of crossing it.
    QPainterPath shoulders;
    shoulders.addEllipse(QRectF(7, 19, 18, 14));
    QPainterPath circle;
    circle.addEllipse(QRectF(3, 3, size - 6, size - 6));
    painter.drawPath(shoulders.intersected(circle));
    return QIcon(pixmap);
}

QIcon trashSymbol(const QWidget& widget) {
    // Falls back from the symbolic trash to the plain one, then to the style's own trash icon, so
    // a theme without trash icons still gives the remove button a symbol.
    return QIcon::fromTheme(QStringLiteral("user-trash-symbolic"),
                            QIcon::fromTheme(QStringLiteral("user-trash"),
                                             widget.style()->standardIcon(QStyle::SP_TrashIcon)));
}

// Destructive buttons say so in red, like the desktop's own dialogs.
void markDestructive(QPushButton* button) {
    // Only ButtonText changes, so the button keeps the style's background and frame.
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(0xc0, 0x1c, 0x28));
    button->setPalette(palette);
}

}  // namespace

ShapesTab::ShapesTab(UserDefaults& settings, SettingsChanges& changes,
                     const ApplicationNames& applicationNames,
                     std::function<QString()> chooseDesktopFile, QWidget* parent)
    : QWidget(parent),
      model_(settings, applicationNames),
      chooseDesktopFile_(std::move(chooseDesktopFile)) {
    // An empty function falls back to the file dialog; a caller can pass its own chooser instead.
    if (!chooseDesktopFile_) {
        chooseDesktopFile_ = [this] { return ChooseAppDialog::ask(this); };
    }

    // The whole tab scrolls: the list of applications is long.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // widgetResizable lets the content take the viewport's width, so the panes stretch with the
    // window.
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);

    auto* column = new QVBoxLayout(content);
    column->setSpacing(12);
    column->addWidget(FormStyle::caption(
        QStringLiteral("Shapes define the AI-polish instruction per output type. Core cleaning "
                       "rules always apply. Changes take effect on the next utterance."),
        content));

    auto* panes = new QHBoxLayout;
    panes->setSpacing(16);
    // Both panes are pinned to the top so the shorter one is not centred beside the other; the
    // editor takes the spare width with its stretch of 1.
    panes->addWidget(buildShapesPane(), 0, Qt::AlignTop);
    panes->addWidget(buildEditor(), 1, Qt::AlignTop);
    column->addLayout(panes);

    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    auto* mapping = new QWidget(content);
    mapping->setMaximumWidth(mappingWidth);
    auto* mappingColumn = new QVBoxLayout(mapping);
    mappingColumn->setContentsMargins(0, 0, 0, 0);
    mappingColumn->setSpacing(8);
    mappingColumn->addWidget(FormStyle::heading(QStringLiteral("App → shape mapping"), mapping));
    mappingColumn->addWidget(FormStyle::caption(
        QStringLiteral("Every app's shape — built-ins start at their default; change a picker to "
                       "override it (\"Reset\" restores the default). Add a bundle ID for an app "
                       "that isn't listed."),
        mapping));
    // showMappingRows inserts and removes rows in this layout; the add row stays below it.
    mappingRows_ = new QVBoxLayout;
    mappingRows_->setSpacing(6);
    mappingColumn->addLayout(mappingRows_);
    mappingColumn->addSpacing(4);
    mappingColumn->addWidget(buildAddRow());
    // The mapping block has a maximum width, so it stops at mappingWidth and the stretch after it
    // takes the rest, keeping the block at the left edge.
    auto* mappingRow = new QHBoxLayout;
    mappingRow->addWidget(mapping, 1);
    mappingRow->addStretch(0);
    column->addLayout(mappingRow);
    // The final stretch holds everything at the top when the window is taller than the content.
    column->addStretch(1);

    auto* save = new QShortcut(QKeySequence::Save, this);
    // WidgetWithChildrenShortcut limits Ctrl+S to while focus is inside this tab, leaving the key
    // free for other tabs of the window.
    save->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(save, &QShortcut::activated, this, [this] { saveSelected(); });

    // A refresh runs only for the keys this tab shows, and with false, so an unsaved draft
    // survives unless its own shape changed.
    QObject::connect(&changes, &SettingsChanges::changed, this, [this](const QString& key) {
        const std::string changed = key.toStdString();
        if (changed == ShapeStore::customShapesKey || changed == ShapeStore::instructionsKey ||
            changed == ShapeResolver::userDefaultsKey) {
            refresh(false);
        }
    });

    // The first refresh fills the list, the pickers and the rows; true so the editor shows the
    // initial selection.
    refresh(true);
}

QWidget* ShapesTab::buildShapesPane() {
    auto* pane = new QWidget(this);
    pane->setFixedWidth(shapeListWidth);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    shapeList_ = new QListWidget(pane);
    shapeList_->setObjectName(QStringLiteral("shapeList"));
    shapeList_->setSpacing(1);
    // The selected shape on a light wash of the accent colour, with rounded corners.
    QColor wash = palette().color(QPalette::Highlight);
    // alphaF 0.25 reads back through alpha() as about 64 of 255, the integer form the style
    // sheet's rgba takes here.
    wash.setAlphaF(0.25F);
    shapeList_->setStyleSheet(
        QStringLiteral("QListWidget::item { border-radius: 6px; }"
                       "QListWidget::item:selected { background: rgba(%1, %2, %3, %4); }")
            .arg(wash.red())
            .arg(wash.green())
            .arg(wash.blue())
            .arg(wash.alpha()));
    layout->addWidget(shapeList_);
    auto* add = new QPushButton(QStringLiteral("+ Add custom shape"), pane);
    add->setObjectName(QStringLiteral("addShape"));
    layout->addWidget(add);

    QObject::connect(shapeList_, &QListWidget::currentItemChanged, this,
                     [this](QListWidgetItem* current) {
                         // A null item carries no shape id, so the model's selection is left as it
                         // is.
                         if (current == nullptr) {
                             return;
                         }
                         // Another shape: its stored text, dropping an unsaved draft.
                         model_.select(current->data(Qt::UserRole).toString().toStdString());
                         loadEditor();
                     });
    // refresh(true) reloads the editor from the model's selection; the name field then gets focus
    // with its text selected, so typing replaces it.
    QObject::connect(add, &QPushButton::clicked, this, [this] {
        model_.addCustom();
        refresh(true);
        nameField_->setFocus();
        nameField_->selectAll();
    });
    return pane;
}

QWidget* ShapesTab::buildEditor() {
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);

    // Shown instead of editor_ when nothing is selected; loadEditor switches between the two.
    nothingSelected_ = new QLabel(QStringLiteral("Select a shape to edit its instruction."), pane);
    layout->addWidget(nothingSelected_);

    editor_ = new QWidget(pane);
    auto* fields = new QVBoxLayout(editor_);
    fields->setContentsMargins(0, 0, 0, 0);
    // A built-in shape shows its name as this heading and a custom one in nameField_; loadEditor
    // shows one of the two, and likewise Reset for built-ins and Delete for custom shapes.
    builtInName_ = FormStyle::heading({}, editor_);
    builtInName_->setObjectName(QStringLiteral("shapeHeadline"));
    nameField_ = new QLineEdit(editor_);
    nameField_->setObjectName(QStringLiteral("shapeName"));
    nameField_->setPlaceholderText(QStringLiteral("Name"));
    instruction_ = new QPlainTextEdit(editor_);
    instruction_->setObjectName(QStringLiteral("shapeInstruction"));
    // Lines wrap at the widget's width and the horizontal scroll bar is off, so the fixed height
    // is the only size that matters.
    instruction_->setFixedHeight(instructionHeight);
    instruction_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    instruction_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    instruction_->setToolTip(QStringLiteral(
        "The shape-specific instruction, added after Parlo's always-on core cleaning rules."));
    fields->addWidget(builtInName_);
    fields->addWidget(nameField_);
    fields->addWidget(instruction_);

    auto* buttons = new QHBoxLayout;
    resetShape_ = new QPushButton(QStringLiteral("Reset to default"), editor_);
    resetShape_->setObjectName(QStringLiteral("resetShape"));
    deleteShape_ = new QPushButton(QStringLiteral("Delete"), editor_);
    deleteShape_->setObjectName(QStringLiteral("deleteShape"));
    markDestructive(deleteShape_);
    auto* save = new QPushButton(QStringLiteral("Save"), editor_);
    save->setObjectName(QStringLiteral("saveShape"));
    save->setToolTip(QStringLiteral("Save (Ctrl+S)"));
    buttons->addWidget(resetShape_);
    buttons->addWidget(deleteShape_);
    buttons->addStretch(1);
    buttons->addWidget(save);
    fields->addLayout(buttons);
    layout->addWidget(editor_);

    QObject::connect(save, &QPushButton::clicked, this, [this] { saveSelected(); });
    // Reset and Delete act on the stored shape at once and reload the editor, which drops any
    // draft.
    QObject::connect(resetShape_, &QPushButton::clicked, this, [this] {
        model_.resetSelected();
        refresh(true);
    });
    QObject::connect(deleteShape_, &QPushButton::clicked, this, [this] {
        model_.deleteSelected();
        refresh(true);
    });
    return pane;
}

QWidget* ShapesTab::buildAddRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* choose = new QPushButton(QStringLiteral("Choose App…"), row);
    choose->setObjectName(QStringLiteral("chooseApp"));
    choose->setToolTip(
        QStringLiteral("Pick an installed app; Parlo fills in its bundle ID automatically."));
    newApplicationId_ = new QLineEdit(row);
    newApplicationId_->setObjectName(QStringLiteral("newApplicationId"));
    newApplicationId_->setPlaceholderText(
        QStringLiteral("…or bundle ID (e.g. org.mozilla.firefox)"));
    newApplicationShape_ = new QComboBox(row);
    newApplicationShape_->setObjectName(QStringLiteral("newApplicationShape"));
    newApplicationShape_->setFixedWidth(pickerWidth);
    addMapping_ = new QPushButton(QStringLiteral("Add"), row);
    addMapping_->setObjectName(QStringLiteral("addMapping"));
    // Add starts disabled and is enabled only while the typed id is non-empty after trimming.
    addMapping_->setEnabled(false);
    layout->addWidget(choose);
    layout->addWidget(newApplicationId_, 1);
    layout->addWidget(newApplicationShape_);
    layout->addWidget(addMapping_);

    QObject::connect(choose, &QPushButton::clicked, this, [this] { chooseApp(); });
    QObject::connect(newApplicationId_, &QLineEdit::textChanged, this, [this](const QString& id) {
        addMapping_->setEnabled(!Model::trimmedApplicationId(id.toStdString()).empty());
    });
    // Return in the id field acts like the Add button; addMapping checks both the id and the
    // chosen shape again.
    QObject::connect(newApplicationId_, &QLineEdit::returnPressed, this, [this] { addMapping(); });
    QObject::connect(addMapping_, &QPushButton::clicked, this, [this] { addMapping(); });
    return row;
}

void ShapesTab::refresh(bool reloadEditor) {
    // The model re-reads the stores before anything is compared or shown.
    model_.refresh();
    std::vector<std::pair<std::string, std::string>> shapes;
    for (const OutputShape& shape : model_.shapes()) {
        shapes.emplace_back(shape.id, shape.name);
    }
    // The list and the pickers are rebuilt only when the shapes changed, so a picker's change
    // does not rebuild everything.
    if (shapes != listedShapes_) {
        listedShapes_ = std::move(shapes);
        showShapeList();
        for (auto& [id, widgets] : rowWidgets_) {
            fillPicker(widgets.picker);
        }
        // The add row's chosen shape is read before fillPicker refills the picker. When nothing
        // was chosen, or the chosen shape no longer exists, the model's newMappingShapeId is shown
        // instead. Example: if X was chosen and X is deleted elsewhere, findData fails, the index
        // becomes -1 and the default is shown.
        const std::string chosen = newApplicationShape_->currentData().toString().toStdString();
        fillPicker(newApplicationShape_);
        showInPicker(newApplicationShape_,
                     chosen.empty() ? std::string(Model::newMappingShapeId) : chosen);
        if (newApplicationShape_->currentIndex() < 0) {
            showInPicker(newApplicationShape_, std::string(Model::newMappingShapeId));
        }
    }
    // The selection is applied after a possible rebuild, because showShapeList clears the current
    // item.
    showSelectionInList();
    // loaded_ is compared with the selected shape by value, so an edit made elsewhere to the same
    // shape also reloads the editor and drops the draft, while changes to other shapes keep it.
    if (reloadEditor || model_.selected() != loaded_) {
        loadEditor();
    }
    // Rows are updated on every refresh, because an override can change without changing the list
    // of shapes.
    showMappingRows();
}

void ShapesTab::showShapeList() {
    // Blocked so that clearing and refilling emit no currentItemChanged, which would select a
    // shape in the model.
    const QSignalBlocker blocker(shapeList_);
    shapeList_->clear();
    const QIcon customSymbol = customShapeSymbol(*this);
    for (const OutputShape& shape : model_.shapes()) {
        auto* item = new QListWidgetItem(shapeList_);
        // The id in UserRole maps a row back to the model; the accessible text carries the name,
        // because the visible text is in the row widget.
        item->setData(Qt::UserRole, qt(shape.id));
        item->setData(Qt::AccessibleTextRole, qt(shape.name));
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 4, 8, 4);
        auto* name = new ElidedLabel(qt(shape.name), Qt::ElideRight, row);
        layout->addWidget(name, 1);
        if (!shape.isBuiltIn) {
            auto* symbol = new QLabel(row);
            // The symbol is sized to the caption font's line height so it matches the text beside
            // it.
            const int size = QFontMetrics(FormStyle::captionFont(font())).height();
            symbol->setPixmap(customSymbol.pixmap(size, size));
            symbol->setToolTip(QStringLiteral("Your own shape"));
            layout->addWidget(symbol);
        }
        // The item takes the row widget's size hint; otherwise the item would not be sized to fit
        // its widget.
        item->setSizeHint(row->sizeHint());
        shapeList_->setItemWidget(item, row);
    }
}

// Matches by id, because the list may have just been rebuilt; with no selection, or an id not in
// the list, the current item is cleared.
void ShapesTab::showSelectionInList() {
    const QSignalBlocker blocker(shapeList_);
    const auto selected = model_.selected();
    for (int row = 0; row < shapeList_->count(); ++row) {
        QListWidgetItem* item = shapeList_->item(row);
        if (selected && item->data(Qt::UserRole).toString() == qt(selected->id)) {
            shapeList_->setCurrentItem(item);
            return;
        }
    }
    shapeList_->setCurrentItem(nullptr);
}

void ShapesTab::loadEditor() {
    // loaded_ records what the editor was filled from: refresh compares it with the model to tell
    // whether a draft is out of date, and saveSelected does nothing without it.
    loaded_ = model_.selected();
    nothingSelected_->setVisible(!loaded_);
    editor_->setVisible(loaded_.has_value());
    if (!loaded_) {
        return;
    }
    const bool builtIn = loaded_->isBuiltIn;
    builtInName_->setVisible(builtIn);
    builtInName_->setText(builtIn ? qt(loaded_->name) : QString());
    nameField_->setVisible(!builtIn);
    nameField_->setText(builtIn ? QString() : qt(loaded_->name));
    instruction_->setPlainText(qt(loaded_->instruction));
    resetShape_->setVisible(builtIn);
    deleteShape_->setVisible(!builtIn);
}

void ShapesTab::showMappingRows() {
    const std::vector<Model::MappingRow> rows = model_.mappingRows();
    std::set<std::string> shown;
    for (const auto& row : rows) {
        shown.insert(row.applicationId);
    }
    // Rows that went away; later, since the click that removed one may still be on its way.
    for (auto it = rowWidgets_.begin(); it != rowWidgets_.end();) {
        if (shown.contains(it->first)) {
            ++it;
            continue;
        }
        // hide and removeWidget take the row out of view at once, while deleteLater frees it only
        // after control returns to the event loop.
        it->second.row->hide();
        mappingRows_->removeWidget(it->second.row);
        it->second.row->deleteLater();
        it = rowWidgets_.erase(it);
    }
    // Existing rows keep their widgets; only a new id gets a row, inserted at its index in the
    // model's order. Example: with rows a and c shown, a new b goes in at index 1, between them.
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Model::MappingRow& row = rows[index];
        auto found = rowWidgets_.find(row.applicationId);
        if (found == rowWidgets_.end()) {
            found = rowWidgets_.emplace(row.applicationId, makeMappingRow(row)).first;
            mappingRows_->insertWidget(static_cast<int>(index), found->second.row);
        }
        const MappingRowWidgets& widgets = found->second;
        // The picker and buttons of each row are set again every time. showInPicker blocks
        // signals, so setting the picker does not call chooseShape again.
        showInPicker(widgets.picker, row.shapeId);
        // Each row shows Reset, the trash, or neither, as the model's action for that row says.
        widgets.reset->setVisible(row.action == Model::RowAction::reset);
        widgets.remove->setVisible(row.action == Model::RowAction::remove);
    }
}

ShapesTab::MappingRowWidgets ShapesTab::makeMappingRow(const Model::MappingRow& row) {
    const QString id = qt(row.applicationId);
    auto* widget = new QWidget(this);
    // The object name carries the application id, so each row can be found by name.
    widget->setObjectName(QStringLiteral("mapping:") + id);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    const QFont captionFont = FormStyle::captionFont(font());
    // With a known name, the name goes above the id, which is set in caption type and placeholder
    // colour; without a name, the id alone is shown, in caption type.
    if (row.name) {
        names->addWidget(new ElidedLabel(qt(*row.name), Qt::ElideRight, widget));
    }
    auto* idLabel = new ElidedLabel(id, Qt::ElideMiddle, widget);
    idLabel->setFont(captionFont);
    if (row.name) {
        idLabel->setForegroundRole(QPalette::PlaceholderText);
    }
    names->addWidget(idLabel);
    layout->addLayout(names, 1);

    auto* picker = new QComboBox(widget);
    picker->setFixedWidth(pickerWidth);
    picker->setAccessibleName(QStringLiteral("Shape for ") +
                              qt(row.name.value_or(row.applicationId)));
    fillPicker(picker);
    layout->addWidget(picker);

    // One slot, as wide as its widest button, so the pickers line up.
    auto* slot = new QWidget(widget);
    auto* slotLayout = new QHBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    auto* reset = new QPushButton(QStringLiteral("Reset"), slot);
    reset->setToolTip(QStringLiteral("Back to this app's default shape"));
    auto* remove = new QPushButton(slot);
    remove->setIcon(trashSymbol(*this));
    remove->setToolTip(QStringLiteral("Remove this app"));
    remove->setAccessibleName(QStringLiteral("Remove"));
    markDestructive(remove);
    // The trash is a square button holding just its symbol.
    const int side = reset->sizeHint().height();
    remove->setFixedSize(side, side);
    slotLayout->addWidget(reset);
    slotLayout->addWidget(remove, 0, Qt::AlignLeft);
    // Hidden buttons still leave this fixed width, so a row showing neither button keeps its
    // picker aligned.
    slot->setFixedWidth(std::max(reset->sizeHint().width(), remove->sizeHint().width()));
    layout->addWidget(slot);

    // The id is copied for the lambdas, because row refers to a vector that lives only for one
    // showMappingRows call.
    const std::string applicationId = row.applicationId;
    QObject::connect(picker, &QComboBox::currentIndexChanged, this, [this, picker, applicationId] {
        // An empty id means no choice (index -1), and no choice is written to the settings.
        const QString shapeId = picker->currentData().toString();
        if (!shapeId.isEmpty()) {
            model_.chooseShape(applicationId, shapeId.toStdString());
            refresh(false);
        }
    });
    // Reset and the trash have the same effect, removeOverride; the model's action decides only
    // which of the two is shown.
    for (QPushButton* button : {reset, remove}) {
        QObject::connect(button, &QPushButton::clicked, this, [this, applicationId] {
            model_.removeOverride(applicationId);
            refresh(false);
        });
    }
    return {widget, picker, reset, remove};
}

void ShapesTab::fillPicker(QComboBox* picker) const {
    const QSignalBlocker blocker(picker);
    // The current choice is read before clearing and restored by id; a shape that is gone leaves
    // index -1. Signals are blocked so that refilling writes no shape.
    const QVariant shown = picker->currentData();
    picker->clear();
    for (const OutputShape& shape : model_.shapes()) {
        picker->addItem(qt(shape.name), qt(shape.id));
    }
    picker->setCurrentIndex(picker->findData(shown));
}

void ShapesTab::showInPicker(QComboBox* picker, const std::string& shapeId) const {
    const QSignalBlocker blocker(picker);
    // A shape that no longer exists (a hand-edited setting) shows as no choice.
    picker->setCurrentIndex(picker->findData(qt(shapeId)));
}

void ShapesTab::saveSelected() {
    // With nothing loaded, both Save and Ctrl+S do nothing.
    if (!loaded_) {
        return;
    }
    // A blank or all-space name is passed as empty, and any other name is passed untrimmed. For a
    // built-in shape, loadEditor emptied the hidden name field, so the name passed is empty.
    model_.saveSelected(
        nameField_->text().trimmed().isEmpty() ? std::string() : nameField_->text().toStdString(),
        instruction_->toPlainText().toStdString());
    // refresh(true) then reloads the editor from the shape as stored.
    refresh(true);
}

void ShapesTab::chooseApp() {
    const QString file = chooseDesktopFile_();
    // An empty path is a cancel, and the id field is left as it was.
    if (file.isEmpty()) {
        return;
    }
    // Only the id is filled in; the user still picks the shape and adds it.
    if (const auto id = Model::desktopFileId(file.toStdString())) {
        // setText emits textChanged, which enables Add when the id is not blank.
        newApplicationId_->setText(qt(*id));
    }
}

void ShapesTab::addMapping() {
    const std::string shapeId = newApplicationShape_->currentData().toString().toStdString();
    // Nothing is added without a shape in the picker, or when the model refuses the id; in both
    // cases the typed id stays so it can be corrected.
    if (shapeId.empty() || !model_.addMapping(newApplicationId_->text().toStdString(), shapeId)) {
        return;
    }
    // Clearing emits textChanged with empty text, which disables Add again.
    newApplicationId_->clear();
    refresh(false);
}

}  // namespace parlo
