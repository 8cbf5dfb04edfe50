/*
 * Turns outside bytes, or a file the user names, into an IconImage, or into a refusal whose
 * message reads after the thing's name. decode_icon caps the bytes and, for PngOnly, checks the
 * kind the bytes show. It then hands them to read_picture and maps each reported failure onto a
 * phrase. read_icon_file reads the file under the same byte cap, turns each file outcome into a
 * message naming the path, then decodes through decode_icon and puts the path in front of its
 * problem. png() encodes a held picture back to PNG bytes.
 */
#include "icon_image.h"

#include <cerrno>

#include "files.h"
#include "glib_ptr.h"
#include "icon_choice.h"

namespace vantor {

namespace {

// A refusal carries a null picture, so the result tests false.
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
    // Owns the buffer GdkPixbuf allocated, freeing it after the string below has copied size bytes
    // from it.
    const GText owned(buffer);
    return std::string(buffer, size);
}

IconImage decode_icon(std::string_view bytes, IconKinds kinds, int side) {
    // The byte cap is checked first, so an oversized input is refused before its kind is looked
    // at.
    if (bytes.size() > kLargestIconBytes) return refused("is far too large");
    if (bytes.empty()) return refused("is no image");
    // PngOnly is enforced here from the bytes' own kind; SiteIcons leaves the choice of kind to
    // read_picture.
    if (kinds == IconKinds::PngOnly && picture_kind(bytes) != PictureKind::Png)
        return refused("is no PNG image");
    auto picture = read_picture(bytes, side);
    switch (picture.fault) {
        case DecodedPicture::Fault::None:
            break;
        case DecodedPicture::Fault::NoPicture:
            return refused("is no image (" + picture.problem + ")");
        case DecodedPicture::Fault::TooLarge:
            return refused("is far too large: " + picture.problem);
        case DecodedPicture::Fault::Broken:
            return refused("cannot be read as an image: " + picture.problem);
    }
    // read_picture can report no failure yet return no pixbuf, as when scaling down cannot
    // allocate; that is refused too.
    if (!picture.pixbuf) return refused("cannot be read as an image: out of memory");
    return {std::move(picture.pixbuf), {}};
}

IconImage read_icon_file(const std::string& path, int side) {
    const std::string named = "the icon " + path;
    const auto file = read_regular_file(path, kLargestIconBytes);
    switch (file.outcome) {
        case FileText::Outcome::Missing:
            return refused(named + " cannot be read: " + g_strerror(ENOENT));
        case FileText::Outcome::Unreadable:
            // read_regular_file's error text is matched word for word so these two cases get
            // shorter messages; any other text is passed on as it is.
            if (file.error == "not a regular file") return refused(named + " is not a file");
            if (file.error == "far too large") return refused(named + " is far too large");
            return refused(named + " cannot be read: " + file.error);
        case FileText::Outcome::Read:
            break;
    }
    auto icon = decode_icon(file.text, IconKinds::SiteIcons, side);
    // decode_icon's problem starts with a verb phrase, so this gives, for example, "the icon
    // /a.png is no image".
    if (!icon) icon.problem = named + " " + icon.problem;
    return icon;
}

}  // namespace vantor
