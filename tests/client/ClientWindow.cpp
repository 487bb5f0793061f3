#include "ClientWindow.hpp"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace parlo::test {
namespace {

void say(const QString& line) {
    std::fputs((line + '\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString hex(const QByteArray& bytes) {
    return "x" + QString::fromLatin1(bytes.toHex());
}
QByteArray unhex(const QString& text) {
    return QByteArray::fromHex(text.mid(1).toLatin1());
}

}  // namespace

ClientWindow::ClientWindow()
    : edit_(new QLineEdit(this)), input_(STDIN_FILENO, QSocketNotifier::Read) {
    setWindowTitle("Parlo test client");
    edit_->setAccessibleName("dictation target");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    edit_->installEventFilter(this);
    QObject::connect(edit_, &QLineEdit::textChanged,
                     [](const QString& text) { say("text " + hex(text.toUtf8())); });
    QObject::connect(qApp, &QApplication::focusChanged, [this](QWidget* before, QWidget* now) {
        if (now == edit_) {
            say("focus");
        } else if (before == edit_) {
            say("blur");  // tells a test why keys it sent found no field
        }
    });
    QObject::connect(&input_, &QSocketNotifier::activated, [this] { readCommand(); });
}

bool ClientWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        say(QString("key %1 %2 %3")
                .arg(key->key(), 0, 16)
                .arg(static_cast<unsigned>(key->modifiers()), 0, 16)
                .arg(hex(key->text().toUtf8())));
        // A slow application: it gets to the paste, and so reads the clipboard, only later.
        if (pasteDelay_ > 0 && key->matches(QKeySequence::Paste)) {
            QTimer::singleShot(pasteDelay_, edit_, [this] { edit_->paste(); });
            pasteDelay_ = 0;
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ClientWindow::readCommand() {
    std::string line;
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    if (line.empty()) {
        QApplication::quit();  // the test closed the pipe
        return;
    }
    run(QString::fromStdString(line));
}

void ClientWindow::run(const QString& line) {
    const QStringList words = line.split(' ', Qt::SkipEmptyParts);
    const QString command = words.value(0);
    QClipboard* clipboard = QApplication::clipboard();
    if (command == "activate") {
        activateWindow();
        edit_->setFocus();
        say("ok");
    } else if (command == "set-text") {
        edit_->setText(QString::fromUtf8(unhex(words.value(1))));
        say("ok");
    } else if (command == "get-text") {
        say("text-is " + hex(edit_->text().toUtf8()));
    } else if (command == "paste-late") {
        pasteDelay_ = words.value(1).toInt();
        say("ok");
    } else if (command == "get-clipboard") {
        // Qt keeps another owner's list of types until it handles the X server's note that the
        // owner changed, and a command on stdin can come before that note: a test that pasted
        // and restored the clipboard would see the pasted text's types. Asking for the owner is a
        // round trip, so every note sent before is here; handling them drops the stale list.
        // (Not the commands on stdin: one must not start inside another.)
        clipboard->mimeData();
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        QString answer = "clipboard";
        if (const QMimeData* data = clipboard->mimeData(); data != nullptr) {
            for (const QString& format : data->formats()) {
                // MIME types only: another owner's data also lists the X selection targets
                // (TARGETS, TIMESTAMP...), which are protocol, not content.
                if (format.contains('/')) {
                    answer += ' ' + format + ' ' + hex(data->data(format));
                }
            }
        }
        say(answer);
    } else if (command == "set-clipboard") {
        auto* data = new QMimeData;
        for (int i = 1; i + 1 < words.size(); i += 2) {
            data->setData(words[i], unhex(words[i + 1]));
        }
        clipboard->setMimeData(data);
        say("ok");
    } else if (command == "clear-clipboard") {
        clipboard->clear();
        say("ok");
    } else if (command == "quit") {
        QApplication::quit();
    }
}

}  // namespace parlo::test
