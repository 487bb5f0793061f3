/*
 * Renders one UpdateWindowModel into a window with a title, message, notes, release-notes link,
 * progress bar, problem text and a row of buttons. Each present call fills every part from the
 * model and rebuilds the buttons. The last model is kept in shown_ so that closeEvent can choose
 * an answer from its buttons. Button clicks and closing both report through the Chosen callback.
 */
#include "app/update/UpdateWindow.hpp"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace parlo {
namespace {

// Converts by explicit length, so the view need not end in a null character.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

UpdateWindow::UpdateWindow(Chosen chosen, QWidget* parent)
    : QWidget(parent, Qt::Window), chosen_(std::move(chosen)) {
    setWindowTitle(qt(UpdateWindowModel::windowTitle));
    setWindowIcon(QIcon(QStringLiteral(":/icons/org.parlo.Parlo.svg")));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);

    auto* icon = new QLabel;
    constexpr int iconSize = 64;
    icon->setPixmap(QIcon(QStringLiteral(":/icons/org.parlo.Parlo.svg"))
                        .pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    title_ = new QLabel;
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    // The title is a quarter larger than the label's default font.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    title_->setFont(titleFont);
    title_->setWordWrap(true);
    column->addWidget(title_);
    message_ = new QLabel;
    message_->setWordWrap(true);
    column->addWidget(message_);

    notes_ = new QTextBrowser;
    // The notes come from the network: links are not followed and nothing is fetched for them.
    notes_->setOpenLinks(false);
    notes_->setOpenExternalLinks(false);
    notes_->setMinimumHeight(140);
    column->addWidget(notes_, 1);
    notesLink_ = new QLabel;
    notesLink_->setTextFormat(Qt::RichText);
    // Unlike the notes, this label hands its single link to the desktop when clicked.
    notesLink_->setOpenExternalLinks(true);
    column->addWidget(notesLink_);

    progress_ = new QProgressBar;
    // The bar counts in thousandths, so a fraction maps straight onto it: 0.42 becomes 420.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    column->addWidget(progress_);
    problem_ = new QLabel;
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #c0392b;"));
    column->addWidget(problem_);

    buttons_ = new QHBoxLayout;
    column->addLayout(buttons_);
    layout->addLayout(column, 1);
    setMinimumWidth(520);
}

void UpdateWindow::present(const UpdateWindowModel& model) {
    shown_ = model;
    title_->setText(qt(model.title));
    message_->setText(qt(model.message));
    message_->setVisible(!model.message.empty());
    const QString notes = qt(model.notes);
    // Qt's heuristic picks HTML or plain text for the notes; plain notes keep their line breaks
    // this way.
    if (Qt::mightBeRichText(notes)) {
        notes_->setHtml(notes);
    } else {
        notes_->setPlainText(notes);
    }
    notes_->setVisible(!model.notes.empty());
    // The URL is escaped so that a quote in it cannot end the href attribute early.
    const QString link = qt(model.notesLink).toHtmlEscaped();
    notesLink_->setText(QStringLiteral("<a href=\"%1\">Read the full release notes</a>").arg(link));
    notesLink_->setVisible(!model.notesLink.empty());
    progress_->setVisible(model.progress.has_value());
    // With no progress the hidden bar is reset to 0, so a later download starts from empty.
    progress_->setValue(static_cast<int>(model.progress.value_or(0.0) * 1000.0));
    problem_->setText(qt(model.problem));
    problem_->setVisible(!model.problem.empty());
    setButtons(model);
    // The window is sized only when it appears, so a size the user set is kept while it stays
    // open. It is raised and activated on every call.
    if (!isVisible()) {
        adjustSize();
        show();
    }
    raise();
    activateWindow();
}

void UpdateWindow::setButtons(const UpdateWindowModel& model) {
    // A button may be the one whose click is being handled: it goes once that is done.
    while (QLayoutItem* item = buttons_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // When skip comes first it stands alone at the left with the stretch after it; otherwise a
    // leading stretch pushes every button right. For example, [skip, later, install] gives "skip |
    // stretch | later install".
    const bool skipOnTheLeft =
        !model.buttons.empty() && model.buttons.front() == UpdateWindowModel::Button::skip;
    if (!skipOnTheLeft) {
        buttons_->addStretch(1);
    }
    for (std::size_t i = 0; i < model.buttons.size(); ++i) {
        const UpdateWindowModel::Button button = model.buttons[i];
        auto* push = new QPushButton(qt(UpdateWindowModel::buttonText(button)));
        push->setEnabled(model.buttonsEnabled);
        // The last button is the default one, which Enter presses.
        push->setDefault(i + 1 == model.buttons.size());
        QObject::connect(push, &QPushButton::clicked, this, [this, button] { chosen_(button); });
        buttons_->addWidget(push);
        push->show();  // at once, not when the layout gets to it
        if (skipOnTheLeft && i == 0) {
            buttons_->addStretch(1);  // apart from the choices that go on
        }
    }
}

void UpdateWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (!shown_.buttonsEnabled) {
        return;  // a download goes on; the window comes back with its outcome
    }
    const auto& buttons = shown_.buttons;
    // An offer answers "later" on close, while a plain answer window answers "ok".
    const bool offers = std::find(buttons.begin(), buttons.end(),
                                  UpdateWindowModel::Button::later) != buttons.end();
    chosen_(offers ? UpdateWindowModel::Button::later : UpdateWindowModel::Button::ok);
}

}  // namespace parlo
