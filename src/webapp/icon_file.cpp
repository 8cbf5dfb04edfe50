#include "icon_file.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace vantor {

namespace {

// Images larger than this are no icons; decoding one could take most of the
// machine's memory.
constexpr std::size_t kLargestFile = std::size_t{16} << 20;
constexpr int kLargestImageSide = 8192;

}  // namespace

IconImage read_icon_file(const std::string& path) {
    const std::string named = "the icon " + path;
    GStatBuf info{};
    if (g_stat(path.c_str(), &info) != 0)
        return {{}, named + " cannot be read: " + g_strerror(errno)};
    if (!S_ISREG(info.st_mode)) return {{}, named + " is not a file"};
    if (static_cast<std::size_t>(info.st_size) > kLargestFile)
        return {{}, named + " is far too large"};
    if (g_access(path.c_str(), R_OK) != 0)
        return {{}, named + " cannot be read: " + g_strerror(errno)};

    int width = 0, height = 0;
    if (gdk_pixbuf_get_file_info(path.c_str(), &width, &height) == nullptr)
        return {{}, named + " is no image"};
    if (width > kLargestImageSide || height > kLargestImageSide)
        return {{}, named + " is far too large"};

    GError* error = nullptr;
    // Vector images report no size of their own; they are drawn at the icon size.
    const bool fits = width > 0 && height > 0 && std::max(width, height) <= kLargestIconSide;
    GdkPixbuf* image = fits ? gdk_pixbuf_new_from_file(path.c_str(), &error)
                            : gdk_pixbuf_new_from_file_at_scale(path.c_str(), kLargestIconSide,
                                                                kLargestIconSide, TRUE, &error);
    if (image == nullptr) {
        IconImage failed{{}, named + " cannot be read as an image: " + error->message};
        g_error_free(error);
        return failed;
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    const bool saved = gdk_pixbuf_save_to_buffer(image, &buffer, &size, "png", &error, nullptr);
    g_object_unref(image);
    if (!saved) {
        IconImage failed{{}, named + " cannot be made a PNG image: " + error->message};
        g_error_free(error);
        return failed;
    }
    IconImage icon{std::string(buffer, size), {}};
    g_free(buffer);
    return icon;
}

}  // namespace vantor
