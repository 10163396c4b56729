// Figures for the idle cost of a window and for the blit of a full frame.
//   uia_idle_window window SECONDS   an idle window on $DISPLAY with its 40 ms tick
//   uia_idle_window sleep SECONDS    a bare loop that sleeps 40 ms, for comparison
//   uia_idle_window blit FRAMES      a full 628 x 336 frame to the screen, with and without MIT-SHM
#include "uia/src/Application.h"
#include "uia/src/Events.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/StandaloneWindow.h"
#include "uia/src/x11/X11Display.h"

#include <X11/Xlib.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <thread>

using namespace UIA;
using Clock = std::chrono::steady_clock;

namespace {

struct tUsage {
    double cpuMs;
    long switches;
};

tUsage usageNow() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0,
            usage.ru_nvcsw + usage.ru_nivcsw};
}

// Only the measured span counts: start-up (connecting, creating the window) is not idling.
void report(const char* what, const tUsage& before, double seconds) {
    const tUsage after = usageNow();
    std::printf("%s: cpu %.1f ms over %.1f s, wakeups %.1f/s\n", what, after.cpuMs - before.cpuMs,
                seconds, double(after.switches - before.switches) / seconds);
}

// Does what a toolkit window does on a tick with nothing due: nothing.
class IdleWindow : public StandaloneWindow {
public:
    Clock::time_point end;
    bool handleEvent(int code, void* data) override {
        if (code == kTimerEvent && Clock::now() >= end)
            Application::current()->setQuitFlag();
        return StandaloneWindow::handleEvent(code, data);
    }
};

tWindowCreateParams frameParams(int width, int height) {
    tWindowCreateParams params;
    params.flags = kSizeGiven | kSizeIsClientSize | kTitleGiven;
    params.right = width;
    params.bottom = height;
    params.title = u"TRN Firmware Updater";
    return params;
}

int idleWindow(double seconds) {
    MessageLoop loop;
    auto display = X11Display::open(loop);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    setCurrentDisplay(display.get());
    Application application(loop);
    IdleWindow window;
    window.create(frameParams(627, 335), kNormalWindow,
                  kStyleCaption | kStyleSystemMenu | kStyleMinimizeBox);
    application.setMainWindow(&window);
    window.show();
    // Let the window appear first: its first expose is no idle work.
    loop.runUntil([] { return false; }, std::chrono::milliseconds(200));
    window.end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(seconds));
    TimerNode* tick = application.timerManager().addTimer(&window, 0, -10);
    const tUsage before = usageNow();
    const auto start = Clock::now();
    loop.run(application);
    report("idle window", before, std::chrono::duration<double>(Clock::now() - start).count());
    application.timerManager().removeTimer(tick);
    setCurrentDisplay(nullptr);
    return 0;
}

int bareLoop(double seconds) {
    const tUsage before = usageNow();
    const auto start = Clock::now();
    const auto end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    report("bare 40 ms sleep loop", before,
           std::chrono::duration<double>(Clock::now() - start).count());
    return 0;
}

int blit(int frames) {
    MessageLoop loop;
    auto display = X11Display::open(loop);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    setCurrentDisplay(display.get());
    for (bool shared : {true, false}) {
        if (shared && !display->offersSharedMemory()) {
            std::printf("full frame 628 x 336 with MIT-SHM: not offered by the server\n");
            continue;
        }
        display->setUseSharedMemory(shared);
        StandaloneWindow window;
        window.create(frameParams(628, 336), kNormalWindow, kStyleCaption);
        window.show();
        XSync(display->connection().get(), False);
        const auto start = Clock::now();
        for (int i = 0; i < frames; ++i) {
            window.backBuffer()->fill({0, 0, 628, 336},
                                      0xFF000000u | std::uint32_t(i * 2654435761u));
            window.invalidate({0, 0, 628, 336});
            window.present();
            // Until the server has drawn it: the cost of a frame, not of queueing it.
            XSync(display->connection().get(), False);
        }
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        std::printf("full frame 628 x 336 %s: %.1f us per frame (%d frames)\n",
                    shared ? "with MIT-SHM" : "with XPutImage", us / frames, frames);
    }
    setCurrentDisplay(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "window") == 0)
        return idleWindow(std::atof(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "sleep") == 0)
        return bareLoop(std::atof(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "blit") == 0)
        return blit(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: %s window SECONDS | sleep SECONDS | blit FRAMES\n", argv[0]);
    return 2;
}
