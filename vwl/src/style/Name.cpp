#include "vwl/src/style/Name.h"

#include <mutex>
#include <unordered_set>

namespace VWL {
namespace {

// Node-based, so the address of an entry never changes once it is inserted.
struct tNameTable {
    std::mutex mutex;
    std::unordered_set<std::string> names;
};

tNameTable& table() {
    static tNameTable* instance = new tNameTable; // never destroyed: names outlive static objects
    return *instance;
}

const std::string* intern(std::string_view text) {
    tNameTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return &*t.names.emplace(text).first;
}

} // namespace

Name::Name() : text_(intern({})) {}

Name::Name(std::string_view text) : text_(intern(text)) {}

} // namespace VWL
