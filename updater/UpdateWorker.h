#pragma once

#include "updater/UpdateStatus.h"

#include <memory>

namespace VHL2 {
class DFUDevice;
}

// The update worker's body: the main image, the auxiliary image when it is due,
// then leave DFU mode, close, wait 5 s and write the status once. The final
// wait is an interruption point; an interrupted worker ends without writing.
// It shares ownership of the device and the status, so it may outlive the logic.
void updateWorker(std::shared_ptr<VHL2::DFUDevice> device, bool sendAuxImage, UpdateStatus status);
