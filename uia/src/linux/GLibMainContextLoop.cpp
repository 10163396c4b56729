#include "uia/src/GLibMainContextLoop.h"

#include <glib.h>

namespace UIA {

namespace {

// One round of the context split around our wait: prepare and query before
// it, check and dispatch after it, as GLib's own g_main_context_iteration does.
class GLibMainContextLoop : public ForeignLoop {
public:
    explicit GLibMainContextLoop(GMainContext* context) : context_(context) {}
    ~GLibMainContextLoop() override { g_main_context_release(context_); }

    int prepare(std::vector<tDescriptor>& descriptors) override {
        g_main_context_prepare(context_, &priority_);
        gint timeout = -1;
        gint count =
            g_main_context_query(context_, priority_, &timeout, fds_.data(), gint(fds_.size()));
        if (std::size_t(count) > fds_.size()) {
            fds_.resize(std::size_t(count));
            count =
                g_main_context_query(context_, priority_, &timeout, fds_.data(), gint(fds_.size()));
        }
        queried_ = std::size_t(count);
        for (std::size_t i = 0; i < queried_; ++i)
            descriptors.push_back({fds_[i].fd, short(fds_[i].events), 0});
        return timeout;
    }

    bool dispatch(std::vector<tDescriptor>& descriptors) override {
        for (std::size_t i = 0; i < queried_ && i < descriptors.size(); ++i)
            fds_[i].revents = gushort(descriptors[i].ready);
        if (!g_main_context_check(context_, priority_, fds_.data(), gint(queried_)))
            return false;
        g_main_context_dispatch(context_);
        return true;
    }

private:
    GMainContext* context_;
    gint priority_ = 0;
    std::vector<GPollFD> fds_ = std::vector<GPollFD>(8);
    std::size_t queried_ = 0;
};

} // namespace

std::unique_ptr<ForeignLoop> createGLibMainContextLoop() {
    GMainContext* context = g_main_context_default();
    // Held for the life of the loop: only the owner may prepare and dispatch.
    if (!g_main_context_acquire(context))
        return nullptr;
    return std::make_unique<GLibMainContextLoop>(context);
}

} // namespace UIA
