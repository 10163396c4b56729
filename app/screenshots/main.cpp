// tarn-screenshots FOLDER: renders the updater's window in each of its seven
// states and with the About overlay on the headless backend, as PNG files:
// at scale 1 into FOLDER and at scale 2 (a 192 dpi screen) into FOLDER/2x.
// The keyboard is scripted; nothing touches USB or a display.

#include "app/gui/UpdaterMainWindow.h"
#include "gp/src/common/Clock.h"
#include "uia/src/Application.h"
#include "uia/src/DisplayScale.h"
#include "uia/testing/HeadlessSession.h"
#include "updater/TARNUpdaterTexts.h"
#include "vwl/src/gfx/PngEncoder.h"
#include "vwl/src/style/ManagerContainer.h"
#include "vwl/src/widgets/Button.h"
#include "wizard/UpdateWizardMainWidget.h"

#include <cstdio>
#include <filesystem>
#include <string>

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

void clickCentre(UIA::HeadlessSession& session, UpdaterMainWindow& window,
                 const VWL::Widget& widget) {
    const UIA::tRect r = widget.visibleRect();
    // In the window's device pixels, where the pointer is.
    session.display.click(
        window.handle(),
        UIA::middlePixel({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, window.scale()));
    session.pump();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarn-screenshots FOLDER\n");
        return 64;
    }
    const std::string folder = argv[1];
    UIA::HeadlessSession session;
    UIA::Application application(session.loop, session.timerFactory());
    GP::VirtualClock clock;
    GP::ScopedClock useVirtualClock(clock);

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
    struct tScale {
        double scale;
        std::string folder;
    };
    const tScale scales[] = {{1, folder}, {2, folder + "/2x"}};
    int failures = 0;
    for (const tScale& scale : scales) {
        // Each scale has its manager: the pictures of scale 2 come with their @2x files.
        VWL::ManagerContainer resources;
        resources.setDeviceScale(scale.scale);
        if (!resources.loadStylesheet("FirmwareUpdaterStyles.txt")) {
            std::fprintf(stderr, "tarn-screenshots: the stylesheet cannot be loaded\n");
            return 1;
        }
        std::error_code error;
        std::filesystem::create_directories(scale.folder, error);
        for (const tScript& script : scripts) {
            Keyboard keyboard(script);
            const UpdaterDescription::tTexts t = tarnUpdaterTexts();
            auto wizard = std::make_shared<UpdateWizardMainWidget>(
                t.deviceName, t.productTag, t.productTag2, t.shortName, t.caption, t.rightsLine,
                t.version, t.contributors1, t.contributors2, t.contributors3, t.contributors4,
                t.contributors5);
            wizard->setQuitRequest([] {});
            keyboard.attach(*wizard);

            auto window =
                UpdaterMainWindow::open(wizard, resources.sharedStyles(), t.shortName, scale.scale);
            if (!window) {
                std::fprintf(stderr, "tarn-screenshots: no window\n");
                return 1;
            }
            application.setMainWindow(window.get());
            window->show();
            session.pump();
            // Pressed as a user presses them: the pointer on the button.
            if (script.clickUpdate)
                clickCentre(session, *window, wizard->actionButton());
            // A few ticks: the wheel turns to a frame of its own.
            session.tick(7);
            if (script.workerResult != 0) {
                keyboard.updated = script.workerResult > 0;
                keyboard.status.set(script.workerResult);
                session.tick();
            }
            if (script.about)
                clickCentre(session, *window, wizard->aboutButton());
            // The pointer goes on its way, so that no button is pictured hovered.
            session.display.pointerLeave(window->handle());
            session.pump();
            window->update();
            const std::string path = scale.folder + "/" + script.file;
            const UIA::BackBuffer* buffer = window->backBuffer();
            if (!buffer ||
                !VWL::encodePng(path, buffer->pixels(), buffer->width(), buffer->height(),
                                std::size_t(buffer->stride()), VWL::ePngChannels::kOpaqueRgb)) {
                std::fprintf(stderr, "tarn-screenshots: cannot write %s\n", path.c_str());
                ++failures;
                continue;
            }
            std::printf("%s  (%s)\n", path.c_str(), updaterStateName(wizard->state()));
        }
    }
    return failures ? 1 : 0;
}
