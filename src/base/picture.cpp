#include "picture.h"

#include <algorithm>

#include "icon_choice.h"

namespace vantor {

namespace {

// JPEG is decoded at an eighth of its size at best, then scaled.
constexpr long kJpegLeastScale = 8;

struct Sizing {
    PictureKind kind = PictureKind::Unknown;
    int side = 0;
    bool refused = false;
    int declared_width = 0, declared_height = 0;
    int rows_decoded = 0;  // how far down the decoder has come
};

// The decoder gives what it has of a picture cut short; a picture whose rows
// did not all come is broken.
void on_area_updated(GdkPixbufLoader*, int, int y, int, int height, gpointer data) {
    auto* sizing = static_cast<Sizing*>(data);
    sizing->rows_decoded = std::max(sizing->rows_decoded, y + height);
}

// Called once the picture's declared size is known, before any pixel: the
// decode goes on at a bounded size, or is stopped (a size of 0 x 0 makes
// every loader give up).
void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
    auto* sizing = static_cast<Sizing*>(data);
    sizing->declared_width = width;
    sizing->declared_height = height;
    const int side = sizing->side;
    if (sizing->kind == PictureKind::Svg && (width <= 0 || height <= 0)) {
        gdk_pixbuf_loader_set_size(loader, side, side);
        return;
    }
    if (width <= 0 || height <= 0) {
        sizing->refused = true;
        gdk_pixbuf_loader_set_size(loader, 0, 0);
        return;
    }
    const long pixels = long{width} * long{height};
    const bool scales_while_decoding =
        sizing->kind == PictureKind::Svg || sizing->kind == PictureKind::Jpeg;
    const long decoded = sizing->kind == PictureKind::Svg ? 0
                         : sizing->kind == PictureKind::Jpeg
                             ? pixels / (kJpegLeastScale * kJpegLeastScale)
                             : pixels;
    if (decoded > kLargestDecodedPixels) {
        sizing->refused = true;
        gdk_pixbuf_loader_set_size(loader, 0, 0);
        return;
    }
    const int longer = std::max(width, height);
    if (scales_while_decoding && longer > side) {
        gdk_pixbuf_loader_set_size(loader, std::max(1, int(long{width} * side / longer)),
                                   std::max(1, int(long{height} * side / longer)));
    }
}

DecodedPicture decode(std::string_view bytes, PictureKind kind, int side) {
    GError* error = nullptr;
    const std::string type(loader_name(kind));
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type(type.c_str(), &error));
    if (!loader) {
        DecodedPicture failed{{},
                              DecodedPicture::Fault::Broken,
                              error != nullptr ? error->message : "no decoder for it"};
        if (error != nullptr) g_error_free(error);
        return failed;
    }
    Sizing sizing{kind, side};
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared), &sizing);
    g_signal_connect(loader.get(), "area-updated", G_CALLBACK(on_area_updated), &sizing);
    // In pieces, so a refusal stops the decoder before it reads on.
    constexpr std::size_t kPiece = 64 * 1024;
    bool written = true;
    for (std::size_t at = 0; at < bytes.size() && written && !sizing.refused; at += kPiece) {
        const auto piece = bytes.substr(at, kPiece);
        written = gdk_pixbuf_loader_write(
            loader.get(), reinterpret_cast<const guchar*>(piece.data()), piece.size(), &error);
    }
    if (error != nullptr) {
        g_error_free(error);
        error = nullptr;
    }
    // A loader that failed a write is closed without asking for its error:
    // it has said it already.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &error : nullptr);
    std::string why = error != nullptr ? error->message : "";
    if (error != nullptr) g_error_free(error);
    if (sizing.refused) {
        return {{},
                DecodedPicture::Fault::TooLarge,
                "it is far too large (" + std::to_string(sizing.declared_width) + " x " +
                    std::to_string(sizing.declared_height) + " pixels)"};
    }
    GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!written || !closed || decoded == nullptr)
        return {{}, DecodedPicture::Fault::Broken, why.empty() ? "it cannot be decoded" : why};
    if (sizing.rows_decoded < gdk_pixbuf_get_height(decoded))
        return {{}, DecodedPicture::Fault::Broken, "it ends before its last row"};
    return {at_most(decoded, side), DecodedPicture::Fault::None, {}};
}

}  // namespace

GObjectPtr<GdkPixbuf> at_most(GdkPixbuf* picture, int side) {
    const int width = gdk_pixbuf_get_width(picture), height = gdk_pixbuf_get_height(picture);
    const int longer = std::max(width, height);
    if (longer <= side) return share_ref(picture);
    return GObjectPtr<GdkPixbuf>(gdk_pixbuf_scale_simple(
        picture, std::max(1, int(long{width} * side / longer)),
        std::max(1, int(long{height} * side / longer)), GDK_INTERP_BILINEAR));
}

DecodedPicture read_picture(std::string_view bytes, int side) {
    if (bytes.size() > kLargestPictureFile)
        return {{}, DecodedPicture::Fault::TooLarge, "it is far too large"};
    const auto kind = picture_kind(bytes);
    if (kind == PictureKind::Unknown)
        return {
            {}, DecodedPicture::Fault::NoPicture, "it is no PNG, JPEG, SVG, ICO or BMP picture"};
    if (kind != PictureKind::Ico) return decode(bytes, kind, side);
    // The ICO decoder cannot read PNG pictures inside, and would pick a
    // picture by itself: the program picks one and decodes that alone.
    const auto entries = ico_entries(bytes);
    const auto best = best_ico_entry(entries, side);
    if (!best) return {{}, DecodedPicture::Fault::Broken, "it is an icon file without a picture"};
    const auto& entry = entries[*best];
    if (entry.png) return decode(bytes.substr(entry.offset, entry.size), PictureKind::Png, side);
    return decode(single_picture_ico(bytes, entry), PictureKind::Ico, side);
}

}  // namespace vantor
