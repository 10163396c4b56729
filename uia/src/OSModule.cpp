/*
 * Keeps a process-wide pointer to the first OSModule made and answers the program's identity and
 * version questions through the GP program-file helpers.
 */
#include "uia/src/OSModule.h"

#include "gp/src/common/ProgramFile.h"
#include "gp/src/common/VersionInfo.h"

namespace UIA {

namespace {
OSModule* gModule = nullptr;
}

OSModule::OSModule() {
    // Only the first module registers; a later one leaves the pointer alone, so its destructor
    // clears nothing.
    if (!gModule)
        gModule = this;
}

OSModule::~OSModule() {
    if (gModule == this)
        gModule = nullptr;
}

OSModule* OSModule::current() {
    return gModule;
}

std::string OSModule::instanceHandle() const {
    // Until setInstanceHandle stores a non-empty handle, the program file's path stands in.
    return instance_.empty() ? GP::programFilePath() : instance_;
}

std::optional<std::string> OSModule::queryVersionString(const std::string& table,
                                                        const std::string& key) const {
    return GP::readProgramVersionString(table, key);
}

} // namespace UIA
