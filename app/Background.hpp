#ifndef PARLO_APP_BACKGROUND_HPP
#define PARLO_APP_BACKGROUND_HPP

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <utility>

namespace parlo {

// Runs `work` (which may block: a server check, a device list) on Qt's thread pool, then
// `done(result)` on the GUI thread, unless `context` is gone by then. What `work` uses must
// outlive the pool's tasks: the application waits for them before it takes itself apart.
template <typename Work, typename Done>
void runInBackground(QObject* context, Work work, Done done) {
    QThreadPool::globalInstance()->start([context = QPointer<QObject>(context),
                                          work = std::move(work),
                                          done = std::move(done)]() mutable {
        auto result = work();
        // Checked on the GUI thread, where the context lives and dies.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [context, done = std::move(done), result = std::move(result)]() mutable {
                if (context) {
                    done(std::move(result));
                }
            },
            Qt::QueuedConnection);
    });
}

}  // namespace parlo

#endif
