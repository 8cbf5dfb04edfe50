/*
 * Turns the file at a path into PNG bytes for a launcher icon: it stats the path, reads it up to
 * kLargestPictureFile, decodes it no larger than kLargestIconSide through read_picture, and saves
 * that pixbuf as PNG. Each refusal returns an empty png and a problem that begins with "the icon"
 * and the path.
 */
#include "icon_file.h"

#include <glib/gstdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "files.h"
#include "picture.h"

namespace vantor {

IconImage read_icon_file(const std::string& path) {
    const std::string named = "the icon " + path;
    GStatBuf info{};
    // errno is read right after g_stat fails, before another call can change it.
    if (g_stat(path.c_str(), &info) != 0)
        return {{}, named + " cannot be read: " + g_strerror(errno)};
    // Folders, devices and pipes are refused here, before any read is tried.
    if (!S_ISREG(info.st_mode)) return {{}, named + " is not a file"};
    const auto file = read_regular_file(path, kLargestPictureFile);
    if (file.outcome != FileText::Outcome::Read)
        return {{},
                file.error == "far too large" ? named + " is far too large"
                                              : named + " cannot be read: " + file.error};

    // Read at the size it is kept at, never larger: the declared size first.
    const auto picture = read_picture(file.text, kLargestIconSide);
    switch (picture.fault) {
        case DecodedPicture::Fault::None:
            break;
        case DecodedPicture::Fault::NoPicture:
            return {{}, named + " is no image (" + picture.problem + ")"};
        case DecodedPicture::Fault::TooLarge:
            return {{}, named + " is far too large: " + picture.problem};
        case DecodedPicture::Fault::Broken:
            return {{}, named + " cannot be read as an image: " + picture.problem};
    }
    GError* error = nullptr;
    gchar* buffer = nullptr;
    gsize size = 0;
    if (!gdk_pixbuf_save_to_buffer(picture.pixbuf.get(), &buffer, &size, "png", &error, nullptr)) {
        IconImage failed{{}, named + " cannot be made a PNG image: " + error->message};
        g_error_free(error);
        return failed;
    }
    // GdkPixbuf allocated buffer; its bytes are copied into the string first and only then freed
    // with g_free.
    IconImage icon{std::string(buffer, size), {}};
    g_free(buffer);
    return icon;
}

}  // namespace vantor
