// Drawing costs: a window-sized fill with the body's pictures, and the longest
// text the updater shows (the failure text, in the information label's font),
// measured and drawn line by line with a warm glyph cache, and once cold.
#include "gp/src/common/Resources.h"
#include "vwl/src/gfx/BackgroundDrawingCanvas.h"
#include "vwl/src/gfx/Font.h"
#include "vwl/src/gfx/Picture.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr std::uint32_t kLabelColour = 0xe6102331; // rgba(16, 35, 49, 230)
// The label's width in pixels; lines break to fit it, and each text box spans it.
constexpr int kLabelWidth = 520;

// Returns null when the resource is missing or does not decode; properties are set only on a
// decoded picture.
std::shared_ptr<VWL::Picture> picture(const char* name, VWL::tPictureProperties properties) {
    const GP::BuiltInResource* r = GP::findResource("PICTURE", name);
    auto p = r ? VWL::Picture::decodePng(r->data, r->size) : nullptr;
    if (p)
        p->setProperties(properties);
    return p;
}

std::shared_ptr<VWL::Font> labelFont() {
    const GP::BuiltInResource* r = GP::findResource("TTFd", "raldo.ttf");
    VWL::tFontDescription d;
    d.name = "raldo.ttf";
    d.size = 12;
    return r ? VWL::Font::load(r->data, r->size, d) : nullptr;
}

// The three arguments fill the numbered placeholders in order.
GP::String failedText() {
    return GP::formatText(
        u"An error occurred while updating your %1% (error %2%). Please disconnect the %1%, "
        u"unpower it and quit the %3%. Then reconnect the %1%, restart %3% and try performing the "
        u"update again. Alternatively contact the VX Technical Support.",
        {u"TARN SERIES Keyboard", u"-2", u"TRN Firmware Updater"});
}

// The label's lines, broken at blanks (the toolkit's wrapping does this for real).
std::vector<GP::String> lines(VWL::Canvas& canvas, const VWL::Font& font, GP::String text) {
    // fittingLength gives how many characters fit in the width. When not all fit, the cut moves
    // back to just after the last blank at or before that point: for "ab cd" with 4 fitting, the
    // blank at 2 gives "ab " and then "cd". Without such a blank, or with one only at 0, the cut
    // stays mid-word.
    std::vector<GP::String> result;
    while (!text.empty()) {
        std::size_t n = canvas.fittingLength(text, font, kLabelWidth);
        if (n < text.size()) {
            const std::size_t blank = text.rfind(u' ', n);
            if (blank != GP::String::npos && blank > 0)
                n = blank + 1;
        }
        result.push_back(text.substr(0, n));
        text.erase(0, n);
    }
    return result;
}

void BM_FillAndPictures628x336(benchmark::State& state) {
    VWL::tPictureProperties body;
    // A fixed 5-pixel margin on each side, with the picture resizable in both directions.
    body.fixedLeft = body.fixedRight = body.fixedTop = body.fixedBottom = 5;
    body.resizableHorizontally = body.resizableVertically = true;
    auto inner = picture("Bg_Inner_FU.png", body);
    auto header = picture("Bg_Header_FU.png", {});
    if (!inner || !header) {
        state.SkipWithError("built-in pictures missing");
        return;
    }
    VWL::BackgroundDrawingCanvas canvas({628, 336});
    for (auto _ : state) {
        canvas.fillRect({0, 0, 628, 336}, 0xffd9dfe3);
        canvas.drawPicture(*header, 0, {9, 9});
        // The rectangles are left, top, right, bottom, so the body covers 609 by 270 pixels under
        // the header.
        canvas.drawPictureResized(*inner, 0, {9, 57, 618, 327});
        canvas.buffer().takeDamage();
        benchmark::DoNotOptimize(canvas.buffer().pixels());
    }
    // One item is one pixel of the window: 628 x 336 = 211,008 per iteration.
    state.SetItemsProcessed(state.iterations() * 628 * 336);
}
BENCHMARK(BM_FillAndPictures628x336)->Unit(benchmark::kMicrosecond);

void BM_DrawFailedTextWarm(benchmark::State& state) {
    auto font = labelFont();
    VWL::BackgroundDrawingCanvas canvas({628, 336});
    const std::vector<GP::String> text = lines(canvas, *font, failedText());
    const int height = canvas.lineHeight(*font);
    canvas.fillRect({0, 0, 628, 336}, 0xffd9dfe3); // text lands on the opaque panel
    for (auto _ : state) {
        // Each line's box starts at x 40, takes one line height, and stacks down from y 120.
        int top = 120;
        for (const GP::String& line : text) {
            canvas.drawText(line, *font, kLabelColour, {40, top, 40 + kLabelWidth, top + height},
                            VWL::Canvas::kLeft, VWL::Canvas::kVerticalCenter);
            top += height;
        }
        canvas.buffer().takeDamage();
        benchmark::DoNotOptimize(canvas.buffer().pixels());
    }
    state.counters["lines"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DrawFailedTextWarm)->Unit(benchmark::kMicrosecond);

void BM_MeasureFailedTextWarm(benchmark::State& state) {
    auto font = labelFont();
    VWL::BackgroundDrawingCanvas canvas;
    const GP::String text = failedText();
    // The whole text is measured as a single unwrapped run; the item count is its characters.
    for (auto _ : state)
        benchmark::DoNotOptimize(canvas.textWidth(text, *font));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_MeasureFailedTextWarm)->Unit(benchmark::kMicrosecond);

// A new face each time: loading the font and rendering every glyph once.
void BM_DrawFailedTextCold(benchmark::State& state) {
    VWL::BackgroundDrawingCanvas canvas({628, 336});
    canvas.fillRect({0, 0, 628, 336}, 0xffd9dfe3);
    const GP::String text = failedText();
    for (auto _ : state) {
        // Loading the font inside the loop starts each round with an empty glyph cache. Breaking
        // the lines again with the new font adds measuring to the cost, and every line is drawn
        // into the same overlapping box.
        auto font = labelFont();
        for (const GP::String& line : lines(canvas, *font, text))
            canvas.drawText(line, *font, kLabelColour, {40, 120, 560, 140}, VWL::Canvas::kLeft,
                            VWL::Canvas::kTop);
        canvas.buffer().takeDamage();
    }
}
BENCHMARK(BM_DrawFailedTextCold)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
