/*
 * Shows notices through the desktop's notification service and ties the service's answers back to
 * callbacks. show() gives each notice a local id and keeps an Entry for it, then sends Notify
 * asynchronously. When the reply arrives, on_notify_reply records the service's own id in that
 * entry. on_signal then uses that id to route ActionInvoked to the entry's action handler, and
 * NotificationClosed to forget(), which runs on_closed. The self_ cell shared with each pending
 * call lets a reply that arrives after destruction find that its owner is gone.
 */
#include "system/desktop_notifications.h"

namespace vantor {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

// What a pending Notify call needs to find its notice once the answer comes.
struct NotifyCall {
    // Shares the object's self_ cell, which the destructor sets to null, so a late reply finds no
    // owner instead of a dangling pointer.
    std::shared_ptr<DesktopNotifications*> owner;
    DesktopNotifications::Id id;
};

}  // namespace

DesktopNotifications::DesktopNotifications(std::string app_name)
    : app_name_(std::move(app_name)),
      cancellable_(g_cancellable_new()),
      self_(std::make_shared<DesktopNotifications*>(this)) {
    // The session bus is usually connected already (the toolkit uses it);
    // without one there is nowhere to show notices, and nothing is shown.
    bus_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus_) return;
    // These signals arrive for every notice the service shows, not only this object's, and
    // on_signal picks out its own by the service's id. The raw this holds because the destructor
    // unsubscribes.
    action_subscription_ = g_dbus_connection_signal_subscribe(
        bus_.get(), nullptr, kInterface, "ActionInvoked", kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        &DesktopNotifications::on_signal, this, nullptr);
    closed_subscription_ = g_dbus_connection_signal_subscribe(
        bus_.get(), nullptr, kInterface, "NotificationClosed", kPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, &DesktopNotifications::on_signal, this, nullptr);
}

// The self cell is cleared before the pending calls are cancelled. Cancelled calls still reach
// on_notify_reply, with an error, and there they see no owner.
DesktopNotifications::~DesktopNotifications() {
    *self_ = nullptr;
    g_cancellable_cancel(cancellable_.get());
    if (bus_) {
        g_dbus_connection_signal_unsubscribe(bus_.get(), action_subscription_);
        g_dbus_connection_signal_unsubscribe(bus_.get(), closed_subscription_);
    }
}

DesktopNotifications::Id DesktopNotifications::show(const Notice& notice, ActionHandler on_action,
                                                    std::function<void()> on_closed) {
    return show(notice, Image{}, std::move(on_action), std::move(on_closed));
}

DesktopNotifications::Id DesktopNotifications::show(const Notice& notice, const Image& image,
                                                    ActionHandler on_action,
                                                    std::function<void()> on_closed) {
    // Local ids start at 1 and only count up, so one object never reuses an id. The entry is kept
    // even without a bus, so close() on the id finds it.
    const Id id = next_id_++;
    entries_[id] = Entry{0, false, std::move(on_action), std::move(on_closed)};
    if (!bus_) return id;

    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    for (const auto& [key, label] : notice.actions) {
        g_variant_builder_add(&actions, "s", key.c_str());
        g_variant_builder_add(&actions, "s", label.c_str());
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // The picture is sent as the image-data hint only when its bytes exactly fill width times
    // height times four. For example, a 2 x 3 picture needs 24 bytes and goes out with a row
    // stride of 8, alpha, 8 bits per sample and 4 channels.
    if (image.width > 0 && image.height > 0 &&
        image.rgba.size() == std::size_t(image.width) * std::size_t(image.height) * 4) {
        GVariant* pixels =
            g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, image.rgba.data(), image.rgba.size(), 1);
        g_variant_builder_add(&hints, "{sv}", "image-data",
                              g_variant_new("(iiibii@ay)", image.width, image.height,
                                            image.width * 4, TRUE, 8, 4, pixels));
    }
    // The body may hold markup for the service; a page's text is shown as text.
    gchar* body = g_markup_escape_text(notice.body.c_str(), -1);
    // A replaces-id of 0 asks for a new notice, and a timeout of -1 leaves expiry to the service.
    // The heap NotifyCall is freed by the reply callback.
    g_dbus_connection_call(
        bus_.get(), kService, kPath, kInterface, "Notify",
        g_variant_new("(susssasa{sv}i)", app_name_.c_str(), 0u, notice.icon.c_str(),
                      notice.title.c_str(), body, &actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
        &DesktopNotifications::on_notify_reply, new NotifyCall{self_, id});
    g_free(body);
    return id;
}

void DesktopNotifications::on_notify_reply(GObject* source, GAsyncResult* result, gpointer data) {
    // Owning the NotifyCall here frees it on every path out.
    std::unique_ptr<NotifyCall> call(static_cast<NotifyCall*>(data));
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    DesktopNotifications* self = *call->owner;
    if (reply == nullptr) {
        // No service, or it refused: the notice is gone before it came.
        if (self != nullptr) self->forget(call->id);
        return;
    }
    std::uint32_t server_id = 0;
    g_variant_get(reply, "(u)", &server_id);
    g_variant_unref(reply);
    if (self == nullptr) return;
    const auto found = self->entries_.find(call->id);
    if (found == self->entries_.end()) return;
    found->second.server_id = server_id;
    // A close() asked for before the service answered is carried out now that the service's id is
    // known.
    if (found->second.close_when_shown) self->close(call->id);
}

void DesktopNotifications::close(Id id) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    if (found->second.server_id == 0) {
        found->second.close_when_shown = true;  // asked before the service answered
        return;
    }
    // No answer is awaited. The entry stays until NotificationClosed for this service id arrives
    // and forget() runs on_closed.
    g_dbus_connection_call(bus_.get(), kService, kPath, kInterface, "CloseNotification",
                           g_variant_new("(u)", found->second.server_id), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

void DesktopNotifications::forget(Id id) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    // on_closed is moved out and the entry erased before it runs, so the callback may show or
    // close other notices freely.
    auto on_closed = std::move(found->second.on_closed);
    entries_.erase(found);
    if (on_closed) on_closed();
}

// A signal for another program's notice, or one with other argument types, matches no entry and is
// dropped.
void DesktopNotifications::on_signal(GDBusConnection*, const char*, const char*, const char*,
                                     const char* signal, GVariant* parameters, gpointer data) {
    auto* self = static_cast<DesktopNotifications*>(data);
    std::uint32_t server_id = 0;
    const bool action = g_strcmp0(signal, "ActionInvoked") == 0;
    const char* key = nullptr;
    if (action) {
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
        g_variant_get(parameters, "(u&s)", &server_id, &key);
    } else {
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) return;
        g_variant_get(parameters, "(uu)", &server_id, nullptr);
    }
    // The loop returns right after the first match, because forget() erases the matched entry and
    // going on would use an invalid iterator.
    for (auto& [id, entry] : self->entries_) {
        if (entry.server_id != server_id) continue;
        if (action) {
            // A copy: the handler may close or forget the notice.
            auto on_action = entry.on_action;
            if (on_action) on_action(key);
        } else {
            self->forget(id);
        }
        return;
    }
}

}  // namespace vantor
