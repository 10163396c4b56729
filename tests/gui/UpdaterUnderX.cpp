/*
 * Runs tarn-updater on a private Xvfb desktop managed by openbox, drives it with xdotool, and
 * reads its state back from both the X server and the program's log. startDesktop must succeed
 * before launch or any window query, since every X call goes through the connection it opens. The
 * wizard's states come from the "UI.Wizard" lines of the program's output, and widget rectangles
 * come from the last "VWL.Tree" block in that output. Windows are found by walking the whole
 * window tree for WM_CLASS name "tarn", then matched by their _NET_WM_NAME title.
 */
#include "tests/gui/UpdaterUnderX.h"

#include "tests/gui/WindowCapture.h"

#include <X11/Xatom.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Reads a property of 8-bit items as a string, asking for at most 1024 32-bit units, so anything
// past 4096 bytes is cut off. A missing property, a different type or a non-8-bit format all give
// an empty string.
std::string property(::Display* x, ::Window window, const char* name, Atom type) {
    Atom actualType;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string result;
    if (XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, 1024, False, type,
                           &actualType, &format, &count, &after, &data) == Success &&
        data && format == 8)
        result.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return result;
}

// Walks every level below `window` depth-first, because top-level windows need not be direct
// children of the root. A window whose WM_CLASS name is "tarn" is collected and its children are
// still searched.
void collectWindows(::Display* x, ::Window window, std::vector<::Window>& into) {
    XClassHint hint{};
    if (XGetClassHint(x, window, &hint)) {
        if (hint.res_name && std::string(hint.res_name) == "tarn")
            into.push_back(window);
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            collectWindows(x, children[i], into);
        if (children)
            XFree(children);
    }
}

// Returning 0 keeps Xlib's default handler from ending the test when a request fails, for example
// on a window that vanished during the tree walk.
int ignoreErrors(::Display*, XErrorEvent*) {
    return 0;
}

} // namespace

std::vector<::Window> programWindows(::Display* x) {
    std::vector<::Window> windows;
    collectWindows(x, DefaultRootWindow(x), windows);
    return windows;
}

UpdaterUnderX::~UpdaterUnderX() {
    // The program first, then the connection, then the server with the window manager.
    if (program_.pid() > 0) {
        // SIGTERM first so the program can end on its own; it gets up to 3 s before the display
        // connection is closed.
        program_.signal(SIGTERM);
        program_.wait(3s);
    }
    if (x_)
        XCloseDisplay(x_);
}

std::string UpdaterUnderX::startDesktop(const std::string& screen,
                                        const std::vector<std::string>& serverOptions) {
    // The tools are checked before anything starts, so a missing tool gives its own message and no
    // server is left behind.
    if (!XServer::xvfbInstalled())
        return "Xvfb is not installed (./tarn setup installs it)";
    for (const char* tool : {"openbox", "xdotool"})
        if (!XServer::installed(tool))
            return std::string(tool) + " is not installed (./tarn setup installs it)";
    if (!server_.start(screen, serverOptions))
        return "Xvfb did not start";
    x_ = XOpenDisplay(server_.name().c_str());
    if (!x_)
        return "cannot connect to " + server_.name();
    XSetErrorHandler(ignoreErrors);
    // The file name carries this process's id so that tests running side by side each wait on
    // their own marker.
    const std::string marker =
        (std::filesystem::temp_directory_path() / ("gui-openbox-" + std::to_string(getpid())))
            .string();
    // A marker left over from an earlier run with the same id would make openbox look ready at
    // once.
    unlink(marker.c_str());
    // openbox runs the --startup command once it is up, so the marker's appearance is the sign
    // that the window manager is ready.
    if (!server_.spawn({"openbox", "--sm-disable", "--startup", "touch " + marker}))
        return "openbox did not start";
    // 500 checks 10 ms apart give the 5 s the message below names.
    for (int i = 0; i < 500 && access(marker.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(10ms);
    const bool ready = access(marker.c_str(), F_OK) == 0;
    unlink(marker.c_str());
    return ready ? "" : "openbox did not start within 5 s";
}

void UpdaterUnderX::killServer() {
    // The connection is closed before the server dies, since Xlib would otherwise end the test
    // when the server goes away.
    if (x_)
        XCloseDisplay(x_);
    // Cleared so the destructor and later calls do not use or close it again.
    x_ = nullptr;
    server_.kill();
}

bool UpdaterUnderX::launch(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment) {
    std::vector<std::string> command{TARN_UPDATER_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    TestSupport::ChildProcess::tOptions options;
    // These log channels feed the parsers below: UI.Wizard for states(), VWL.Tree for widget() and
    // waitForWidget().
    options.environment = {"DISPLAY=" + server_.name(), "TARN_LOG=UI.Wizard,UI.App,VWL.Tree"};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    // The scale comes from the test's desktop, not from the developer's shell.
    options.unset = {"TARN_SCALE"};
    return program_.start(command, options);
}

void UpdaterUnderX::setXResources(const std::string& resources) {
    // Replaces the whole RESOURCE_MANAGER property; XSync makes sure the server has it before a
    // program started next connects and reads it.
    XChangeProperty(x_, DefaultRootWindow(x_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    int(resources.size()));
    XSync(x_, False);
}

TestSupport::tProgramResult UpdaterUnderX::runAnother(const std::vector<std::string>& arguments,
                                                      const std::vector<std::string>& environment) {
    std::vector<std::string> command{TARN_UPDATER_PATH};
    command.insert(command.end(), arguments.begin(), arguments.end());
    TestSupport::ChildProcess::tOptions options;
    // Only the wizard channel is turned on, and unlike launch, TARN_SCALE is not unset; the run is
    // limited to 10 s.
    options.environment = {"DISPLAY=" + server_.name(), "TARN_LOG=UI.Wizard"};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    return TestSupport::runProgram(command, 10s, nullptr, options);
}

std::vector<std::string> UpdaterUnderX::lines(const char* channel) const {
    std::vector<std::string> result;
    // For example, the line "UI.Wizard: state 2 UpdateAvailable" with channel "UI.Wizard" becomes
    // "state 2 UpdateAvailable".
    const std::string prefix = std::string(channel) + ": ";
    std::istringstream in(program_.output());
    for (std::string line; std::getline(in, line);)
        if (startsWith(line, prefix))
            result.push_back(line.substr(prefix.size()));
    return result;
}

std::vector<std::string> UpdaterUnderX::states() const {
    // "state 2 UpdateAvailable"
    std::vector<std::string> result;
    for (const std::string& line : lines("UI.Wizard")) {
        std::istringstream words(line);
        std::string word, number, name;
        // Lines with fewer than three words or a first word other than "state" are skipped; the
        // number is read but not kept.
        if (words >> word >> number >> name && word == "state")
            result.push_back(name);
    }
    return result;
}

bool UpdaterUnderX::waitForState(const std::string& name, std::chrono::milliseconds limit) {
    return program_.waitForOutput(
        [&](const std::string&) {
            const auto seen = states();
            return !seen.empty() && seen.back() == name;
        },
        limit);
}

bool UpdaterUnderX::waitForOutput(const std::string& text, std::chrono::milliseconds limit) {
    return program_.waitForText(text, limit);
}

::Window UpdaterUnderX::waitForWindow(const std::string& title, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // A do-while makes at least one check even when `limit` is zero.
    do {
        for (::Window w : programWindows(x_)) {
            XWindowAttributes attributes;
            // The window must also be mapped and viewable, so a window that exists but is not yet
            // shown keeps the loop waiting.
            if (windowTitle(w) == title && XGetWindowAttributes(x_, w, &attributes) &&
                attributes.map_state == IsViewable)
                return w;
        }
        // Keep reading the program's output, so it never blocks on a full pipe.
        program_.waitForOutput([](const std::string&) { return false; }, 20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    // 0 is the "no window" value once the deadline passes.
    return 0;
}

std::string UpdaterUnderX::windowTitle(::Window window) const {
    // Only _NET_WM_NAME of type UTF8_STRING is read; a window without it has an empty title.
    return property(x_, window, "_NET_WM_NAME", XInternAtom(x_, "UTF8_STRING", False));
}

void UpdaterUnderX::clientSize(::Window window, int& width, int& height) const {
    // Zeroed so that a failed query gives a size of 0 by 0.
    XWindowAttributes attributes{};
    XGetWindowAttributes(x_, window, &attributes);
    width = attributes.width;
    height = attributes.height;
}

XSizeHints UpdaterUnderX::sizeHints(::Window window) const {
    XSizeHints hints{};
    long supplied = 0;
    // The supplied mask is dropped; the returned hints' flags field tells which fields were set.
    XGetWMNormalHints(x_, window, &hints, &supplied);
    return hints;
}

::Window UpdaterUnderX::transientFor(::Window window) const {
    ::Window owner = 0;
    XGetTransientForHint(x_, window, &owner);
    return owner;
}

std::vector<std::string> UpdaterUnderX::atomList(::Window window, const char* name) const {
    std::vector<std::string> result;
    Atom actualType;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // Up to 64 atoms are read; with format 32 Xlib hands them back as an array of Atom, and each
    // name is copied and freed in turn.
    if (XGetWindowProperty(x_, window, XInternAtom(x_, name, False), 0, 64, False, XA_ATOM,
                           &actualType, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* atomName = XGetAtomName(x_, atoms[i]);
            if (atomName) {
                result.emplace_back(atomName);
                XFree(atomName);
            }
        }
    }
    if (data)
        XFree(data);
    return result;
}

int UpdaterUnderX::run(const std::vector<std::string>& arguments) {
    return server_.run(arguments);
}

bool UpdaterUnderX::click(::Window window, int x, int y) {
    const std::string id = std::to_string(window);
    // The window is activated first so the click lands in it; mousemove with --window takes x and
    // y relative to that window, and each step runs only if the one before exited with 0.
    return run({"xdotool", "windowactivate", "--sync", id}) == 0 &&
           run({"xdotool", "mousemove", "--sync", "--window", id, std::to_string(x),
                std::to_string(y)}) == 0 &&
           run({"xdotool", "click", "1"}) == 0;
}

bool UpdaterUnderX::clickWidget(::Window window, const std::string& id) {
    const auto box = widget(id);
    // Clicks the centre of the widget's box: a box at (600,700) sized 120x32 is clicked at
    // (660,716). False when the last tree does not show the widget.
    return box && click(window, box->centreX(), box->centreY());
}

bool UpdaterUnderX::key(::Window window, const std::string& keys) {
    const std::string id = std::to_string(window);
    // `keys` is passed as one argument, so it is one xdotool key sequence such as "Return" or
    // "ctrl+w".
    return run({"xdotool", "windowactivate", "--sync", id}) == 0 &&
           run({"xdotool", "key", keys}) == 0;
}

void UpdaterUnderX::closeWindow(::Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x_, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // from a pager or the user's own action
    // A _NET_CLOSE_WINDOW request goes to the root window with the substructure masks so the
    // window manager receives it; XFlush sends it, since nothing here waits for a reply.
    XSendEvent(x_, DefaultRootWindow(x_), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(x_);
}

bool UpdaterUnderX::capture(::Window window, const std::string& pngPath) const {
    return captureWindow(x_, window, pngPath);
}

namespace {

// The last tree description in the output: "VWL.Tree: " and the root's line,
// then one indented line per visible widget.
std::vector<std::string> lastTree(const std::string& output) {
    std::vector<std::string> tree;
    const std::string prefix = "VWL.Tree: ";
    std::size_t at = output.rfind(prefix);
    // Only a "VWL.Tree: " that starts a line counts, at the very start of the output or after a
    // newline; matches inside other lines are skipped by searching further back.
    while (at != std::string::npos && at != 0 && output[at - 1] != '\n')
        at = at >= 1 ? output.rfind(prefix, at - 1) : std::string::npos;
    if (at == std::string::npos)
        return tree;
    std::istringstream in(output.substr(at + prefix.size()));
    std::string line;
    // The tree may begin on the line after the channel's name.
    if (std::getline(in, line) && line.empty())
        std::getline(in, line);
    // The first line is the root's and is kept whatever it holds; after it, only lines starting
    // with a space belong to the tree.
    tree.push_back(line);
    while (std::getline(in, line) && startsWith(line, " "))
        tree.push_back(line);
    return tree;
}

std::optional<tWidgetBox> boxOf(const std::vector<std::string>& tree, const std::string& id) {
    const std::string key = " #" + id;
    for (const std::string& line : tree) {
        const std::size_t at = line.find(key);
        if (at == std::string::npos)
            continue;
        // The id must end at a space or at the end of the line, so " #next" does not match a line
        // holding " #nextPage".
        const char after = at + key.size() < line.size() ? line[at + key.size()] : ' ';
        if (after != ' ')
            continue;
        // "(x,y WxH)"
        const std::size_t open = line.find(" (", at);
        tWidgetBox box;
        // A line such as "  Button #next (600,700 120x32)" gives x 600, y 700, width 120, height
        // 32; a matching line without a readable box is skipped and the search goes on.
        if (open != std::string::npos && std::sscanf(line.c_str() + open, " (%d,%d %dx%d)", &box.x,
                                                     &box.y, &box.width, &box.height) == 4)
            return box;
    }
    return std::nullopt;
}

} // namespace

std::optional<tWidgetBox> UpdaterUnderX::widget(const std::string& id) const {
    return boxOf(lastTree(program_.output()), id);
}

bool UpdaterUnderX::waitForWidget(const std::string& id, bool shown,
                                  std::chrono::milliseconds limit) {
    return program_.waitForOutput(
        [&](const std::string& output) { return boxOf(lastTree(output), id).has_value() == shown; },
        limit);
}
