// The keys a browser's user reaches for, as the major browsers assign them:
// which command a key press asks for, whatever else holds the key then.
#pragma once

#include <gdk/gdk.h>

namespace vantor {

enum class BrowserCommand {
    None,
    Reload,                // F5, Ctrl+R
    ReloadBypassingCache,  // Ctrl+Shift+R, Shift+F5, Ctrl+F5
    Back,                  // Alt+Left, the keyboard's Back key
    Forward,               // Alt+Right, the keyboard's Forward key
    ZoomIn,                // Ctrl+plus, Ctrl+=, Ctrl+keypad plus
    ZoomOut,               // Ctrl+minus, Ctrl+keypad minus
    ZoomReset,             // Ctrl+0, Ctrl+keypad 0
    FullScreen,            // F11: in and out
    Escape,                // leaves full screen, closes the find bar
    Print,                 // Ctrl+P
    Find,                  // Ctrl+F
    FindNext,              // F3, Ctrl+G
    FindPrevious,          // Shift+F3, Ctrl+Shift+G
};

// The command of a key with the modifiers held; None for any other key.
// Letters count in either case; the plus key needs Shift on most layouts and
// counts with or without it.
BrowserCommand browser_command(guint keyval, GdkModifierType state);

// The command of a key press. On a layout without Latin letters (Cyrillic,
// Greek) the key is also read as the first layout would give it, so that
// Ctrl+R stays Ctrl+R, as it does for the menus' shortcuts.
BrowserCommand browser_command(const GdkEventKey& event);

}  // namespace vantor
