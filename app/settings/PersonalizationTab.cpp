/*
 * Builds the Personalization tab's two lists, dictionary terms and cue → body snippets, and wires
 * each button to a PersonalizationTabModel call on the store. Every change (add, remove, import,
 * remove imported) is followed by reload(), which reads both lists from the store once and
 * rebuilds every row widget; showing the tab reloads as well. File and message dialogs come from
 * `dialogs_` when its functions are set, otherwise from Qt. Only the contacts import runs off the
 * GUI thread, with the import button disabled and a moving progress bar shown until its message
 * comes back.
 */
#include "app/settings/PersonalizationTab.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QVBoxLayout>
#include <filesystem>
#include <string>

#include "app/Background.hpp"
#include "app/settings/FormStyle.hpp"
#include "app/settings/SaveTextDialog.hpp"
#include "core/personalization/DictionaryImport.hpp"
#include "core/view/PersonalizationTabModel.hpp"

namespace parlo {
namespace {

using Model = PersonalizationTabModel;

// The view's length is passed explicitly, so a view that is not null-terminated still converts
// whole.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::filesystem::path pathOf(const QString& path) {
    return std::filesystem::path(path.toStdString());
}

// A label that shows as much of its one line as fits, ending in "…" when cut; text() stays whole.
class ElidedLabel final : public QLabel {
  public:
    // Plain text, so a term that looks like markup is shown as typed; the tooltip keeps the whole
    // text when the row cuts it.
    ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setTextFormat(Qt::PlainText);
        setToolTip(text);
        // Long texts must not widen the list beyond the tab.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

  protected:
    // Painting is done here instead of by QLabel so that only the drawn line is elided and text()
    // keeps the full string; for example a body "Hi\nBye" is drawn as "Hi ↵ Bye", then cut with
    // "…" at the label's width.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        // A snippet's body may span lines; the row shows them on one.
        QString line = text();
        line.replace(QLatin1Char('\n'), QStringLiteral(" ↵ "));
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(line, Qt::ElideRight, contentsRect().width()));
    }
};

// A list row: its texts, a spacer and a "Remove" button that runs `remove`. With two texts the
// first is the cue column, `cueWidth` wide; the last text takes the free width.
void addRow(QListWidget* list, const QStringList& texts, int cueWidth,
            const std::function<void()>& remove) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->setSpacing(12);
    // With two texts, a snippet's {cue, body}, index 0 is the cue: fixed at `cueWidth`, bold,
    // stretch 0, and the body takes stretch 1. With one text, a term, `cue` is false and that
    // single label stretches.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto* label = new ElidedLabel(texts[i], row);
        const bool cue = texts.size() > 1 && i == 0;
        if (cue) {
            label->setFixedWidth(cueWidth);
            label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            QFont font = label->font();
            font.setWeight(QFont::DemiBold);
            label->setFont(font);
        }
        layout->addWidget(label, cue ? 0 : 1);
    }
    auto* button = new QPushButton(QStringLiteral("Remove"), row);
    button->setObjectName(QStringLiteral("remove"));
    // Queued: the reload that follows deletes this row and its button.
    QObject::connect(button, &QPushButton::clicked, list, remove, Qt::QueuedConnection);
    layout->addWidget(button);
    auto* item = new QListWidgetItem(list);
    // Enabled but not selectable: the row's widget carries the interaction, and the item's size
    // hint comes from the row so the button fits.
    item->setFlags(Qt::ItemIsEnabled);
    item->setSizeHint(row->sizeHint());
    list->setItemWidget(item, row);
}

// Fixed height, no selection or focus, and no horizontal scroll bar, since the labels ignore their
// width and elide instead.
QListWidget* makeList(int height, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setFixedHeight(height);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setAlternatingRowColors(true);
    return list;
}

}  // namespace

PersonalizationTab::PersonalizationTab(PersonalizationStore& store, Dialogs dialogs,
                                       QWidget* parent)
    : QWidget(parent), store_(store), dialogs_(std::move(dialogs)) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);

    layout->addWidget(FormStyle::heading(QStringLiteral("Dictionary"), this));
    auto* termRow = new QHBoxLayout;
    termField_ = new QLineEdit(this);
    termField_->setObjectName(QStringLiteral("term"));
    termField_->setPlaceholderText(QStringLiteral("term"));
    auto* addTermButton = new QPushButton(QStringLiteral("Add"), this);
    addTermButton->setObjectName(QStringLiteral("addTerm"));
    termRow->addWidget(termField_, 1);
    termRow->addWidget(addTermButton);
    layout->addLayout(termRow);

    terms_ = makeList(120, this);
    terms_->setObjectName(QStringLiteral("terms"));
    layout->addWidget(terms_);

    auto* importRow = new QHBoxLayout;
    import_ = new QPushButton(QStringLiteral("Import…"), this);
    import_->setObjectName(QStringLiteral("import"));
    auto* importMenu = new QMenu(import_);
    QAction* fromFile = importMenu->addAction(qt(Model::importFromFile));
    QAction* fromContacts = importMenu->addAction(qt(Model::importFromContacts));
    import_->setMenu(importMenu);
    export_ = new QPushButton(QStringLiteral("Export…"), this);
    export_->setObjectName(QStringLiteral("export"));
    removeImported_ = new QPushButton(this);
    removeImported_->setObjectName(QStringLiteral("removeImported"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("importProgress"));
    progress_->setRange(0, 0);  // no known end: the bar just moves
    progress_->setTextVisible(false);
    progress_->setFixedSize(64, 10);
    progress_->hide();
    importRow->addWidget(import_);
    importRow->addWidget(export_);
    importRow->addWidget(removeImported_);
    importRow->addWidget(progress_);
    importRow->addStretch(1);
    layout->addLayout(importRow);
    layout->addWidget(FormStyle::caption(qt(Model::contactsCaption), this));

    layout->addSpacing(8);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);
    layout->addSpacing(4);

    layout->addWidget(FormStyle::heading(QStringLiteral("Snippets"), this));
    auto* snippetRow = new QHBoxLayout;
    cueField_ = new QLineEdit(this);
    cueField_->setObjectName(QStringLiteral("cue"));
    cueField_->setPlaceholderText(QStringLiteral("cue"));
    cueField_->setFixedWidth(120);
    bodyField_ = new QLineEdit(this);
    bodyField_->setObjectName(QStringLiteral("body"));
    bodyField_->setPlaceholderText(QStringLiteral("body"));
    auto* addSnippetButton = new QPushButton(QStringLiteral("Add"), this);
    addSnippetButton->setObjectName(QStringLiteral("addSnippet"));
    snippetRow->addWidget(cueField_);
    snippetRow->addWidget(bodyField_, 1);
    snippetRow->addWidget(addSnippetButton);
    layout->addLayout(snippetRow);

    snippets_ = makeList(140, this);
    snippets_->setObjectName(QStringLiteral("snippets"));
    layout->addWidget(snippets_);
    layout->addStretch(1);

    connect(addTermButton, &QPushButton::clicked, this, [this] { addTerm(); });
    connect(termField_, &QLineEdit::returnPressed, this, [this] { addTerm(); });
    connect(addSnippetButton, &QPushButton::clicked, this, [this] { addSnippet(); });
    connect(bodyField_, &QLineEdit::returnPressed, this, [this] { addSnippet(); });
    connect(fromFile, &QAction::triggered, this, [this] { importFile(); });
    connect(fromContacts, &QAction::triggered, this, [this] { importContacts(); });
    connect(export_, &QPushButton::clicked, this, [this] { exportTerms(); });
    // Reloading afterwards hides this button once the imported count falls to zero.
    connect(removeImported_, &QPushButton::clicked, this, [this] {
        Model::removeImported(store_);
        reload();
    });

    // The first read fills the lists before the tab is ever shown.
    reload();
}

void PersonalizationTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // An import or another window may have changed the lists since.
    reload();
}

void PersonalizationTab::reload() {
    const Model::Lists lists = Model::read(store_);

    terms_->clear();
    for (const std::string& term : lists.terms) {
        // The term is captured by value because the loop variable is gone by the time the button
        // fires; the reload after removing destroys this row, which is why the connection in
        // addRow is queued.
        addRow(terms_, {qt(term)}, 0, [this, term] {
            Model::removeTerm(store_, term);
            reload();
        });
    }
    // Export is offered only when there are terms; the remove-imported button shows only when at
    // least one term was imported, with its label worded by the model for that count.
    export_->setEnabled(!lists.terms.empty());
    removeImported_->setText(qt(Model::removeImportedLabel(lists.importedCount)));
    removeImported_->setVisible(lists.importedCount >= 1);

    snippets_->clear();
    for (const auto& [cue, body] : lists.snippets) {
        addRow(snippets_, {qt(cue), qt(body)}, 120, [this, cue] {
            Model::removeSnippet(store_, cue);
            reload();
        });
    }
}

void PersonalizationTab::addTerm() {
    // The field is cleared only when the model accepts the term; rejected input stays for the user
    // to edit.
    if (Model::addTerm(store_, termField_->text().toStdString())) {
        termField_->clear();
        reload();
    }
}

void PersonalizationTab::addSnippet() {
    // Both fields are kept unless the model accepts the snippet, so a rejected pair can be
    // corrected in place.
    if (Model::addSnippet(store_, cueField_->text().toStdString(),
                          bodyField_->text().toStdString())) {
        cueField_->clear();
        bodyField_->clear();
        reload();
    }
}

void PersonalizationTab::importFile() {
    const QString path = dialogs_.chooseTermsFile
                             ? dialogs_.chooseTermsFile()
                             : askForFile(QStringLiteral("Import Terms"), qt(Model::fileFilters));
    // An empty path is a cancelled dialog: nothing is read and the lists stay as they are.
    if (path.isEmpty()) {
        return;
    }
    // This import runs on the GUI thread; the lists are reloaded before the message so they
    // already show the new terms while the message box is open.
    const std::string message = Model::importFile(store_, pathOf(path));
    reload();
    showMessage(qt(message));
}

void PersonalizationTab::importContacts() {
    const QString path = dialogs_.chooseVCardFile ? dialogs_.chooseVCardFile()
                                                  : askForFile(QStringLiteral("Import Contacts"),
                                                               qt(Model::vCardFilters));
    if (path.isEmpty()) {
        return;
    }
    // Disabling the import button keeps a second import from starting while this one runs.
    setImporting(true);
    // An address book's export can be large; the window stays responsive while it is read.
    runInBackground(
        this, [&store = store_, file = pathOf(path)] { return Model::importContacts(store, file); },
        [this](const std::string& message) {
            setImporting(false);
            reload();
            showMessage(qt(message));
        });
}

void PersonalizationTab::exportTerms() {
    const QString proposed = qt(DictionaryImport::exportFileName);
    const QString path = dialogs_.chooseExportPath ? dialogs_.chooseExportPath(proposed)
                                                   : askForExportPath(proposed);
    if (!path.isEmpty()) {
        // The export's outcome is not reported; no message follows it.
        Model::exportTo(store_, pathOf(path));
    }
}

void PersonalizationTab::setImporting(bool importing) {
    importing_ = importing;
    import_->setEnabled(!importing);
    progress_->setVisible(importing);
}

void PersonalizationTab::showMessage(const QString& message) {
    // With a replacement set, no QMessageBox is built, so tests are never blocked by a modal box.
    if (dialogs_.showMessage) {
        dialogs_.showMessage(message);
        return;
    }
    QMessageBox box(QMessageBox::Information, qt(Model::messageTitle), message, QMessageBox::Ok,
                    this);
    box.exec();
}

QString PersonalizationTab::askForFile(const QString& title, const QString& filters) {
    // The open dialog starts in the user's home directory; a cancelled dialog returns an empty
    // path, which the callers treat as cancel.
    return QFileDialog::getOpenFileName(this, title, QDir::homePath(), filters);
}

QString PersonalizationTab::askForExportPath(const QString& proposedName) {
    return SaveTextDialog::ask(this, QStringLiteral("Export Dictionary"), qt(Model::exportFilter),
                               proposedName);
}

}  // namespace parlo
