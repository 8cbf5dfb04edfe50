#include "icon_image.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files.h"
#include "glib_ptr.h"

namespace vantor {

namespace {

bool starts_with(std::string_view bytes, std::string_view magic) {
    return bytes.substr(0, magic.size()) == magic;
}

// The loader for bytes of a kind that sites use for icons, told by the bytes'
// own signature; nullptr when they are of no such kind.
const char* site_icon_loader(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (starts_with(bytes, "\x89PNG\r\n\x1a\n"sv)) return "png";
    if (starts_with(bytes, "\xff\xd8\xff"sv)) return "jpeg";
    if (starts_with(bytes, "GIF87a"sv) || starts_with(bytes, "GIF89a"sv)) return "gif";
    if (starts_with(bytes, "\0\0\1\0"sv) || starts_with(bytes, "\0\0\2\0"sv)) return "ico";
    if (starts_with(bytes, "BM"sv)) return "bmp";
    if (starts_with(bytes, "RIFF"sv) && bytes.substr(8, 4) == "WEBP"sv) return "webp";
    // SVG is text: a declaration, comments or blanks may come before its root.
    const auto head = bytes.substr(0, 1024);
    if (head.find("<svg") != std::string_view::npos) return "svg";
    return nullptr;
}

struct SizeChoice {
    int side;
    int largest_declared;
    bool too_large = false;
};

// Called by the loader once it knows the image's declared size, before it
// decodes a pixel: a size of 0 x 0 makes it stop there.
void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
    auto* choice = static_cast<SizeChoice*>(data);
    if (width > choice->largest_declared || height > choice->largest_declared) {
        choice->too_large = true;
        gdk_pixbuf_loader_set_size(loader, 0, 0);
        return;
    }
    const int longer = std::max(width, height);
    // A vector image without a size of its own is drawn at the icon size.
    if (width <= 0 || height <= 0) {
        gdk_pixbuf_loader_set_size(loader, choice->side, choice->side);
    } else if (longer > choice->side) {
        gdk_pixbuf_loader_set_size(loader, std::max(1, width * choice->side / longer),
                                   std::max(1, height * choice->side / longer));
    }
}

IconImage refused(std::string problem) {
    return {nullptr, std::move(problem)};
}

}  // namespace

std::string IconImage::png() const {
    if (!picture) return {};
    gchar* buffer = nullptr;
    gsize size = 0;
    if (!gdk_pixbuf_save_to_buffer(picture.get(), &buffer, &size, "png", nullptr, nullptr))
        return {};
    const GText owned(buffer);
    return std::string(buffer, size);
}

IconImage decode_icon(std::string_view bytes, IconKinds kinds, int side) {
    if (bytes.size() > kLargestIconBytes) return refused("is far too large");
    if (bytes.empty()) return refused("is no image");
    GError* error = nullptr;
    GObjectPtr<GdkPixbufLoader> loader;
    if (kinds == IconKinds::Any) {
        loader.reset(gdk_pixbuf_loader_new());
    } else {
        const char* kind = site_icon_loader(bytes);
        if (kind == nullptr || (kinds == IconKinds::PngOnly && std::strcmp(kind, "png") != 0))
            return refused(kinds == IconKinds::PngOnly ? "is no PNG image" : "is no image");
        loader.reset(gdk_pixbuf_loader_new_with_type(kind, &error));
        // A system without that loader reads no such image.
        if (!loader) {
            const GErrorPtr owned(error);
            return refused("is of a kind this system cannot read");
        }
    }
    SizeChoice choice{side, kinds == IconKinds::Any ? kLargestDeclaredSide : kLargestForeignSide};
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared), &choice);
    const bool written = gdk_pixbuf_loader_write(
        loader.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
    GErrorPtr write_error(error);
    error = nullptr;
    const bool closed = gdk_pixbuf_loader_close(loader.get(), &error);
    const GErrorPtr close_error(error);
    g_signal_handlers_disconnect_by_data(loader.get(), &choice);
    if (choice.too_large) return refused("is far too large");
    GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!written || !closed || decoded == nullptr) {
        const GError* reason = write_error ? write_error.get() : close_error.get();
        // The loader found no kind of image it knows in the bytes.
        if (reason != nullptr && reason->domain == GDK_PIXBUF_ERROR &&
            reason->code == GDK_PIXBUF_ERROR_UNKNOWN_TYPE)
            return refused("is no image");
        return refused(std::string("cannot be read as an image: ") +
                       (reason != nullptr ? reason->message : "it holds no picture"));
    }
    // The loader shows what it has of a PNG image cut short, as a browser
    // would while it loads; an icon is whole, or it is none.
    GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader.get());
    const GText format_name(format != nullptr ? gdk_pixbuf_format_get_name(format) : nullptr);
    if (format_name && std::strcmp(format_name.get(), "png") == 0 &&
        bytes.find("IEND") == std::string_view::npos)
        return refused("cannot be read as an image: it ends before its last part");
    IconImage icon{share_ref(decoded), {}};
    // A loader that does not scale as asked still gives a picture of the icon size.
    const int width = gdk_pixbuf_get_width(decoded), height = gdk_pixbuf_get_height(decoded);
    const int longer = std::max(width, height);
    if (longer > side) {
        icon.picture.reset(gdk_pixbuf_scale_simple(decoded, std::max(1, width * side / longer),
                                                   std::max(1, height * side / longer),
                                                   GDK_INTERP_BILINEAR));
        if (!icon.picture) return refused("cannot be read as an image: out of memory");
    }
    return icon;
}

IconImage read_icon_file(const std::string& path, int side) {
    const std::string named = "the icon " + path;
    const auto file = read_regular_file(path, kLargestIconBytes);
    switch (file.outcome) {
        case FileText::Outcome::Missing:
            return refused(named + " cannot be read: " + g_strerror(ENOENT));
        case FileText::Outcome::Unreadable:
            if (file.error == "not a regular file") return refused(named + " is not a file");
            if (file.error == "far too large") return refused(named + " is far too large");
            return refused(named + " cannot be read: " + file.error);
        case FileText::Outcome::Read:
            break;
    }
    auto icon = decode_icon(file.text, IconKinds::Any, side);
    if (!icon) icon.problem = named + " " + icon.problem;
    return icon;
}

}  // namespace vantor
