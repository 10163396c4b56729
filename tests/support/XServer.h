#pragma once

#include <string>
#include <vector>

// An Xvfb of the test's own on a free display number, with helpers for the
// programs a test runs against it (a window manager, xdotool).
class XServer {
public:
    static bool xvfbInstalled();
    static bool installed(const char* program);

    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // False when Xvfb did not come up within a few seconds. `screen` is
    // WIDTHxHEIGHTxDEPTH; `options` go to Xvfb as they are ("-extension", "MIT-SHM").
    bool start(const std::string& screen = "1280x800x24",
               const std::vector<std::string>& options = {});
    // Ends the server at once, as a crash or a logout would; its clients lose their connection.
    void kill();
    const std::string& name() const { return name_; }

    // Starts a program with DISPLAY set to this server; it ends with the server.
    bool spawn(const std::vector<std::string>& argv);
    // Runs a program with DISPLAY set and waits for it; its exit status.
    int run(const std::vector<std::string>& argv);

private:
    int launch(const std::vector<std::string>& argv, bool withDisplay, int extraFd);

    std::string name_;
    std::vector<int> children_;
};
