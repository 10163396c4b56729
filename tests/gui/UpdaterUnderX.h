#pragma once

#include "tests/support/ChildProcess.h"
#include "tests/support/XServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct tWidgetBox {
    int x = 0, y = 0, width = 0, height = 0;
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};

// A desktop of the test's own (Xvfb with openbox) and tarn-updater running on
// it with its state and widget-tree channels on standard error, driven the
// way a user would: pointer and keys through the X server (xdotool).
class UpdaterUnderX {
public:
    UpdaterUnderX() = default;
    ~UpdaterUnderX();
    UpdaterUnderX(const UpdaterUnderX&) = delete;
    UpdaterUnderX& operator=(const UpdaterUnderX&) = delete;

    // Empty when ready; otherwise why the desktop cannot be had. `screen` and
    // `serverOptions` as XServer::start takes them.
    std::string startDesktop(const std::string& screen = "1280x800x24",
                             const std::vector<std::string>& serverOptions = {});
    // Ends the X server at once; the program loses its connection.
    // The test's own connection is closed first: Xlib would end the test with it.
    void killServer();
    const std::string& displayName() const { return server_.name(); }
    ::Display* x() const { return x_; }

    // Starts tarn-updater with these arguments on the desktop; `environment`
    // adds "NAME=VALUE" entries (TARN_SCALE is otherwise unset).
    bool launch(const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment = {});
    // Sets the X resources as xrdb does: the root window's RESOURCE_MANAGER,
    // which programs read when they connect.
    void setXResources(const std::string& resources);
    // Runs a program (xdotool) with DISPLAY set to the desktop; its exit status.
    int runOnDesktop(const std::vector<std::string>& arguments) { return run(arguments); }
    TestSupport::ChildProcess& program() { return program_; }
    // Runs another tarn-updater to its end (a second start) and returns its result.
    TestSupport::tProgramResult runAnother(const std::vector<std::string>& arguments,
                                           const std::vector<std::string>& environment = {});

    // The wizard's states in the order it showed them, as logged.
    std::vector<std::string> states() const;
    bool waitForState(const std::string& name, std::chrono::milliseconds limit);
    // The latest rectangle of a widget by id, from the last tree description.
    std::optional<tWidgetBox> widget(const std::string& id) const;
    // Whether the last tree description shows the widget (visible).
    bool waitForWidget(const std::string& id, bool shown, std::chrono::milliseconds limit);
    // Waits until the log line `text` appears after what has been seen so far.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds limit);

    // The top-level window of the program whose title is `title`; 0 when none came.
    ::Window waitForWindow(const std::string& title, std::chrono::milliseconds limit);
    void clientSize(::Window window, int& width, int& height) const;
    XSizeHints sizeHints(::Window window) const;
    ::Window transientFor(::Window window) const;
    std::vector<std::string> atomList(::Window window, const char* property) const;
    std::string windowTitle(::Window window) const;

    // Real pointer and key input through the server, to the active window.
    bool click(::Window window, int x, int y);
    bool clickWidget(::Window window, const std::string& id);
    bool key(::Window window, const std::string& keys);
    // Asks the window manager to close the window, as its close box does.
    void closeWindow(::Window window);

    // Saves the window's pixels as PNG, to look at.
    bool capture(::Window window, const std::string& pngPath) const;

private:
    std::vector<std::string> lines(const char* channel) const;
    int run(const std::vector<std::string>& arguments);

    XServer server_;
    ::Display* x_ = nullptr;
    TestSupport::ChildProcess program_;
};

// The windows of our programs: WM_CLASS "tarn".
std::vector<::Window> programWindows(::Display* x);
