// Web notifications of an allowed site on the desktop, through a stand-in
// notification service on the test's private session bus: shown under the
// web app's name with the page's title, body (as text, never markup) and the
// site's icon; a click on a notice brings the window to the front and reaches
// the page; a notification the page closes leaves the desktop, and one the
// user dismisses is closed for the page.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "gui_fixture.h"
#include "notification_service.h"
#include "page_script.h"

namespace vantor::test {
namespace {

// A 16 x 16 picture for the site's icon.
std::string icon_png() {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16);
    gdk_pixbuf_fill(pixbuf, 0xd03020ff);
    gchar* data = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &data, &size, "png", nullptr, nullptr);
    std::string png(data, size);
    g_free(data);
    g_object_unref(pixbuf);
    return png;
}

TEST(WebNotifications, ShowOnTheDesktopAndAnswerClicksAndClosing) {
    NotificationService service;
    ASSERT_TRUE(service.owns_name());
    TempDir dir;
    WebServer server;
    server.serve("/", "<!doctype html><title>mail</title><link rel=icon href=/icon.png><p>Mail");
    server.serve("/icon.png", icon_png(), "image/png");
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
        ASSERT_TRUE(wait_until([&] { return webkit_web_view_get_favicon(view) != nullptr; }));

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
    EXPECT_EQ(shown.image_width, 16);
    EXPECT_EQ(shown.image_height, 16);
    ASSERT_GE(shown.actions.size(), 2u);
    EXPECT_EQ(shown.actions[0], "default");
    EXPECT_TRUE(raised);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(closed_by_page);
    EXPECT_TRUE(page_told);
}

}  // namespace
}  // namespace vantor::test
