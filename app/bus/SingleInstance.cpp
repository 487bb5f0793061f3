/*
 * Claims the session-bus name for this process after exporting the interface object, and releases
 * both again when the returned object is destroyed. Each failed step unregisters the object
 * already exported. The outcome tells the caller whether to run as the instance, hand over, or run
 * alone. handOver is static and only makes a blocking Reopen call to whichever process owns the
 * name.
 */
#include "app/bus/SingleInstance.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace parlo {

std::unique_ptr<SingleInstance> SingleInstance::claim(BusInterface& interface, Claim& outcome,
                                                      QString& error) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) {
        outcome = Claim::unreachable;
        error = bus.lastError().message();
        return nullptr;
    }
    // The object is exported before the name is requested, so a caller that finds the name also
    // finds the path.
    if (!bus.registerObject(
            BusInterface::path, &interface,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)) {
        outcome = Claim::unreachable;
        error = bus.lastError().message();
        return nullptr;
    }
    // DontQueueService answers at once instead of waiting in line for the name;
    // DontAllowReplacement keeps a later process from taking it over.
    const auto reply = bus.interface()->registerService(
        BusInterface::service, QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        bus.unregisterObject(BusInterface::path);
        outcome = Claim::unreachable;
        error = reply.error().message();
        return nullptr;
    }
    // Any other result, such as the name already having an owner, means another instance runs; no
    // error text is set in that case.
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus.unregisterObject(BusInterface::path);
        outcome = Claim::taken;
        return nullptr;
    }
    outcome = Claim::owned;
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<SingleInstance>(new SingleInstance());
}

SingleInstance::~SingleInstance() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(BusInterface::path);
    // The interface may be gone if the bus connection was lost; the object path is unregistered
    // either way.
    if (bus.interface() != nullptr) {
        bus.interface()->unregisterService(BusInterface::service);
    }
}

bool SingleInstance::handOver(QString& error) {
    QDBusMessage call = QDBusMessage::createMethodCall(BusInterface::service, BusInterface::path,
                                                       BusInterface::interface, "Reopen");
    // Waits at most five seconds for an answer.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    // Only an error reply counts as failure; a timeout also arrives as an error message.
    if (reply.type() == QDBusMessage::ErrorMessage) {
        error = reply.errorMessage();
        return false;
    }
    return true;
}

}  // namespace parlo
