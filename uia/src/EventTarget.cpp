/*
 * Default handlers: events go unhandled and detaching does nothing.
 */
#include "uia/src/EventTarget.h"

namespace UIA {

EventTarget::~EventTarget() = default;

bool EventTarget::handleEvent(int, void*) {
    return false;
}

void EventTarget::onDetached() {}

} // namespace UIA
