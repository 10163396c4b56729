#pragma once

#include <memory>
#include <string>

namespace VWL {

class IStorage;

// Where a stylesheet's imports are opened when it was itself opened by name
// (the resource manager), so that the parser need not know the manager.
class IStylesheetSource {
public:
    virtual ~IStylesheetSource() = default;
    virtual std::shared_ptr<IStorage> openStylesheet(const std::string& name) = 0;
};

} // namespace VWL
