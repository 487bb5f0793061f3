/*
 * Transcribes one audio file chosen through a dialog or dropped on the tab, and shows the
 * progress, a failure or the transcript with copy, save and rewrite actions. refresh redraws
 * everything from an AppState snapshot through TranscribeTabModel, which picks one of four areas
 * (hint, progress, failure, result) and whether files are taken now; it runs on construction and
 * whenever a transcription property or aiAvailable changes. Work starts through
 * state_.transcribeFile, and its outcome comes back only as state changes that lead to refresh.
 * The polish checkbox and its UserDefaults key follow each other both ways, and dialogs_ can
 * replace the file dialogs.
 */
#include "app/settings/TranscribeTab.hpp"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "app/settings/FormStyle.hpp"
#include "app/settings/SaveTextDialog.hpp"
#include "core/util/AtomicFile.hpp"
#include "core/view/TranscribeTabModel.hpp"

namespace parlo {
namespace {

// Built from the explicit size, so a string_view without a terminating null converts correctly.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The first dropped item, when it is a file on this computer.
QString firstLocalFile(const QMimeData* data) {
    // Checked in this order so that an empty URL list is never read; any URLs after the first are
    // ignored.
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) {
        return {};
    }
    const QUrl first = data->urls().constFirst();
    // A remote URL gives an empty string, which callers take as no file.
    return first.isLocalFile() ? first.toLocalFile() : QString();
}

// The errors of the tab, in a red that reads on light and dark backgrounds.
void paintAsError(QWidget* widget) {
    QPalette palette = widget->palette();
    // Set on WindowText, the role a label draws its text with.
    palette.setColor(QPalette::WindowText, QColor(0xd0, 0x2b, 0x2b));
    widget->setPalette(palette);
}

// The rounded accent outline drawn over the whole tab while a file is dragged over it. It lets
// the mouse and the drag through to the tab underneath.
class DropOutline final : public QWidget {
  public:
    explicit DropOutline(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("dropOutline"));
        // Starts hidden; setDropTargeted shows it.
        hide();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPen pen(palette().color(QPalette::Highlight), 2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Inset by the pen width, so the 2-pixel outline is not clipped at the widget's edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
    }
};

}  // namespace

TranscribeTab::TranscribeTab(AppState& state, UserDefaults& settings,
                             SettingsChanges& settingsChanges, Pasteboard& pasteboard,
                             StateSignals& stateSignals, Dialogs dialogs, QWidget* parent)
    : QWidget(parent),
      state_(state),
      settings_(settings),
      pasteboard_(pasteboard),
      dialogs_(std::move(dialogs)) {
    // Every drag reaches the tab; dragEnterEvent decides which ones to take.
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);

    layout->addWidget(FormStyle::heading(qt(TranscribeTabModel::title), this));
    layout->addWidget(FormStyle::caption(qt(TranscribeTabModel::caption), this));

    choose_ = new QPushButton(qt(TranscribeTabModel::chooseButton), this);
    choose_->setObjectName(QStringLiteral("chooseFile"));
    layout->addWidget(choose_, 0, Qt::AlignLeft);

    polish_ = new QCheckBox(qt(TranscribeTabModel::polishToggle), this);
    polish_->setObjectName(QStringLiteral("polish"));
    auto* polishBlock = new QVBoxLayout;
    polishBlock->setSpacing(2);
    polishBlock->addWidget(polish_);
    polishBlock->addWidget(FormStyle::caption(qt(TranscribeTabModel::polishExplanation), this));
    layout->addLayout(polishBlock);

    hint_ = FormStyle::caption({}, this);
    hint_->setObjectName(QStringLiteral("hint"));
    layout->addWidget(hint_);

    progress_ = new QWidget(this);
    auto* progressRow = new QHBoxLayout(progress_);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(8);
    auto* busy = new QProgressBar(progress_);
    busy->setRange(0, 0);  // no known end: the bar just moves
    busy->setTextVisible(false);
    busy->setFixedSize(64, 10);
    progressText_ = new QLabel(progress_);
    progressText_->setObjectName(QStringLiteral("progressText"));
    progressRow->addWidget(busy);
    progressRow->addWidget(progressText_, 1);
    layout->addWidget(progress_);

    failure_ = new QWidget(this);
    auto* failureRow = new QHBoxLayout(failure_);
    failureRow->setContentsMargins(0, 0, 0, 0);
    failureRow->setSpacing(8);
    auto* warning = new QLabel(failure_);
    // The themed warning icon, falling back to the style's own, at the style's small icon size.
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    warning->setPixmap(QIcon::fromTheme(QStringLiteral("dialog-warning"),
                                        style()->standardIcon(QStyle::SP_MessageBoxWarning))
                           .pixmap(iconSize, iconSize));
    failureText_ = new QLabel(failure_);
    failureText_->setObjectName(QStringLiteral("failureText"));
    failureText_->setWordWrap(true);
    // Selectable, so the failure message can be copied.
    failureText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    paintAsError(failureText_);
    failureRow->addWidget(warning, 0, Qt::AlignTop);
    failureRow->addWidget(failureText_, 1);
    layout->addWidget(failure_);

    result_ = new QWidget(this);
    auto* resultColumn = new QVBoxLayout(result_);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    resultColumn->setSpacing(8);
    auto* header = new QHBoxLayout;
    resultTitle_ = new QLabel(result_);
    resultTitle_->setObjectName(QStringLiteral("resultTitle"));
    QFont titleFont = resultTitle_->font();
    titleFont.setWeight(QFont::DemiBold);
    resultTitle_->setFont(titleFont);
    header->addWidget(resultTitle_);
    header->addWidget(FormStyle::caption(qt(TranscribeTabModel::copiedNote), result_), 1);
    resultColumn->addLayout(header);
    resultText_ = new QPlainTextEdit(result_);
    resultText_->setObjectName(QStringLiteral("resultText"));
    resultText_->setReadOnly(true);
    resultText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    resultText_->setMinimumHeight(140);
    // A file dropped on the text is meant for the tab.
    resultText_->setAcceptDrops(false);
    // The viewport too, since the text edit receives drops through it.
    resultText_->viewport()->setAcceptDrops(false);
    resultColumn->addWidget(resultText_, 1);
    auto* buttons = new QHBoxLayout;
    auto* copy = new QPushButton(QStringLiteral("Copy"), result_);
    copy->setObjectName(QStringLiteral("copy"));
    auto* save = new QPushButton(QStringLiteral("Save…"), result_);
    save->setObjectName(QStringLiteral("save"));
    rewrite_ = new QPushButton(QStringLiteral("Rewrite →"), result_);
    rewrite_->setObjectName(QStringLiteral("rewrite"));
    auto* rewrites = new QMenu(rewrite_);
    // One menu item per rewrite action; each rewrites the transcript as it is when the item is
    // triggered, not when the menu was built.
    for (const RewriteAction action : allRewriteActions) {
        QAction* item = rewrites->addAction(qt(title(action)));
        connect(item, &QAction::triggered, this,
                [this, action] { state_.rewrite(state_.snapshot().transcribeResult, action); });
    }
    rewrite_->setMenu(rewrites);
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addWidget(rewrite_);
    buttons->addStretch(1);
    resultColumn->addLayout(buttons);
    saveError_ = new QLabel(result_);
    saveError_->setObjectName(QStringLiteral("saveError"));
    saveError_->setWordWrap(true);
    paintAsError(saveError_);
    saveError_->hide();
    resultColumn->addWidget(saveError_);
    layout->addWidget(result_, 1);
    // Takes the free height only while the result, which has a stretch, is hidden.
    layout->addStretch(0);

    // Created last among the tab's children, so it lies above them; setDropTargeted also raises
    // it.
    dropOutline_ = new DropOutline(this);

    connect(choose_, &QPushButton::clicked, this, [this] { chooseFile(); });
    // Each toggle writes the setting; reflectPolishSetting blocks these signals, so showing the
    // setting does not write it back.
    connect(polish_, &QCheckBox::toggled, this,
            [this](bool on) { settings_.set(FileTranscriptionFlow::polishKey, on); });
    connect(copy, &QPushButton::clicked, this, [this] { copyResult(); });
    connect(save, &QPushButton::clicked, this, [this] { saveResult(); });
    connect(&stateSignals, &StateSignals::changed, this,
            [this](const std::set<AppProperty>& changed) {
                // Only these properties change what refresh draws; other state changes are
                // ignored.
                if (changed.contains(AppProperty::transcribeStatus) ||
                    changed.contains(AppProperty::transcribeResult) ||
                    changed.contains(AppProperty::transcribeFileName) ||
                    changed.contains(AppProperty::aiAvailable)) {
                    refresh();
                }
            });
    connect(&settingsChanges, &SettingsChanges::changed, this, [this](const QString& key) {
        if (key == qt(FileTranscriptionFlow::polishKey)) {
            reflectPolishSetting();
        }
    });

    // Both run once here so the tab is drawn before any signal arrives.
    reflectPolishSetting();
    refresh();
}

void TranscribeTab::refresh() {
    const AppStateValues values = state_.snapshot();
    const auto model = TranscribeTabModel::from(values);
    using Area = TranscribeTabModel::Area;
    const QString text = QString::fromStdString(model.statusText);

    // Choosing is disabled whenever the model takes no files, which also turns away drops.
    choose_->setEnabled(model.takesFiles);
    hint_->setVisible(model.area == Area::hint);
    progress_->setVisible(model.area == Area::progress);
    failure_->setVisible(model.area == Area::failure);
    result_->setVisible(model.area == Area::result);
    // Only the visible area's label gets the status text; the others are emptied so a later switch
    // shows nothing stale.
    hint_->setText(model.area == Area::hint ? text : QString());
    progressText_->setText(model.area == Area::progress ? text : QString());
    failureText_->setText(model.area == Area::failure ? text : QString());

    resultTitle_->setText(QString::fromStdString(model.resultTitle));
    const QString result = QString::fromStdString(values.transcribeResult);
    // Compared first, because resetting the text would drop the user's selection.
    if (resultText_->toPlainText() != result) {
        resultText_->setPlainText(result);  // only when it changed, so a selection survives
        // A new transcript hides an error about saving the previous one.
        saveError_->hide();
    }
    rewrite_->setVisible(model.offersRewrite);
    if (model.area != Area::result) {
        saveError_->hide();  // it was about the transcript no longer shown
    }
    if (!model.takesFiles) {
        // Ends the drop outline if files stop being taken while a drag is over the tab.
        setDropTargeted(false);
    }
}

void TranscribeTab::reflectPolishSetting() {
    const QSignalBlocker quiet(polish_);  // showing the setting is not changing it
    // An unset key reads as off.
    polish_->setChecked(settings_.boolean(FileTranscriptionFlow::polishKey, false));
}

void TranscribeTab::chooseFile() {
    const QString path = askForFile();
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty()) {
        transcribe(path);
    }
}

void TranscribeTab::transcribe(const QString& path) {
    // The toggle is read now, not when the work ends, so changing it later affects the next file.
    state_.transcribeFile(std::filesystem::path(path.toStdString()),
                          settings_.boolean(FileTranscriptionFlow::polishKey, false));
}

void TranscribeTab::copyResult() {
    // The pasteboard is cleared, then given the transcript from a fresh snapshot.
    pasteboard_.clear();
    pasteboard_.setString(state_.snapshot().transcribeResult);
}

void TranscribeTab::saveResult() {
    // The snapshot is taken before the dialog opens, so the saved text is the transcript shown at
    // the click even if the state changes while the dialog is open.
    const AppStateValues values = state_.snapshot();
    const QString path = askForSavePath(
        QString::fromStdString(TranscribeTabModel::proposedSaveName(values.transcribeFileName)));
    if (path.isEmpty()) {
        return;
    }
    try {
        // Written with mode 0644; a std::system_error is shown under the result, any other
        // exception leaves this method.
        writeFileAtomically(std::filesystem::path(path.toStdString()), values.transcribeResult,
                            0644);
        saveError_->hide();
    } catch (const std::system_error& error) {
        saveError_->setText(
            QString::fromStdString(TranscribeTabModel::saveFailureText(error.code().message())));
        saveError_->show();
    }
}

QString TranscribeTab::askForFile() {
    // An injected function answers in place of the file dialog.
    if (dialogs_.chooseFile) {
        return dialogs_.chooseFile();
    }
    // Starts in the home directory with the model's file filters; cancelling returns an empty
    // string.
    return QFileDialog::getOpenFileName(this, qt(TranscribeTabModel::chooseButton),
                                        QDir::homePath(), qt(TranscribeTabModel::openFilters));
}

QString TranscribeTab::askForSavePath(const QString& proposedName) {
    if (dialogs_.chooseSavePath) {
        // An injected function answers in place of the save dialog.
        return dialogs_.chooseSavePath(proposedName);
    }
    return SaveTextDialog::ask(this, QStringLiteral("Save Transcript"),
                               qt(TranscribeTabModel::saveFilter), proposedName);
}

void TranscribeTab::dragEnterEvent(QDragEnterEvent* event) {
    // Checked when the drag enters and again at the drop, since the state can change during the
    // drag.
    const bool takes = TranscribeTabModel::from(state_.snapshot()).takesFiles;
    if (takes && !firstLocalFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        setDropTargeted(true);
    } else {
        // Ignored here, the drag gets no drop on this tab.
        event->ignore();
    }
}

void TranscribeTab::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropTargeted(false);
    event->accept();
}

void TranscribeTab::dropEvent(QDropEvent* event) {
    // Hidden whether or not the drop is taken.
    setDropTargeted(false);
    const QString path = firstLocalFile(event->mimeData());
    // A drop with no local file, or one arriving when the tab takes no files, is refused.
    if (path.isEmpty() || !TranscribeTabModel::from(state_.snapshot()).takesFiles) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    transcribe(path);
}

void TranscribeTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the outline covering the whole tab as it resizes.
    dropOutline_->setGeometry(rect());
}

void TranscribeTab::setDropTargeted(bool targeted) {
    dropTargeted_ = targeted;
    dropOutline_->setVisible(targeted);
    if (targeted) {
        // Raised each time, so it draws over every sibling, including one raised after it was
        // made.
        dropOutline_->raise();
    }
}

}  // namespace parlo
