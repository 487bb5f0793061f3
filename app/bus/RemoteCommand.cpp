/*
 * Sends one method call to the running instance over the session bus and turns the outcome into an
 * exit status. The call fails early with status 1 when the bus is unreachable or the service name
 * has no owner. The reply gets up to ten seconds, and only a status command prints its first reply
 * argument to `out`.
 */
#include "app/bus/RemoteCommand.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "app/bus/BusInterface.hpp"

namespace parlo {
namespace {

// Any command other than toggle or finish becomes Status.
QString methodFor(std::string_view command) {
    if (command == "toggle") {
        return QStringLiteral("Toggle");
    }
    if (command == "finish") {
        return QStringLiteral("Finish");
    }
    return QStringLiteral("Status");
}

}  // namespace

int RemoteCommand::run(std::string_view command, std::ostream& out, std::ostream& err) {
    // QtDBus wants an application object for its connection's thread; a core one shows nothing.
    int argc = 1;
    char name[] = "parlo";
    char* argv[] = {name, nullptr};
    // QCoreApplication keeps references to argc and argv, so both must stay alive for as long as
    // it does; they live in this same scope.
    const QCoreApplication application(argc, argv);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) {
        err << "parlo: cannot reach the session bus: " << bus.lastError().message().toStdString()
            << '\n';
        return 1;
    }
    // An unanswered ownership query counts as not registered.
    if (!bus.interface()->isServiceRegistered(BusInterface::service).value()) {
        err << "parlo: Parlo is not running. Start it with 'parlo' first.\n";
        return 1;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        BusInterface::service, BusInterface::path, BusInterface::interface, methodFor(command));
    // Blocks for at most 10 000 ms; a timeout comes back as an error message and fails the check
    // below.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10'000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        err << "parlo: the running Parlo did not answer: " << reply.errorMessage().toStdString()
            << '\n';
        return 1;
    }
    // A status reply with no arguments prints nothing and still returns 0.
    if (command == "status" && !reply.arguments().isEmpty()) {
        out << reply.arguments().constFirst().toString().toStdString() << '\n';
    }
    return 0;
}

}  // namespace parlo
