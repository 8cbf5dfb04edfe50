#include "web/compositing.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <glib.h>

#include <cstring>
#include <vector>

namespace vantor {

namespace {

bool has_extension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const auto length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    }
    return false;
}

// Whether OpenGL on this machine can run on a graphics device rather than only
// on a software rasteriser (Mesa's llvmpipe): EGL lists the devices it renders
// with, and its software device says what it is. Listing them loads EGL's
// vendor library but no driver, so the question is cheap.
bool gpu_available() {
    if (!has_extension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS),
                       "EGL_EXT_device_enumeration"))
        return true;  // cannot tell: leave the choice to WebKit
    auto query_devices =
        reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto query_device_string = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(
        eglGetProcAddress("eglQueryDeviceStringEXT"));
    EGLint count = 0;
    if (query_devices == nullptr || query_device_string == nullptr ||
        !query_devices(0, nullptr, &count) || count <= 0)
        return true;
    std::vector<EGLDeviceEXT> devices(static_cast<std::size_t>(count));
    if (!query_devices(count, devices.data(), &count)) return true;
    for (EGLint i = 0; i < count; ++i) {
        if (!has_extension(
                query_device_string(devices[static_cast<std::size_t>(i)], EGL_EXTENSIONS),
                "EGL_MESA_device_software"))
            return true;
    }
    return false;
}

}  // namespace

bool use_compositing() {
    static const bool compositing = [] {
        const bool gpu = gpu_available();
        // The views' own setting (hardware acceleration policy "never") comes
        // too late to spare the probe: WebKit makes it for its first context.
        // Its switch for that is this variable, read in this process and
        // inherited by its web processes, which then paint the same way.
        if (!gpu) g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", TRUE);
        return gpu;
    }();
    return compositing;
}

}  // namespace vantor
