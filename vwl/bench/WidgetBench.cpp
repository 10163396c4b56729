// The toolkit's frame costs on the updater's stylesheet and pictures, in a
// headless 628 x 336 window.
#include "vwl/src/style/ManagerContainer.h"
#include "vwl/testing/UpdaterLikeTree.h"
#include "vwl/testing/WindowFixture.h"

#include <benchmark/benchmark.h>
#include <string>

namespace VWL {
namespace {

struct Updater {
    ManagerContainer resources;
    TestSupport::WindowFixture f;
    TestSupport::UpdaterLikeTree tree;

    explicit Updater(double scale = 1) : f{{628, 336}, scale} {
        resources.setDeviceScale(scale);
        if (!resources.loadStylesheet("FirmwareUpdaterStyles.txt"))
            throw std::runtime_error("the updater's stylesheet did not load");
        f.window.setStyleSet(resources.sharedStyles());
        f.window.setRootWidget(tree.root);
        f.pump();
    }
};

// Every widget re-reads its style and is laid out again, and the whole
// window is painted.
void BM_UpdateAndFullPaint(benchmark::State& state) {
    Updater u;
    for (auto _ : state) {
        u.tree.root->markStyleDirty();
        u.f.window.invalidateAll();
        u.f.window.update();
    }
    state.counters["widgets"] = u.tree.widgetCount;
}
BENCHMARK(BM_UpdateAndFullPaint)->Unit(benchmark::kMicrosecond);

// The layout is current; the whole window is painted.
void BM_FullPaint(benchmark::State& state) {
    Updater u;
    for (auto _ : state) {
        u.f.window.invalidateAll();
        u.f.window.update();
    }
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMicrosecond);

// The first frame from nothing: the stylesheet with its pictures and fonts
// loaded, the tree styled, laid out and painted, the pictures and fonts made
// for the scale. The argument is the scale in quarters: 4 is 1, 6 is 1.5, 8 is 2.
void BM_FirstFrameAtScale(benchmark::State& state) {
    const double scale = double(state.range(0)) / 4;
    for (auto _ : state) {
        Updater u(scale);
        benchmark::DoNotOptimize(u.f.window.backBuffer()->pixel(0, 0));
    }
}
BENCHMARK(BM_FirstFrameAtScale)->Arg(4)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);

// The whole window painted again, at scale 1 and 2 (in quarters, as above).
void BM_FullPaintAtScale(benchmark::State& state) {
    Updater u(double(state.range(0)) / 4);
    for (auto _ : state) {
        u.f.window.invalidateAll();
        u.f.window.update();
    }
}
BENCHMARK(BM_FullPaintAtScale)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

// One busy-wheel frame: one attribute, one style re-read, one 22 x 22 repaint.
void BM_BusyWheelFrame(benchmark::State& state) {
    Updater u;
    int step = 0;
    u.f.native().clearPresentedRects();
    long presented = 0, area = 0, frames = 0;
    for (auto _ : state) {
        step = (step + 1) % 12;
        u.tree.wheel->setAttribute("step", ("S" + std::to_string(step)).c_str());
        u.f.window.update();
        ++frames;
    }
    for (const UIA::tRect& r : u.f.native().presentedRects()) {
        ++presented;
        area += long(r.width()) * r.height();
    }
    state.counters["rects_copied_per_frame"] = double(presented) / double(frames);
    state.counters["pixels_copied_per_frame"] = double(area) / double(frames);
}
BENCHMARK(BM_BusyWheelFrame)->Unit(benchmark::kMicrosecond);

// Wrapping and drawing the updater's longest text, with warm glyphs.
void BM_WrapAndDrawLongestText(benchmark::State& state) {
    Updater u;
    const GP::String a = TestSupport::UpdaterLikeTree::kLongestText;
    const GP::String b = a + u" ";
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        u.tree.info->setText(flip ? b : a);
        u.f.window.update();
    }
    state.counters["lines"] = double(u.tree.info->lineStarts().size() - 1);
    u.f.native().clearPresentedRects();
    u.tree.info->setText(a + u"  ");
    u.f.window.update();
    long area = 0;
    for (const UIA::tRect& r : u.f.native().presentedRects())
        area += long(r.width()) * r.height();
    state.counters["pixels_copied"] = double(area);
}
BENCHMARK(BM_WrapAndDrawLongestText)->Unit(benchmark::kMicrosecond);

// The parts of the above: wrapping alone, and the repaint of the label's
// rectangle alone (the panels' pictures below the text included).
void BM_WrapLongestText(benchmark::State& state) {
    Updater u;
    for (auto _ : state)
        u.tree.info->rewrap();
}
BENCHMARK(BM_WrapLongestText)->Unit(benchmark::kMicrosecond);

void BM_RepaintLongestText(benchmark::State& state) {
    Updater u;
    for (auto _ : state) {
        u.tree.info->requestRepaint();
        u.f.window.update();
    }
}
BENCHMARK(BM_RepaintLongestText)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace VWL

BENCHMARK_MAIN();
