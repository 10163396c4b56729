#pragma once

#include <X11/Xlib.h>
#include <string>

namespace UIA {

// Atoms and error trapping for one Xlib connection.
class X11Connection {
public:
    explicit X11Connection(::Display* display) : display_(display) {}
    ::Display* get() const { return display_; }
    // Xlib keeps the atoms it has seen: after internAll, asking costs no round trip.
    Atom atom(const char* name) const { return XInternAtom(display_, name, False); }
    // Asks for all of the program's atoms in one round trip instead of one each.
    void internAll() const;

    // Runs `request` and waits for its reply or error; false on any X error.
    template <typename Request> bool trapped(Request request) const {
        beginTrap();
        request();
        return endTrap();
    }

private:
    void beginTrap() const;
    bool endTrap() const;

    ::Display* display_;
};

} // namespace UIA
