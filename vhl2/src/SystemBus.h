#pragma once

#include "vhl2/src/Bus.h"

#include <memory>
#include <string>

namespace VHL2 {

// The system's own USB bus, where the keyboards really are. Null with the
// reason in `error` when the platform's USB access cannot start. Platform-provided.
std::shared_ptr<Bus> createSystemBus(std::string& error);

} // namespace VHL2
