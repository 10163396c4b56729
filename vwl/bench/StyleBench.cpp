// Stylesheet costs: parse and compile the updater's stylesheet, with and
// without its pictures and fonts, parser throughput on a large stylesheet,
// and a property read with a warm cache.
#include "gp/src/common/Resources.h"
#include "vwl/src/style/LogListeners.h"
#include "vwl/src/style/ManagerContainer.h"
#include "vwl/src/style/StyleElement.h"
#include "vwl/src/style/StyleParser2.h"
#include "vwl/src/style/StyleSet.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <string>

namespace {

std::string builtInStylesheet() {
    const GP::BuiltInResource* r = GP::findResource("STYLESHEET", "FirmwareUpdaterStyles.txt");
    return r ? std::string(reinterpret_cast<const char*>(r->data), r->size) : std::string();
}

void BM_ParseAndCompileUpdaterStylesheet(benchmark::State& state) {
    const std::string text = builtInStylesheet();
    for (auto _ : state) {
        VWL::StyleParser2 parser;
        bool ok = parser.parseBuffer(text.data(), text.size(), "FirmwareUpdaterStyles.txt");
        VWL::StyleSet set;
        set.setRules(parser.takeStyles());
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseAndCompileUpdaterStylesheet)->Unit(benchmark::kMicrosecond);

// A fresh manager each time: every picture is decoded and every font loaded.
void BM_LoadUpdaterStylesheetCold(benchmark::State& state) {
    VWL::ScopedLogListener quiet(
        [](const GP::String&) {}); // the design tool's pictures are not built in
    for (auto _ : state) {
        VWL::ManagerContainer manager;
        bool ok = manager.loadStylesheet("FirmwareUpdaterStyles.txt");
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_LoadUpdaterStylesheetCold)->Unit(benchmark::kMillisecond);

// About 1 MB of rules like the updater's own.
std::string largeStylesheet() {
    const std::string rules = builtInStylesheet();
    std::string text;
    // Constants may be defined once only; repeat the rules after them.
    std::size_t firstRule = rules.find("*.FirmwareUpdaterMainWidget");
    text = rules.substr(0, firstRule);
    const std::string body = rules.substr(firstRule);
    while (text.size() < 1000000)
        text += body;
    return text;
}

void BM_ParserThroughput(benchmark::State& state) {
    const std::string text = largeStylesheet();
    for (auto _ : state) {
        VWL::StyleParser2 parser;
        bool ok = parser.parseBuffer(text.data(), text.size(), "large.txt");
        benchmark::DoNotOptimize(ok);
        if (!parser.errors().empty())
            state.SkipWithError("the large stylesheet has errors");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParserThroughput)->Unit(benchmark::kMillisecond);

struct tButton : VWL::IStyleElement {
    VWL::Name type{"Button"}, none, id{"FirmwareUpdaterButtonAction"};
    VWL::ForcedStates forced;
    bool over = true;
    VWL::Name typeName() const override { return type; }
    VWL::Name styleClass() const override { return none; }
    VWL::Name elementId() const override { return id; }
    const VWL::IStyleElement* styleParent() const override { return nullptr; }
    VWL::tAttributeValue attribute(VWL::Name) const override {
        return VWL::AttibuteSelector::tDoesntExist{};
    }
    bool state(VWL::eWidgetState which) const override {
        return forced.resolve(which,
                              which == VWL::StateEnabled || (which == VWL::StateOver && over));
    }
};

// What a widget does at each paint: walk its list for the property.
void BM_WarmPropertyRead(benchmark::State& state) {
    const std::string text = builtInStylesheet();
    VWL::StyleParser2 parser;
    parser.parseBuffer(text.data(), text.size(), "FirmwareUpdaterStyles.txt");
    VWL::StyleSet set;
    set.setRules(parser.takeStyles());
    tButton button;
    VWL::PropertyList list = set.buildList(button, VWL::Name("animation-index"));
    for (auto _ : state) {
        const VWL::tPropertyValue* value = list.find(button);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_WarmPropertyRead);

// Rebuilding a widget's list when it applies its style, with the key cached.
void BM_BuildListCached(benchmark::State& state) {
    const std::string text = builtInStylesheet();
    VWL::StyleParser2 parser;
    parser.parseBuffer(text.data(), text.size(), "FirmwareUpdaterStyles.txt");
    VWL::StyleSet set;
    set.setRules(parser.takeStyles());
    tButton button;
    VWL::Name property("animation-index");
    for (auto _ : state) {
        VWL::PropertyList list = set.buildList(button, property);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_BuildListCached);

// Memory for one rule of N selectors and N declarations (about 16 N bytes of
// stylesheet): it must grow with the stylesheet, not with N x N.
void BM_CompileWideRule(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::string text;
    for (int i = 0; i < n; ++i)
        text += (i ? ", T" : "T") + std::to_string(i);
    text += " {";
    for (int i = 0; i < n; ++i)
        text += " p" + std::to_string(i) + ": 1;";
    text += " }";
    for (auto _ : state) {
        VWL::StyleParser2 parser;
        parser.parseBuffer(text.data(), text.size(), "wide.txt");
        const std::size_t before = mallinfo2().uordblks;
        VWL::StyleSet set;
        set.setRules(parser.takeStyles());
        state.counters["compiled_bytes"] = static_cast<double>(mallinfo2().uordblks - before);
        benchmark::DoNotOptimize(set);
    }
    state.counters["stylesheet_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_CompileWideRule)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
