// Web notifications of an allowed site on the desktop, through a stand-in
// notification service on the test's private session bus: shown under the
// web app's name with the page's title, body (as text, never markup) and the
// site's icon; a click on a notice brings the window to the front and reaches
// the page; a notification the page closes leaves the desktop, and one the
// user dismisses is closed for the page. A large icon reaches the desktop at
// the size notices show.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "gui_fixture.h"
#include "notification_service.h"
#include "page_helpers.h"
#include "page_script.h"
#include "web/web_notifications.h"

namespace vantor::test {
namespace {

// The site's icon: 3000 x 3000 pixels, far more than any notice shows, as a
// JPEG image, which is read scaled down as it is decoded.
std::string large_icon() {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 3000, 3000);
    gdk_pixbuf_fill(pixbuf, 0xd03020ff);
    gchar* data = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &data, &size, "jpeg", nullptr, "quality", "50", nullptr);
    std::string jpeg(data, size);
    g_free(data);
    g_object_unref(pixbuf);
    return jpeg;
}

TEST(WebNotifications, ShowOnTheDesktopAndAnswerClicksAndClosing) {
    NotificationService service;
    ASSERT_TRUE(service.owns_name());
    TempDir dir;
    WebServer server;
    server.serve("/", "<!doctype html><title>mail</title><link rel=icon href=/icon.png><p>Mail");
    server.serve("/icon.png", large_icon(), "image/jpeg");
    store_address(dir, server.url("/"));
    // Allowed at an earlier start.
    g_mkdir_with_parents((dir.path() + "/data/vantor/portal").c_str(), 0700);
    write_file(dir.path() + "/data/vantor/portal/permissions.ini",
               "[" + server.url("") + "]\nnotifications=allow\n");

    std::string permission;
    bool raised = false, clicked = false, closed_by_page = false, page_told = false;
    run_app(App::create(test_platform(dir, "Portal")), [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(wait_until([&] { return page_title(*window) == "mail"; }));
        WebKitWebView* view = find_web_view(*window);
        ASSERT_TRUE(wait_until([&] { return bool(main_window()->view().favicon()); }));

        permission = run_script(view, R"js(
            window.mail = new Notification('New mail', {body: 'From: Ada <ada@example.org> & co'});
            mail.onclick = () => fetch('/clicked');
            return Notification.permission;)js");
        ASSERT_TRUE(wait_until([&] { return service.notices().size() == 1; }));

        // Another window in front; the click brings the page's window back.
        Gtk::Window cover;
        cover.set_title("cover");
        cover.show();
        cover.present();
        ASSERT_TRUE(wait_until([&] { return cover.is_active() && !window->is_active(); }));
        service.invoke(service.notices()[0].id);
        raised = wait_until([&] { return window->is_active(); });
        clicked = wait_until([&] { return server.was_requested("/clicked"); });

        run_script(view, "window.later = new Notification('Later'); return '';");
        ASSERT_TRUE(wait_until([&] { return service.notices().size() == 2; }));
        run_script(view, "later.close(); return '';");
        closed_by_page = wait_until([&] { return service.notices()[1].closed; });

        run_script(view, R"js(
            window.third = new Notification('Third');
            third.onclose = () => fetch('/closed');
            return '';)js");
        ASSERT_TRUE(wait_until([&] { return service.notices().size() == 3; }));
        service.dismiss(service.notices()[2].id);
        page_told = wait_until([&] { return server.was_requested("/closed"); });
    });
    EXPECT_EQ(permission, "granted");
    ASSERT_GE(service.notices().size(), 1u);
    const auto& shown = service.notices()[0];
    EXPECT_EQ(shown.app_name, "Portal");
    EXPECT_EQ(shown.title, "New mail");
    EXPECT_EQ(shown.body, "From: Ada &lt;ada@example.org&gt; &amp; co");
    // The size a notice shows, not megabytes of picture on the session bus.
    EXPECT_EQ(shown.image_width, kNotificationPictureSide);
    EXPECT_EQ(shown.image_height, kNotificationPictureSide);
    ASSERT_GE(shown.actions.size(), 2u);
    EXPECT_EQ(shown.actions[0], "default");
    EXPECT_TRUE(raised);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(closed_by_page);
    EXPECT_TRUE(page_told);
}

}  // namespace
}  // namespace vantor::test
