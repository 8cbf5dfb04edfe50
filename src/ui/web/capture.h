// What a page captures of the user's devices: the camera, the microphone and
// the screen, each off, on, or held but paused (the engine's "muted": the
// page keeps the device and gets nothing from it until it is on again).
#pragma once

#include <vector>

#include "site_permissions.h"

namespace vantor {

enum class CaptureState { Off, On, Paused };

struct Capture {
    CaptureState camera = CaptureState::Off;
    CaptureState microphone = CaptureState::Off;
    CaptureState screen = CaptureState::Off;
    bool operator==(const Capture&) const = default;

    // Whether any device is held, paused or not.
    bool any() const { return !(*this == Capture{}); }

    // The devices held, paused or not, as the kinds of permission that name
    // them (for capture_notice()).
    std::vector<Permission> kinds() const {
        std::vector<Permission> held;
        if (camera != CaptureState::Off) held.push_back(Permission::Camera);
        if (microphone != CaptureState::Off) held.push_back(Permission::Microphone);
        if (screen != CaptureState::Off) held.push_back(Permission::Screen);
        return held;
    }

    // What two pages capture together: a device is on when either has it on,
    // paused when it is held paused only.
    Capture with(const Capture& other) const {
        const auto both = [](CaptureState a, CaptureState b) {
            if (a == CaptureState::On || b == CaptureState::On) return CaptureState::On;
            if (a == CaptureState::Paused || b == CaptureState::Paused) return CaptureState::Paused;
            return CaptureState::Off;
        };
        return {both(camera, other.camera), both(microphone, other.microphone),
                both(screen, other.screen)};
    }
};

}  // namespace vantor
