#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace VWL {

// An interned name: property names, type names, style classes and element ids
// live once in a process-wide table, so equal names compare by identity.
class Name {
public:
    Name();
    explicit Name(std::string_view text);
    Name(const char* text) : Name(std::string_view(text)) {}

    const std::string& str() const { return *text_; }
    bool empty() const { return text_->empty(); }
    const void* identity() const { return text_; }

    bool operator==(Name other) const { return text_ == other.text_; }
    bool operator!=(Name other) const { return text_ != other.text_; }

private:
    const std::string* text_;
};

} // namespace VWL

template <> struct std::hash<VWL::Name> {
    std::size_t operator()(VWL::Name name) const noexcept {
        return std::hash<const void*>()(name.identity());
    }
};
