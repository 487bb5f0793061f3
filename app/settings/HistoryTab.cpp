/*
 * Runs the History tab. The enabled toggle shows or hides the content, which holds the retention
 * choice, search, a count, export and clear, and a stack that switches between the record list and
 * an empty-state message. Every refresh goes through reload. It snapshots the search text, locale
 * and date pattern, applies an optional store change, searches and builds display rows in a job,
 * then showLoaded installs the result only if no later reload has started. Settings changes made
 * elsewhere are mirrored under signal blockers so they are not written back. Export reads all
 * records first, then asks for a path and writes the file atomically.
 */
#include "app/settings/HistoryTab.hpp"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <chrono>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "app/Background.hpp"
#include "app/settings/FormStyle.hpp"
#include "app/settings/HistoryRowDelegate.hpp"
#include "app/settings/SaveTextDialog.hpp"
#include "core/history/HistoryExport.hpp"
#include "core/rewrite/RewriteAction.hpp"
#include "core/util/AtomicFile.hpp"
#include "core/view/HistoryTabModel.hpp"

namespace parlo {
namespace {

// Passes the length explicitly, so the view need not end in a NUL.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The theme's magnifying glass, or one drawn here for themes without it.
QIcon searchIcon(const QPalette& palette) {
    // Tries the symbolic theme icon, then the plain one. Only when both are missing is a lens and
    // handle drawn in the placeholder colour.
    const QIcon themed = QIcon::fromTheme(QStringLiteral("edit-find-symbolic"),
                                          QIcon::fromTheme(QStringLiteral("edit-find")));
    if (!themed.isNull()) {
        return themed;
    }
    constexpr int size = 16;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette.color(QPalette::PlaceholderText), 1.6));
    painter.drawEllipse(QRectF(2.5, 2.5, 8, 8));
    painter.drawLine(QPointF(9.5, 9.5), QPointF(13.5, 13.5));
    return QIcon(pixmap);
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

// Carries a job's result to showLoaded. With no store, storeAvailable stays false and rows stay
// empty.
struct HistoryTab::Loaded {
    std::vector<HistoryListModel::Row> rows;
    bool storeAvailable = false;
    std::optional<std::int64_t> count;  // nullopt when counting failed
};

// The date pattern is built once, from the system locale's long date format and short time format.
HistoryTab::HistoryTab(AppState& state, UserDefaults& settings, SettingsChanges& settingsChanges,
                       Pasteboard& pasteboard, StateSignals& stateSignals,
                       const ApplicationNames& applicationNames, Dialogs dialogs, QWidget* parent)
    : QWidget(parent),
      state_(state),
      settings_(settings),
      pasteboard_(pasteboard),
      applicationNames_(applicationNames),
      dialogs_(std::move(dialogs)),
      locale_(QLocale::system()),
      datePattern_(qt(HistoryTabModel::dateTimePattern(
          locale_.dateFormat(QLocale::LongFormat).toStdString(),
          locale_.timeFormat(QLocale::ShortFormat).toStdString()))) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);

    enabled_ = new QCheckBox(qt(HistoryTabModel::toggleTitle), this);
    enabled_->setObjectName(QStringLiteral("enabled"));
    enabled_->setToolTip(qt(HistoryTabModel::toggleHelp));
    enabledCaption_ = FormStyle::caption({}, this);
    enabledCaption_->setObjectName(QStringLiteral("enabledCaption"));
    auto* toggleBlock = new QVBoxLayout;
    toggleBlock->setSpacing(2);
    toggleBlock->addWidget(enabled_);
    toggleBlock->addWidget(enabledCaption_);
    layout->addLayout(toggleBlock);

    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("content"));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);

    auto* retentionRow = new QHBoxLayout;
    auto* retentionLabel = new QLabel(qt(HistoryTabModel::retentionTitle), content_);
    retention_ = new QComboBox(content_);
    retention_->setObjectName(QStringLiteral("retention"));
    retention_->setToolTip(qt(HistoryTabModel::retentionHelp));
    retentionLabel->setBuddy(retention_);
    retentionRow->addWidget(retentionLabel);
    retentionRow->addWidget(retention_);
    retentionRow->addStretch(1);
    column->addLayout(retentionRow);

    search_ = new QLineEdit(content_);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(qt(HistoryTabModel::searchPlaceholder));
    search_->setClearButtonEnabled(true);
    search_->addAction(searchIcon(palette()), QLineEdit::LeadingPosition);
    column->addWidget(search_);

    auto* actions = new QHBoxLayout;
    count_ = FormStyle::caption({}, content_);
    count_->setObjectName(QStringLiteral("count"));
    count_->setWordWrap(false);
    export_ = new QPushButton(qt(HistoryTabModel::exportButton), content_);
    export_->setObjectName(QStringLiteral("export"));
    export_->setToolTip(qt(HistoryTabModel::exportHelp));
    clear_ = new QPushButton(qt(HistoryTabModel::clearButton), content_);
    clear_->setObjectName(QStringLiteral("clearAll"));
    actions->addWidget(count_);
    actions->addStretch(1);
    actions->addWidget(export_);
    actions->addWidget(clear_);
    column->addLayout(actions);
    column->addWidget(FormStyle::caption(qt(HistoryTabModel::exportWarning), content_));
    column->addWidget(divider(content_));

    stack_ = new QStackedWidget(content_);
    // The model is parented to the tab, not to the list.
    model_ = new HistoryListModel(this);
    list_ = new QListView(stack_);
    list_->setObjectName(QStringLiteral("list"));
    list_->setModel(model_);
    list_->setItemDelegate(new HistoryRowDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows are as tall as their wrapped texts: re-measured when the width changes, and measured
    // a batch at a time so that thousands of records never hold up the window.
    list_->setResizeMode(QListView::Adjust);
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(40);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    stack_->addWidget(list_);

    // The empty page is the stack's second page (index 1) and the list is the first (index 0).
    // showLoaded switches by these indexes.
    auto* empty = new QWidget(stack_);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(4);
    emptyTitle_ = new QLabel(empty);
    emptyTitle_->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle_->setForegroundRole(QPalette::PlaceholderText);
    emptyTitle_->setAlignment(Qt::AlignHCenter);
    emptyCaption_ = FormStyle::caption({}, empty);
    emptyCaption_->setObjectName(QStringLiteral("emptyCaption"));
    emptyCaption_->setAlignment(Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(emptyTitle_);
    emptyColumn->addWidget(emptyCaption_);
    emptyColumn->addStretch(2);
    stack_->addWidget(empty);
    column->addWidget(stack_, 1);

    layout->addWidget(content_, 1);
    // Takes the free height only while the content, which has a stretch, is hidden.
    layout->addStretch(0);

    // Writes the setting, then updates the view. When the change comes back through
    // SettingsChanges, reflectEnabled finds the box already matching and does nothing.
    connect(enabled_, &QCheckBox::toggled, this, [this](bool on) {
        settings_.set(HistoryTabModel::enabledKey, on);
        applyEnabled(on);
    });
    // activated fires only on a user's choice, not on the programmatic setCurrentIndex in
    // reflectRetention.
    connect(retention_, &QComboBox::activated, this, [this](int index) { chooseRetention(index); });
    // Each keystroke starts a reload, and the generation check drops the results of the earlier
    // ones.
    connect(search_, &QLineEdit::textChanged, this, [this] { reload(); });
    connect(export_, &QPushButton::clicked, this, [this] { exportHistory(); });
    connect(clear_, &QPushButton::clicked, this, [this] { clearAll(); });
    connect(list_, &QListView::customContextMenuRequested, this,
            [this](const QPoint& position) { openContextMenu(position); });
    connect(&settingsChanges, &SettingsChanges::changed, this, [this](const QString& key) {
        if (key == qt(HistoryTabModel::enabledKey)) {
            reflectEnabled();
        } else if (key == qt(HistoryTabModel::retentionKey)) {
            reflectRetention();
        }
    });
    connect(&stateSignals, &StateSignals::changed, this,
            [this](const std::set<AppProperty>& changed) {
                // A record was stored (after its dictation or file was announced).
                if (isVisible() && changed.contains(AppProperty::storedRecords)) {
                    reload();
                }
            });

    {
        const QSignalBlocker quiet(enabled_);  // showing the setting is not changing it
        // An unset key reads as off. No reload runs here: showEvent loads the records when the tab
        // is first shown.
        enabled_->setChecked(settings_.boolean(HistoryTabModel::enabledKey, false));
    }
    enabledCaption_->setText(
        qt(enabled_->isChecked() ? HistoryTabModel::captionOn : HistoryTabModel::captionOff));
    content_->setVisible(enabled_->isChecked());
    reflectRetention();
}

void HistoryTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shows the application causes, such as the tab becoming visible, reload. Shows sent by the
    // window system do not.
    if (!event->spontaneous()) {
        reload();  // records may have come and gone while the tab was hidden
    }
}

void HistoryTab::reflectEnabled() {
    const bool on = settings_.boolean(HistoryTabModel::enabledKey, false);
    if (on == enabled_->isChecked()) {
        return;  // this tab's own write coming back
    }
    const QSignalBlocker quiet(enabled_);
    enabled_->setChecked(on);
    applyEnabled(on);
}

void HistoryTab::applyEnabled(bool on) {
    enabledCaption_->setText(qt(on ? HistoryTabModel::captionOn : HistoryTabModel::captionOff));
    content_->setVisible(on);
    // When history is off, reload shows an empty result without touching the store.
    reload();
}

void HistoryTab::reflectRetention() {
    // The choices are rebuilt with the stored value passed in. The item whose days match becomes
    // current; if none matches, the first item added stays current.
    const std::int64_t days = HistoryTabModel::retentionDays(settings_);
    const QSignalBlocker quiet(retention_);
    retention_->clear();
    for (const auto& choice : HistoryTabModel::retentionChoices(days)) {
        retention_->addItem(qt(choice.title), QVariant::fromValue<qlonglong>(choice.days));
        if (choice.days == days) {
            retention_->setCurrentIndex(retention_->count() - 1);
        }
    }
}

void HistoryTab::chooseRetention(int index) {
    const std::int64_t days = retention_->itemData(index).toLongLong();
    settings_.set(HistoryTabModel::retentionKey, days);
    // The rule applies at once, not only at the next launch.
    const auto cutoff = HistoryRetention::cutoff(settings_, state_.services().clock->now());
    if (cutoff) {
        reload([cutoff = *cutoff](HistoryStore& store) { store.purge(cutoff); });
    }
}

void HistoryTab::reload(std::function<void(HistoryStore&)> change) {
    // The generation is bumped even when history is off, so a result still in flight from before
    // is dropped.
    const std::uint64_t generation = ++generation_;
    if (!enabled_->isChecked()) {
        showLoaded({});
        return;
    }
    // Locale, pattern and query are captured by value, so later typing does not change this job.
    // State and the names are captured by reference and must outlive it.
    runInBackground(
        this,
        [&state = state_, &names = applicationNames_, locale = locale_, pattern = datePattern_,
         query = search_->text().toStdString(), change = std::move(change)] {
            Loaded loaded;
            const auto store = state.historyStore();
            if (!store) {
                return loaded;
            }
            loaded.storeAvailable = true;
            // The change runs before the search, so the rows returned already reflect a delete,
            // purge or clear.
            if (change) {
                try {
                    change(*store);
                } catch (const std::exception&) {
                    // Dropped like every store error here; the list shows what is left.
                }
            }
            std::vector<HistoryRecord> records;
            // If search throws, no rows are shown. If only count throws, the rows are kept and
            // count stays nullopt.
            try {
                records = store->search(query);
                loaded.count = store->count();
            } catch (const std::exception&) {
            }
            loaded.rows.reserve(records.size());
            for (const HistoryRecord& record : records) {
                // The creation time is cut to whole seconds, then formatted with the captured
                // locale and pattern.
                const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                         record.createdAt.time_since_epoch())
                                         .count();
                const QString when =
                    locale.toString(QDateTime::fromSecsSinceEpoch(seconds), pattern);
                auto row = HistoryTabModel::row(record, when.toStdString(), names);
                loaded.rows.push_back({QString::fromStdString(row.id),
                                       QString::fromStdString(row.caption),
                                       QString::fromStdString(row.polished),
                                       QString::fromStdString(row.raw), row.showsRaw});
            }
            return loaded;
        },
        [this, generation](Loaded loaded) {
            // Only the newest reload is shown. If reloads 5 and 6 overlap, reload 5's result is
            // discarded even if it arrives last.
            if (generation == generation_) {
                showLoaded(std::move(loaded));
            }
        });
}

void HistoryTab::showLoaded(Loaded loaded) {
    // This counts the rows matching the search, not the store's total.
    const std::size_t shown = loaded.rows.size();
    const std::string search = search_->text().toStdString();
    model_->setRows(std::move(loaded.rows));
    count_->setText(qt(HistoryTabModel::entriesCaption(shown)));
    // Export stays off while an export is in progress.
    export_->setEnabled(!exporting_ && HistoryTabModel::exportEnabled(shown, search));
    // Clear is judged from the store's state and total count, not from the filtered rows.
    clear_->setEnabled(HistoryTabModel::clearEnabled(loaded.storeAvailable, loaded.count));
    // An empty state selects the message page, and the caption is hidden when the state has none.
    if (const auto empty = HistoryTabModel::emptyState(shown, search)) {
        emptyTitle_->setText(qt(empty->title));
        emptyCaption_->setText(qt(empty->caption.value_or(std::string())));
        emptyCaption_->setVisible(empty->caption.has_value());
        stack_->setCurrentIndex(1);
    } else {
        stack_->setCurrentIndex(0);
    }
    // Emitted after every install, including the empty result when history is off.
    emit listShown();
}

void HistoryTab::openContextMenu(const QPoint& position) {
    const QModelIndex index = list_->indexAt(position);
    if (!index.isValid()) {
        return;
    }
    // The row is copied, and each action captures its own texts, so they stay valid if a reload
    // resets the model while the menu is open.
    const HistoryListModel::Row row = model_->row(index.row());
    auto* menu = new QMenu(this);
    // popup does not block, so the menu deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(qt(HistoryTabModel::copyPolished)), &QAction::triggered, this,
            [this, text = row.polished] { copy(text); });
    connect(menu->addAction(qt(HistoryTabModel::copyRaw)), &QAction::triggered, this,
            [this, text = row.raw] { copy(text); });
    menu->addSeparator();
    const std::string polished = row.polished.toStdString();
    QMenu* rewrites = menu->addMenu(qt(HistoryTabModel::rewriteMenu));
    for (const RewriteAction action : allRewriteActions) {
        connect(rewrites->addAction(qt(title(action))), &QAction::triggered, this,
                [this, polished, action] { state_.rewrite(polished, action); });
    }
    QMenu* reshapes = menu->addMenu(qt(HistoryTabModel::reshapeMenu));
    // The shapes come from the app state's current snapshot, read when the menu opens. With none,
    // the submenu below is disabled.
    for (const OutputShape& shape : state_.snapshot().availableShapes) {
        connect(reshapes->addAction(QString::fromStdString(shape.name)), &QAction::triggered, this,
                [this, polished, shape] { state_.reshape(polished, shape); });
    }
    reshapes->setEnabled(!reshapes->isEmpty());
    menu->addSeparator();
    connect(menu->addAction(qt(HistoryTabModel::deleteRecord)), &QAction::triggered, this,
            [this, id = row.id.toStdString()] {
                // Deleting goes through reload, so the removal and the refreshed list happen in
                // one job.
                reload([id](HistoryStore& store) { store.remove(id); });
            });
    // The signal gives the position in viewport coordinates, hence the mapping from the viewport.
    menu->popup(list_->viewport()->mapToGlobal(position));
}

void HistoryTab::copy(const QString& text) {
    pasteboard_.clear();
    pasteboard_.setString(text.toStdString());
}

void HistoryTab::exportHistory() {
    // exporting_ keeps showLoaded from enabling the button again while the read is in flight.
    exporting_ = true;
    export_->setEnabled(false);  // one dialog at a time
    // The records are read before the dialog opens, so the file holds the history as it was
    // when the user asked for it.
    runInBackground(
        this,
        [&state = state_]() -> std::optional<std::vector<HistoryRecord>> {
            const auto store = state.historyStore();
            if (!store) {
                // No store means no dialog at all. A read error instead yields an empty list, and
                // the dialog still opens.
                return std::nullopt;
            }
            try {
                return store->all();
            } catch (const std::exception&) {
                return std::vector<HistoryRecord>{};
            }
        },
        [this](std::optional<std::vector<HistoryRecord>> records) {
            // The button's state is recomputed from the rows and search as they are now.
            exporting_ = false;
            export_->setEnabled(
                HistoryTabModel::exportEnabled(model_->rowCount(), search_->text().toStdString()));
            if (!records) {
                return;
            }
            const QString path = askForExportPath(
                qt(HistoryExport::suggestedFileName(state_.services().clock->now())));
            // An empty path means the dialog was cancelled.
            if (path.isEmpty()) {
                return;
            }
            try {
                // Owner-only: the file holds every dictation in the clear.
                writeFileAtomically(std::filesystem::path(path.toStdString()),
                                    HistoryExport::plainText(*records), 0600);
            } catch (const std::system_error&) {
                // No message: the old file, if any, is still whole.
            }
        });
}

void HistoryTab::clearAll() {
    if (confirmClearAll()) {
        // The clear runs inside reload, so the list refreshes in the same job.
        reload([](HistoryStore& store) { store.clearAll(); });
    }
}

QString HistoryTab::askForExportPath(const QString& proposedName) {
    // An injected dialog, when provided, replaces the real one, and its answer is used as given.
    if (dialogs_.chooseExportPath) {
        return dialogs_.chooseExportPath(proposedName);
    }
    return SaveTextDialog::ask(this, QStringLiteral("Export History"),
                               QStringLiteral("Plain text (*.txt)"), proposedName);
}

bool HistoryTab::confirmClearAll() {
    if (dialogs_.confirmClearAll) {
        return dialogs_.confirmClearAll();
    }
    QMessageBox box(QMessageBox::Warning, qt(HistoryTabModel::clearTitle),
                    qt(HistoryTabModel::clearTitle), QMessageBox::NoButton, this);
    box.setInformativeText(qt(HistoryTabModel::clearMessage));
    QPushButton* remove =
        box.addButton(qt(HistoryTabModel::clearConfirm), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(qt(HistoryTabModel::cancel), QMessageBox::RejectRole);
    // Cancel is the default, so pressing Enter does not delete anything.
    box.setDefaultButton(cancel);
    box.exec();
    // Closing the box any way other than the remove button returns false.
    return box.clickedButton() == remove;
}

}  // namespace parlo
