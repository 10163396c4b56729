#pragma once

#include <optional>
#include <string>

namespace UIA {

// The program's module as the platform sees it: its instance and its own file.
// Exactly one exists per process, a static object made before main runs.
class OSModule {
public:
    OSModule();
    virtual ~OSModule();
    OSModule(const OSModule&) = delete;
    OSModule& operator=(const OSModule&) = delete;

    // The module of this process, while it exists.
    static OSModule* current();

    // What identifies the running program: the path of its file.
    virtual std::string instanceHandle() const;
    // A string of the program file's version data ("000004b0", "FileVersion"), or nothing.
    virtual std::optional<std::string> queryVersionString(const std::string& table,
                                                          const std::string& key) const;

    void setInstanceHandle(std::string handle) { instance_ = std::move(handle); }

private:
    std::string instance_;
};

} // namespace UIA
