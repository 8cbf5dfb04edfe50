/*
 * Inflates raw DEFLATE bytes through GIO's zlib converter in 16 KiB pieces, giving up as soon as
 * the output passes the caller's limit.
 */
#include "inflate.h"

#include <gio/gio.h>

#include "gobject_ptr.h"

namespace vantor {

std::optional<std::string> inflate_raw(std::string_view deflated, std::size_t largest) {
    const GObjectPtr<GZlibDecompressor> decompressor(
        g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_RAW));
    std::string inflated;
    char buffer[16 * 1024];
    for (;;) {
        gsize read = 0, written = 0;
        GError* error = nullptr;
        // All remaining input is offered each round with INPUT_AT_END, so the converter knows
        // nothing more will come.
        const auto result = g_converter_convert(G_CONVERTER(decompressor.get()), deflated.data(),
                                                deflated.size(), buffer, sizeof buffer,
                                                G_CONVERTER_INPUT_AT_END, &read, &written, &error);
        if (result == G_CONVERTER_ERROR) {
            g_error_free(error);
            return std::nullopt;
        }
        deflated.remove_prefix(read);
        inflated.append(buffer, written);
        if (inflated.size() > largest) return std::nullopt;
        if (result == G_CONVERTER_FINISHED) return inflated;
        // No progress and no FINISHED means the stream stopped before its last block.
        if (read == 0 && written == 0) return std::nullopt;
    }
}

}  // namespace vantor
