// tarn-screenshots FOLDER: renders the updater's window in each of its seven
// states and with the About overlay on the headless backend, as PNG files:
// at scale 1 into FOLDER and at scale 2 (a 192 dpi screen) into FOLDER/2x.
// The keyboard is scripted; nothing touches USB or a display.

#include "gp/src/common/Clock.h"
#include "uia/src/Application.h"
#include "uia/src/Display.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/StandaloneWindow.h"
#include "uia/src/headless/HeadlessDisplay.h"
#include "uia/src/headless/HeadlessTimerBridge.h"
#include "updater/TARNUpdaterTexts.h"
#include "vwl/src/style/ManagerContainer.h"
#include "vwl/src/widgets/Button.h"
#include "vwl/src/widgets/Window.h"
#include "wizard/UpdateWizardMainWidget.h"

#include <cstdio>
#include <filesystem>
#include <png.h>
#include <string>
#include <vector>

namespace {

// How the pictured keyboard answers.
struct tScript {
    const char* file;
    bool found = true;
    bool current = false; // already up to date
    bool enters = true;   // comes up in update mode
    bool clickUpdate = false;
    int workerResult = 0; // 0: still running
    bool about = false;
};

struct Keyboard {
    explicit Keyboard(const tScript& script) : script(script) {}
    const tScript& script;
    UpdateStatus status;
    bool updated = false;

    void attach(UpdateWizardMainWidget& wizard) {
        wizard.attachLogic([this] { return script.found; }, [this] { return script.enters; },
                           [] { return false; },
                           [this](UpdateStatus& s) {
                               s.set(UpdateStatus::kRunning);
                               status = s;
                               return true;
                           },
                           [this](VHL2::USBDeviceInfo& info, GP::String& installed,
                                  GP::String& newest, bool& available) {
                               newest = u"69";
                               info.productId = 0x1350;
                               info.serialNumber = u"TN49A1000001";
                               installed = updated || script.current ? u"69" : u"68";
                               available = !updated && !script.current;
                           });
    }
};

bool writePng(const UIA::BackBuffer& buffer, int width, int height, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = png && info && !setjmp(png_jmpbuf(png));
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(std::size_t(width) * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = buffer.pixel(x, y);
                row[std::size_t(x) * 3] = png_byte(p >> 16);
                row[std::size_t(x) * 3 + 1] = png_byte(p >> 8);
                row[std::size_t(x) * 3 + 2] = png_byte(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarn-screenshots FOLDER\n");
        return 64;
    }
    const std::string folder = argv[1];
    UIA::MessageLoop loop;
    UIA::HeadlessDisplay display(loop);
    UIA::setCurrentDisplay(&display);
    UIA::HeadlessTimerBridge* bridge = nullptr;
    UIA::Application application(loop, UIA::HeadlessTimerBridge::factory(&bridge));
    GP::VirtualClock clock;
    GP::ScopedClock useVirtualClock(clock);

    const auto pump = [&] {
        UIA::tMessage message;
        while (loop.peekMessage(message))
            loop.dispatch(message);
    };

    struct tScale {
        double scale;
        std::string folder;
    };
    const tScale scales[] = {{1, folder}, {2, folder + "/2x"}};
    const tScript scripts[] = {
        {"0-WaitingForDevice.png", false},
        {"1-UpToDate.png", true, true},
        {"2-UpdateAvailable.png"},
        {"3-Updating.png", true, false, true, true},
        {"4-BootFailed.png", true, false, false, true},
        {"5-Finished.png", true, false, true, true, 1},
        {"6-Failed.png", true, false, true, true, -2},
        {"about.png", true, false, true, false, 0, true},
    };
    int failures = 0;
    for (const tScale& scale : scales) {
        // Each scale has its manager: the pictures of scale 2 come with their @2x files.
        VWL::ManagerContainer resources;
        resources.setDeviceScale(scale.scale);
        if (!resources.loadStylesheet("FirmwareUpdaterStyles.txt")) {
            std::fprintf(stderr, "tarn-screenshots: the stylesheet cannot be loaded\n");
            return 1;
        }
        if (scale.scale != 1 && !std::filesystem::is_directory(scale.folder) &&
            !std::filesystem::create_directory(scale.folder)) {
            std::fprintf(stderr, "tarn-screenshots: cannot make %s\n", scale.folder.c_str());
            return 1;
        }
        for (const tScript& script : scripts) {
            Keyboard keyboard(script);
            const UpdaterDescription::tTexts t = tarnUpdaterTexts();
            auto wizard = std::make_shared<UpdateWizardMainWidget>(
                t.deviceName, t.productTag, t.productTag2, t.shortName, t.caption, t.rightsLine,
                t.version, t.contributors1, t.contributors2, t.contributors3, t.contributors4,
                t.contributors5);
            wizard->setQuitRequest([] {});
            keyboard.attach(*wizard);

            VWL::Window<UIA::StandaloneWindow> window;
            window.setStyleSet(resources.sharedStyles());
            wizard->setName(u"FirmwareUpdaterMainWidget");
            window.setRootWidget(wizard);
            UIA::tWindowCreateParams params;
            params.flags = UIA::kSizeGiven | UIA::kSizeIsClientSize | UIA::kTitleGiven;
            params.title = u"TRN Firmware Updater";
            params.right = 627;
            params.bottom = 335;
            params.scale = scale.scale;
            if (!window.create(params, UIA::kNormalWindow, UIA::kStyleCaption)) {
                std::fprintf(stderr, "tarn-screenshots: no window\n");
                return 1;
            }
            window.show();
            pump();
            if (script.clickUpdate) {
                wizard->actionButton().clicked(nullptr);
                pump();
            }
            // A few ticks: the wheel turns to a frame of its own.
            for (int i = 0; i < 7; ++i) {
                bridge->fire();
                pump();
            }
            if (script.workerResult != 0) {
                keyboard.updated = script.workerResult > 0;
                keyboard.status.set(script.workerResult);
                bridge->fire();
                pump();
            }
            if (script.about) {
                wizard->onAbout();
                pump();
            }
            window.update();
            const std::string path = scale.folder + "/" + script.file;
            const UIA::BackBuffer* buffer = window.backBuffer();
            if (!buffer || !writePng(*buffer, buffer->width(), buffer->height(), path)) {
                std::fprintf(stderr, "tarn-screenshots: cannot write %s\n", path.c_str());
                ++failures;
                continue;
            }
            std::printf("%s  (%s)\n", path.c_str(), updaterStateName(wizard->state()));
        }
    }
    UIA::setCurrentDisplay(nullptr);
    return failures ? 1 : 0;
}
