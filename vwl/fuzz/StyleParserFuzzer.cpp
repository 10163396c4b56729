// libFuzzer target: any bytes must parse, compile and match without a crash,
// a hang or a sanitizer report. Run it with ./tarn fuzz.
#include "vwl/src/style/ManagerContainer.h"
#include "vwl/src/style/Storage.h"
#include "vwl/src/style/StyleElement.h"
#include "vwl/src/style/StyleParser2.h"
#include "vwl/src/style/StyleSet.h"

#include <cstddef>
#include <cstdint>

namespace {

struct tElement : VWL::IStyleElement {
    VWL::Name type, cls, id;
    const tElement* parent = nullptr;
    VWL::Name typeName() const override { return type; }
    VWL::Name styleClass() const override { return cls; }
    VWL::Name elementId() const override { return id; }
    const VWL::IStyleElement* styleParent() const override { return parent; }
    VWL::tAttributeValue attribute(VWL::Name) const override { return GP::String(u"S1"); }
    std::optional<bool> isHorizontal() const override { return true; }
    bool state(VWL::eWidgetState which) const override { return which == VWL::StateEnabled; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built-in mode with no resources linked in: imports are tried through the
    // manager and fail, so the fuzzer never reads the file system.
    static VWL::ManagerContainer manager;
    VWL::ResourceStream stream(data, size);
    VWL::StyleParser2 parser(&manager);
    parser.parseStream(stream, "fuzz.txt");

    static VWL::StyleSet set; // made once: it parses the default style
    set.setRules(parser.takeStyles());
    tElement root, child;
    root.type = VWL::Name("Bar");
    root.id = VWL::Name("FirmwareUpdaterBodyPanel");
    child.type = VWL::Name("tree<Bar>");
    child.cls = VWL::Name("Design");
    child.parent = &root;
    for (const char* property : {"background-color", "width", "animation-index", "image"})
        set.buildList(child, VWL::Name(property)).find(child);
    return 0;
}
