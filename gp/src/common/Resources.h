#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace GP {

// A resource compiled into the program (see cmake/TarnResources.cmake).
struct BuiltInResource {
    const char* type;
    const char* name;
    int number; // -1 when the resource is reached by name only
    const unsigned char* data;
    std::size_t size;
    const char* sha256; // of the file as it was built in, 64 lower-case hex digits
};

// Type and name compare without regard to ASCII case: "TTFd" finds "TTFD".
const BuiltInResource* findResource(std::string_view type, std::string_view name);
const BuiltInResource* findResource(std::string_view type, int number);
std::vector<const BuiltInResource*> builtInResources();

// Made by the generated resource table during static initialisation.
class ResourceTableRegistration {
public:
    ResourceTableRegistration(const BuiltInResource* table, std::size_t count);
};

} // namespace GP
