/*
 * Forwards each exported bus method and property read to the matching handler given at
 * construction, with Status converting the handler's std::string to a QString. Every handler must
 * be set, since calling an empty std::function throws std::bad_function_call.
 */
#include "app/bus/BusInterface.hpp"

#include <utility>

namespace parlo {

BusInterface::BusInterface(Handlers handlers) : handlers_(std::move(handlers)) {}

bool BusInterface::hotkeyActive() const {
    return handlers_.hotkeyActive();
}

bool BusInterface::modelReady() const {
    return handlers_.modelReady();
}

void BusInterface::Toggle() {
    handlers_.toggle();
}

void BusInterface::Finish() {
    handlers_.finish();
}

void BusInterface::Reopen() {
    handlers_.reopen();
}

void BusInterface::Quit() {
    handlers_.quit();
}

QString BusInterface::Status() const {
    return QString::fromStdString(handlers_.status());
}

}  // namespace parlo
