/*
 * Answers the usbfs ioctls for one emulated device node: umockdev emits "handle-ioctl" on the
 * handler, onIoctl passes it to handle, and handle dispatches each request with the owner's lock
 * held. A submitted control URB runs against the keyboard model at once, and its result is queued
 * in that client's done list; a URB the model leaves unanswered waits until it is discarded or the
 * keyboard departs. Reaps hand back done URBs in the order they finished. The state of each client
 * is kept under its client pointer in clients_, and the owner's lock guards it.
 */
#include "vhl2/tests/usbfs/UsbfsNode.h"

#include "vhl2/tests/usbfs/EmulatedUsbfs.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <umockdev.h>

namespace VHL2 {
namespace {

// The node always polls ready, so an idle event loop asks again at once. After
// this many empty reaps in a row each answer waits a little, which keeps the
// loop from spinning without slowing a busy conversation.
constexpr unsigned kEmptyReapsBeforeDelay = 16;
constexpr unsigned kEmptyReapDelayMs = 2;

// Answers a reap after kEmptyReapDelayMs instead of at once. The client reference taken here keeps
// the client alive until the source is destroyed, and the destroy notify drops it and frees tLater
// whether or not the callback ran.
void completeLater(UMockdevIoctlClient* client, int errnoValue) {
    struct tLater {
        UMockdevIoctlClient* client;
        int errnoValue;
    };
    auto* later = new tLater{static_cast<UMockdevIoctlClient*>(g_object_ref(client)), errnoValue};
    GSource* source = g_timeout_source_new(kEmptyReapDelayMs);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            auto* l = static_cast<tLater*>(data);
            umockdev_ioctl_client_complete(l->client, -1, l->errnoValue);
            return G_SOURCE_REMOVE;
        },
        later,
        [](gpointer data) {
            auto* l = static_cast<tLater*>(data);
            g_object_unref(l->client);
            delete l;
        });
    // The source runs on this thread's default main context; after attaching, the context holds
    // the source, so our own references to both are dropped.
    GMainContext* context = g_main_context_ref_thread_default();
    g_source_attach(source, context);
    g_source_unref(source);
    g_main_context_unref(context);
}

// Little-endian, as in a setup packet: bytes {0x34, 0x12} give 0x1234.
uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

} // namespace

// The node owns one reference to handler_, dropped in the destructor; the signal carries this as
// its user data.
UsbfsNode::UsbfsNode(EmulatedUsbfs& owner, size_t port, uint32_t generation, std::string devnode)
    : owner_(owner), port_(port), generation_(generation), devnode_(std::move(devnode)),
      handler_(umockdev_ioctl_base_new()) {
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(&UsbfsNode::onIoctl), this);
}

// Drops the references still held for URBs that were never reaped. Buffers need no unref: submit
// released them, and their parent URB keeps them.
UsbfsNode::~UsbfsNode() {
    for (auto& entry : clients_) {
        for (tUrb& urb : entry.second.done)
            g_object_unref(urb.urb);
        for (tUrb& urb : entry.second.unanswered)
            g_object_unref(urb.urb);
    }
    g_object_unref(handler_);
}

int UsbfsNode::onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, void* self) {
    return static_cast<UsbfsNode*>(self)->handle(client) ? TRUE : FALSE;
}

bool UsbfsNode::handle(UMockdevIoctlClient* client) {
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    // Held for the whole request: liveKeyboard, departLocked and the clients_ map all need the
    // owner's lock.
    std::unique_lock<std::mutex> guard(owner_.lock());
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
        UMockdevIoctlData* caps = umockdev_ioctl_data_resolve(arg, 0, sizeof(uint32_t), nullptr);
        if (!caps)
            return false;
        // Reap-after-disconnect matches reap, which still hands out done URBs after gone_ is set.
        const uint32_t value = USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
        std::memcpy(caps->data, &value, sizeof value);
        g_object_unref(caps);
        umockdev_ioctl_client_complete(client, 0, 0);
        return true;
    }
    // These succeed with no effect while the keyboard is present.
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_RELEASEINTERFACE:
    case USBDEVFS_SETINTERFACE:
    case USBDEVFS_SETCONFIGURATION:
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP:
        if (gone_)
            umockdev_ioctl_client_complete(client, -1, ENODEV);
        else
            umockdev_ioctl_client_complete(client, 0, 0);
        return true;
    case USBDEVFS_RESET:
        reset(client);
        return true;
    case USBDEVFS_SUBMITURB:
        submit(client);
        return true;
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
        reap(client);
        return true;
    case USBDEVFS_DISCARDURB:
        discard(client);
        return true;
    default:
        // No kernel driver to ask about or detach; nothing else is emulated.
        umockdev_ioctl_client_complete(client, -1, gone_ ? ENODEV : ENOTTY);
        return true;
    }
}

// A stale generation or a missing keyboard gives ENODEV. Otherwise the ioctl succeeds even though
// the keyboard leaves, and it comes back only if the model says it returns.
void UsbfsNode::reset(UMockdevIoctlClient* client) {
    KeyboardModel* keyboard = owner_.liveKeyboard(port_, generation_);
    if (!keyboard) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return;
    }
    keyboard->portReset();
    owner_.departLocked(port_, keyboard->takeDeparture() == KeyboardModel::eDeparture::kReturns);
    umockdev_ioctl_client_complete(client, 0, 0);
}

void UsbfsNode::submit(UMockdevIoctlClient* client) {
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    UMockdevIoctlData* urbData = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
    if (!urbData) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    auto* urb = reinterpret_cast<usbdevfs_urb*>(urbData->data);
    // Only control transfers are emulated, and the buffer must hold at least the 8-byte setup
    // packet.
    if (urb->type != USBDEVFS_URB_TYPE_CONTROL || urb->buffer_length < 8) {
        g_object_unref(urbData);
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }
    KeyboardModel* keyboard = owner_.liveKeyboard(port_, generation_);
    if (!keyboard) {
        g_object_unref(urbData);
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return;
    }
    // The buffer is a child of the URB: what the model writes into it goes back
    // to the client with the URB.
    UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(
        urbData, offsetof(usbdevfs_urb, buffer), static_cast<size_t>(urb->buffer_length), nullptr);
    if (!buffer) {
        g_object_unref(urbData);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    g_object_unref(buffer); // its parent keeps it
    const uint8_t* raw = buffer->data;
    tSetupPacket setup;
    setup.requestType = raw[0];
    setup.request = raw[1];
    setup.value = le16(raw + 2);
    setup.index = le16(raw + 4);
    setup.length = le16(raw + 6);
    // buffer_length is at least 8 here, so this cannot underflow. With a buffer_length of 72, a
    // wLength of 64 passes and a wLength of 65 gives EINVAL.
    if (setup.length > urb->buffer_length - 8) {
        g_object_unref(urbData);
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }

    tUrb entry;
    entry.urb = urbData;
    entry.buffer = buffer;
    // The URB's address in the client's memory, which discard matches against.
    entry.clientAddress = urbData->client_addr;
    uint32_t length = 0;
    // The model writes reply data after the 8 setup bytes.
    const KeyboardModel::eReply reply = keyboard->handleSetup(setup, buffer->data + 8, length);
    tClient& state = clients_[client];
    switch (reply) {
    case KeyboardModel::eReply::kAck:
        // Bit 7 of bmRequestType marks an IN transfer, which reports the length the model
        // produced; an OUT transfer with a wLength of 16 reports 16.
        entry.actualLength = (setup.requestType & 0x80) ? static_cast<int>(length) : setup.length;
        state.done.push_back(entry);
        break;
    case KeyboardModel::eReply::kStall:
        entry.status = -EPIPE;
        state.done.push_back(entry);
        break;
    case KeyboardModel::eReply::kUnplugged:
        entry.status = -ESHUTDOWN;
        state.done.push_back(entry);
        break;
    case KeyboardModel::eReply::kNoAnswer:
        state.unanswered.push_back(entry);
        break;
    }
    // The URB is already queued when the departure is handled, so the client can still reap the
    // URB that caused it.
    switch (keyboard->takeDeparture()) {
    case KeyboardModel::eDeparture::kStays:
        break;
    case KeyboardModel::eDeparture::kReturns:
        owner_.departLocked(port_, true);
        break;
    case KeyboardModel::eDeparture::kGone:
        owner_.departLocked(port_, false);
        break;
    }
    // The submit itself always succeeds here; the transfer's outcome reaches the client through
    // the URB status at reap time.
    umockdev_ioctl_client_complete(client, 0, 0);
}

// REAPURB and REAPURBNDELAY are treated the same and never block. An empty queue gives EAGAIN, or
// ENODEV once the keyboard has left. From the 17th empty reap in a row, each answer is delayed;
// any reap that returns a URB resets the count.
void UsbfsNode::reap(UMockdevIoctlClient* client) {
    tClient& state = clients_[client];
    if (state.done.empty()) {
        const int answer = gone_ ? ENODEV : EAGAIN;
        if (++state.emptyReaps > kEmptyReapsBeforeDelay)
            completeLater(client, answer);
        else
            umockdev_ioctl_client_complete(client, -1, answer);
        return;
    }
    state.emptyReaps = 0;
    tUrb entry = state.done.front();
    state.done.pop_front();
    auto* urb = reinterpret_cast<usbdevfs_urb*>(entry.urb->data);
    urb->status = entry.status;
    urb->actual_length = entry.actualLength;
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    UMockdevIoctlData* pointer = umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), nullptr);
    // The pointer the client receives is the URB's address in the client's own memory, with the
    // status and actual_length written above.
    umockdev_ioctl_data_set_ptr(pointer, 0, entry.urb);
    g_object_unref(pointer);
    g_object_unref(entry.urb);
    umockdev_ioctl_client_complete(client, 0, 0);
}

void UsbfsNode::discard(UMockdevIoctlClient* client) {
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    unsigned long address = 0;
    // The argument is the URB's address itself, not a pointer to it.
    std::memcpy(&address, arg->data, sizeof address);
    tClient& state = clients_[client];
    // Only an unanswered URB can be discarded. The first match moves to done with -ENOENT, so the
    // client still reaps it.
    for (auto it = state.unanswered.begin(); it != state.unanswered.end(); ++it) {
        if (it->clientAddress != address)
            continue;
        tUrb entry = *it;
        state.unanswered.erase(it);
        entry.status = -ENOENT;
        state.done.push_back(entry);
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    }
    // Already done, or never submitted here.
    umockdev_ioctl_client_complete(client, -1, EINVAL);
}

// From now on gone_ makes the other ioctls answer ENODEV. The pending URBs queue behind the URBs
// already done, so a reap returns the earlier results first.
void UsbfsNode::departedLocked() {
    gone_ = true;
    for (auto& entry : clients_) {
        for (tUrb& urb : entry.second.unanswered) {
            urb.status = -ESHUTDOWN;
            entry.second.done.push_back(urb);
        }
        entry.second.unanswered.clear();
    }
}

} // namespace VHL2
