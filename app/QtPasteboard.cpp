#include "app/QtPasteboard.hpp"

#include <QByteArray>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMimeData>
#include <QString>
#include <QThread>
#include <memory>
#include <utility>

#include "app/TrackedTextMimeData.hpp"

namespace parlo {
namespace {

// Runs `work` on the GUI thread and returns its result; `fallback` when there is no application.
template <typename Result, typename Work>
Result onGuiThread(Result fallback, Work work) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || qobject_cast<QGuiApplication*>(application) == nullptr) {
        return fallback;
    }
    if (QThread::currentThread() == application->thread()) {
        return work();
    }
    Result result = fallback;
    QMetaObject::invokeMethod(
        application, [&] { result = work(); }, Qt::BlockingQueuedConnection);
    return result;
}

QClipboard& clipboard() {
    return *QGuiApplication::clipboard();
}

}  // namespace

std::vector<PasteboardItem> QtPasteboard::snapshot() {
    return onGuiThread(std::vector<PasteboardItem>{}, [] {
        std::vector<PasteboardItem> items;
        const QMimeData* data = clipboard().mimeData(QClipboard::Clipboard);
        if (data == nullptr) {
            return items;
        }
        PasteboardItem item;
        for (const QString& format : data->formats()) {
            // Names without a slash are X selection machinery (TARGETS, TIMESTAMP, MULTIPLE,
            // SAVE_TARGETS), which Qt lists beside the real types of another owner's data; Qt
            // already reports the X text targets as text/plain.
            if (!format.contains('/')) {
                continue;
            }
            const QByteArray bytes = data->data(format);
            if (!bytes.isEmpty()) {
                item.representations.push_back(
                    {format.toStdString(), std::string(bytes.constData(), bytes.size())});
            }
        }
        if (!item.representations.empty()) {
            items.push_back(std::move(item));
        }
        return items;
    });
}

void QtPasteboard::clear() {
    onGuiThread(false, [] {
        clipboard().clear(QClipboard::Clipboard);
        return true;
    });
}

bool QtPasteboard::setString(std::string_view text) {
    return onGuiThread(false, [this, text] {
        auto data = std::make_unique<TrackedTextMimeData>(reads_, reads_->textSet());
        data->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        clipboard().setMimeData(data.release(), QClipboard::Clipboard);  // the clipboard owns it
        // On X11 the text is only there while Parlo owns the selection.
        return clipboard().ownsClipboard();
    });
}

void QtPasteboard::writeItems(const std::vector<PasteboardItem>& items) {
    onGuiThread(false, [&items] {
        if (items.empty()) {
            clipboard().clear(QClipboard::Clipboard);
            return true;
        }
        auto data = std::make_unique<QMimeData>();
        for (const PasteboardItem& item : items) {
            for (const auto& [type, bytes] : item.representations) {
                const QString format = QString::fromStdString(type);
                if (!data->hasFormat(format)) {
                    data->setData(format,
                                  QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
                }
            }
        }
        clipboard().setMimeData(data.release(), QClipboard::Clipboard);  // the clipboard owns it
        return true;
    });
}

bool QtPasteboard::waitUntilTextRead(std::chrono::nanoseconds timeout, std::stop_token stop) {
    const QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr && QThread::currentThread() == application->thread()) {
        timeout = std::chrono::nanoseconds::zero();
    }
    return reads_->waitUntilRead(timeout, stop);
}

}  // namespace parlo
