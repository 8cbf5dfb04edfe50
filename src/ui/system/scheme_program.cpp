/*
 * Asks GIO for the default application of a URI scheme and returns its display name, or empty when
 * none is registered.
 */
#include "system/scheme_program.h"

#include <gio/gio.h>

#include "gobject_ptr.h"

namespace vantor {

std::string program_for_scheme(const std::string& scheme) {
    const GObjectPtr<GAppInfo> program(g_app_info_get_default_for_uri_scheme(scheme.c_str()));
    if (!program) return {};
    const char* name = g_app_info_get_display_name(program.get());
    return name != nullptr ? name : "";
}

}  // namespace vantor
