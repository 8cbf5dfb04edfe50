// Guards how each web app shows itself to the desktop: its windows' class is
// the launch name (WM_CLASS, both parts); the main window's icon on the X
// server (_NET_WM_ICON) is the program's picture until its site gives an
// icon, then the site's, kept in the launch name's web data folder and shown
// from the first frame at the next start, a broken kept file notwithstanding;
// a new address forgets the old site's icon; pop-up windows show their own
// page's icon; an icon that declares a huge size is never decoded whole.
#include <gdk/gdk.h>

#include <gio/gio.h>

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "gui_fixture.h"
#include "page_script.h"
#include "windows/main_window.h"

namespace vantor::test {
namespace {

constexpr std::uint32_t kRed = 0xffff0000;  // ARGB, as _NET_WM_ICON holds pixels
constexpr std::uint32_t kGreen = 0xff00ff00;

// A square PNG image of one colour. Made with GdkPixbuf's C interface: the
// server gets its images before any App has initialised gtkmm.
std::string png_of(std::uint32_t argb, int size) {
    GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, true, 8, size, size);
    gdk_pixbuf_fill(image, (argb << 8) | (argb >> 24));  // RGBA
    gchar* buffer = nullptr;
    gsize length = 0;
    gdk_pixbuf_save_to_buffer(image, &buffer, &length, "png", nullptr, nullptr);
    g_object_unref(image);
    std::string png(buffer, length);
    g_free(buffer);
    return png;
}

// One image of a window's _NET_WM_ICON: its size and the pixel at its centre.
struct IconImage {
    long width = 0, height = 0;
    std::uint32_t centre = 0;
};

// The images of the window's icon as the X server holds them for docks and
// task bars; empty when the window has none.
std::vector<IconImage> icon_on_screen(Gtk::Window& window) {
    std::vector<IconImage> images;
    auto* gdk_window = window.get_window() ? window.get_window()->gobj() : nullptr;
    if (gdk_window == nullptr) return images;
    GdkAtom type = nullptr;
    gint format = 0, length = 0;
    guchar* data = nullptr;
    if (!gdk_property_get(gdk_window, gdk_atom_intern_static_string("_NET_WM_ICON"),
                          gdk_atom_intern_static_string("CARDINAL"), 0, 64 << 20, false, &type,
                          &format, &length, &data))
        return images;
    // 32-bit items arrive as longs: width, height, then width * height pixels, per image.
    const auto* items = reinterpret_cast<const long*>(data);
    const long count = length / static_cast<long>(sizeof(long));
    for (long at = 0; at + 2 <= count;) {
        IconImage image{items[at], items[at + 1], 0};
        const long pixels = image.width * image.height;
        if (pixels <= 0 || at + 2 + pixels > count) break;
        const long middle = (image.height / 2) * image.width + image.width / 2;
        image.centre = static_cast<std::uint32_t>(items[at + 2 + middle]);
        images.push_back(image);
        at += 2 + pixels;
    }
    g_free(data);
    return images;
}

bool icon_is(Gtk::Window& window, std::uint32_t colour) {
    const auto images = icon_on_screen(window);
    return !images.empty() && std::all_of(images.begin(), images.end(),
                                          [&](const IconImage& i) { return i.centre == colour; });
}

// The program's picture: the 64 x 64 image among the icon's images.
bool shows_program_icon(Gtk::Window& window) {
    const auto images = icon_on_screen(window);
    return std::any_of(images.begin(), images.end(),
                       [](const IconImage& i) { return i.width == 64 && i.height == 64; });
}

std::string window_class(Gtk::Window& window) {
    GdkAtom type = nullptr;
    gint format = 0, length = 0;
    guchar* data = nullptr;
    if (!gdk_property_get(window.get_window()->gobj(), gdk_atom_intern_static_string("WM_CLASS"),
                          gdk_atom_intern_static_string("STRING"), 0, 4096, false, &type, &format,
                          &length, &data))
        return "(none)";
    std::string text(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    g_free(data);
    return text;
}

// The colour of the first pixel of a PNG image, ARGB; 0 for no PNG image.
std::uint32_t colour_of_png(const std::string& bytes, int* width = nullptr) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    gdk_pixbuf_loader_write(loader, reinterpret_cast<const guint8*>(bytes.data()), bytes.size(),
                            nullptr);
    std::uint32_t colour = 0;
    if (gdk_pixbuf_loader_close(loader, nullptr)) {
        GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader);
        const guint8* p = gdk_pixbuf_get_pixels(image);
        const std::uint32_t alpha = gdk_pixbuf_get_has_alpha(image) ? p[3] : 0xff;
        colour = alpha << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
        if (width != nullptr) *width = gdk_pixbuf_get_width(image);
    }
    g_object_unref(loader);
    return colour;
}

// A PNG image of side x side black pixels: a few hundred kilobytes that
// decode to side * side * 3 bytes. Compressed row by row, so the test itself
// never holds the pixels.
std::string huge_png(int side) {
    const auto crc = [](const std::string& bytes) {
        std::uint32_t value = 0xffffffffu;
        for (unsigned char byte : bytes) {
            value ^= byte;
            for (int bit = 0; bit < 8; ++bit)
                value = (value >> 1) ^ (0xedb88320u & (0u - (value & 1u)));
        }
        return value ^ 0xffffffffu;
    };
    const auto big_endian = [](std::uint32_t value) {
        return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    };
    const auto chunk = [&](const std::string& kind, const std::string& data) {
        return big_endian(std::uint32_t(data.size())) + kind + data + big_endian(crc(kind + data));
    };
    GConverter* zlib = G_CONVERTER(g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_ZLIB, 9));
    const std::string row(1 + 3 * std::size_t(side), '\0');  // filter byte, then RGB
    std::string compressed;
    char out[64 * 1024];
    for (int y = 0; y <= side; ++y) {
        const bool last = y == side;
        const char* in = last ? nullptr : row.data();
        gsize left = last ? 0 : row.size();
        for (;;) {
            gsize read = 0, written = 0;
            const auto result = g_converter_convert(
                zlib, in, left, out, sizeof out,
                last ? G_CONVERTER_INPUT_AT_END : G_CONVERTER_NO_FLAGS, &read, &written, nullptr);
            compressed.append(out, written);
            in = in != nullptr ? in + read : nullptr;
            left -= read;
            if (result == G_CONVERTER_ERROR || result == G_CONVERTER_FINISHED) break;
            if (!last && left == 0) break;
        }
    }
    g_object_unref(zlib);
    const std::string header = big_endian(std::uint32_t(side)) + big_endian(std::uint32_t(side)) +
                               std::string{8, 2, 0, 0, 0};  // 8 bits, RGB
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", compressed) +
           chunk("IEND", "");
}

// A line of the process's status ("VmHWM", "VmRSS"), in kilobytes.
long status_kb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    }
    return -1;
}

std::string kept_icon(const TempDir& dir) {
    return dir.path() + "/data/vantor/portal/site-icon.png";
}

TEST(DesktopIdentity, TheWindowsClassIsTheLaunchName) {
    TempDir dir;
    auto app = App::create(test_platform(dir, "Team Chat"));
    std::string main_class;
    run_app(app, [&] {
        auto* window = wait_for_window("main-window");
        ASSERT_NE(window, nullptr);
        main_class = window_class(*window);
    });
    EXPECT_EQ(main_class, std::string("Team Chat\0Team Chat\0", 20));
}

TEST(SiteIcon, TheSitesIconReplacesTheProgramsAndIsShownFromTheFirstFrameAtTheNextStart) {
    TempDir dir;
    WebServer server;
    // Larger than any window icon needs: it is shown scaled down.
    server.serve("/red.png", png_of(kRed, 600), "image/png");
    server.serve("/", "<!doctype html><title>home</title><link rel=icon href=/red.png>");
    store_address(dir, server.url("/"));
    g_mkdir_with_parents((dir.path() + "/data/vantor/portal").c_str(), 0700);
    write_file(kept_icon(dir), "not a picture \xff\xfe");

    {
        auto app = App::create(test_platform(dir, "Portal"));
        run_app(app, [&] {
            auto* window = wait_for_window("main-window");
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(shows_program_icon(*window)) << "a broken kept file leaves the program's";
            ASSERT_TRUE(wait_until([&] { return icon_is(*window, kRed); }))
                << "the site's icon once its page has loaded";
            for (const auto& image : icon_on_screen(*window))
                EXPECT_LE(std::max(image.width, image.height), kLargestSiteIcon);
            EXPECT_TRUE(server.was_requested("/red.png"));
        });
    }
    int kept_width = 0;
    EXPECT_EQ(colour_of_png(read_file(kept_icon(dir)), &kept_width), kRed)
        << "the icon is kept as a PNG image";
    EXPECT_LE(kept_width, kLargestSiteIcon);

    // The next start: the site gives no icon now, so a red one on screen can
    // only be the kept one.
    server.serve("/", "<!doctype html><title>home</title>");
    server.serve("/red.png", "", "text/plain");
    auto app = App::create(test_platform(dir, "Portal"));
    bool red_at_first_frame = false, still_red = false;
    run_app(app, [&] {
        auto* window = windows_named("main-window").front();
        ASSERT_TRUE(wait_until([&] { return window->get_mapped(); }));
        red_at_first_frame = icon_is(*window, kRed);
        ASSERT_TRUE(wait_until([&] { return page_title(*window) == "home"; }));
        still_red = icon_is(*window, kRed);
    });
    EXPECT_TRUE(red_at_first_frame);
    EXPECT_TRUE(still_red) << "a page without an icon leaves the kept one";
}

TEST(SiteIcon, ANewAddressForgetsTheOldSitesIcon) {
    TempDir dir;
    WebServer server;
    server.serve("/", "<!doctype html><title>old</title>");
    server.serve("/other", "<!doctype html><title>other</title>");
    store_address(dir, server.url("/"));
    g_mkdir_with_parents((dir.path() + "/data/vantor/portal").c_str(), 0700);
    write_file(kept_icon(dir), png_of(kRed, 32));
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        auto* window = dynamic_cast<MainWindow*>(wait_for_window("main-window"));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(icon_is(*window, kRed));
        window->show_address(server.url("/"), "Portal");
        EXPECT_TRUE(icon_is(*window, kRed)) << "the same address keeps its icon";
        window->show_address(server.url("/other"), "Portal");
        ASSERT_TRUE(wait_until([&] { return page_title(*window) == "other"; }));
        EXPECT_TRUE(shows_program_icon(*window));
        EXPECT_FALSE(file_exists(kept_icon(dir)));
    });
}

TEST(SiteIcon, APopUpWindowShowsItsOwnPagesIcon) {
    TempDir dir;
    WebServer server;
    server.serve("/red.png", png_of(kRed, 16), "image/png");
    server.serve("/green.png", png_of(kGreen, 16), "image/png");
    server.serve("/",
                 "<!doctype html><title>main</title><link rel=icon href=/red.png>"
                 "<script>window.open('/popup', '_blank', 'width=300,height=200')</script>");
    server.serve("/popup", "<!doctype html><title>popup</title><link rel=icon href=/green.png>");
    store_address(dir, server.url("/"));
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        auto* main = wait_for_window("main-window");
        auto* popup = wait_for_window("popup-window");
        ASSERT_NE(main, nullptr);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(wait_until([&] { return icon_is(*popup, kGreen); }));
        EXPECT_TRUE(wait_until([&] { return icon_is(*main, kRed); }));
        EXPECT_TRUE(icon_is(*popup, kGreen)) << "the main window's icon is its own";
    });
    EXPECT_EQ(colour_of_png(read_file(kept_icon(dir))), kRed)
        << "the pop-up's icon is not the one kept for the main window";
}

// 8000 x 8000 pixels in 200 kilobytes: decoded whole, a quarter of a
// gigabyte in the program. The peak of its memory shows whether it ever was.
TEST(SiteIcon, AHugeIconIsNeverDecodedWhole) {
    TempDir dir;
    WebServer server;
    const std::string huge = huge_png(8000);
    ASSERT_LT(huge.size(), 512u * 1024u);
    server.serve("/huge.png", huge, "image/png");
    server.serve("/green.png", png_of(kGreen, 32), "image/png");
    server.serve("/", "<!doctype html><title>home</title>");
    store_address(dir, server.url("/"));
    long before = 0, peak = 0;
    bool green = false;
    run_app(App::create(test_platform(dir, "Portal")), [&] {
        auto* window = wait_for_window("main-window");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(wait_until([&] { return page_title(*window) == "home"; }));
        spin(std::chrono::milliseconds(300));
        // The peak so far goes; from here it counts the icon.
        std::ofstream("/proc/self/clear_refs") << "5";
        before = status_kb("VmRSS");
        run_script(find_web_view(*window), R"js(
            for (const name of ['huge', 'green']) {
                const link = document.createElement('link');
                link.rel = 'icon';
                link.href = '/' + name + '.png';
                document.head.append(link);
            }
            return '';)js");
        // The huge one first, in the page's order; the green one once it is refused.
        green = wait_until([&] { return icon_is(*window, kGreen); });
        peak = status_kb("VmHWM");
    });
    EXPECT_TRUE(server.was_requested("/huge.png"));
    EXPECT_TRUE(green);
    ASSERT_GT(before, 0);
    // Decoded whole it would take 192 MB (RGB) at the least.
    EXPECT_LT(peak - before, 64 * 1024) << "kilobytes more at the peak";
}

}  // namespace
}  // namespace vantor::test
