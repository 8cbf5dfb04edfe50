/*
 * Maps a GDK key press to a BrowserCommand by looking it up in a fixed table of key and modifier
 * pairs. The keyval overload cuts the state down to Ctrl, Shift, Alt and Super, lowers the key's
 * case and returns the first entry whose key and modifier set both match exactly. The event
 * overload tries the key as the event gives it. If that finds nothing on a layout group other than
 * the first, it translates the hardware keycode for group 0 and looks that up instead.
 */
#include "windows/browser_keys.h"

#include <gtk/gtk.h>

namespace vantor {

namespace {

// The match is exact, so Ctrl+Alt+R matches no entry, since the Ctrl+R entry's set has no Alt.
struct KeyCommand {
    guint keyval;
    guint modifiers;  // exactly these of Ctrl, Shift, Alt, Super
    BrowserCommand command;
};

constexpr guint kCtrl = GDK_CONTROL_MASK;
constexpr guint kShift = GDK_SHIFT_MASK;
constexpr guint kAlt = GDK_MOD1_MASK;

// No two entries share both key and modifiers, so the order of the table never decides a result.
constexpr KeyCommand kKeyCommands[] = {
    {GDK_KEY_F5, 0, BrowserCommand::Reload},
    {GDK_KEY_r, kCtrl, BrowserCommand::Reload},
    {GDK_KEY_r, kCtrl | kShift, BrowserCommand::ReloadBypassingCache},
    {GDK_KEY_F5, kShift, BrowserCommand::ReloadBypassingCache},
    {GDK_KEY_F5, kCtrl, BrowserCommand::ReloadBypassingCache},
    {GDK_KEY_Left, kAlt, BrowserCommand::Back},
    {GDK_KEY_Right, kAlt, BrowserCommand::Forward},
    {GDK_KEY_Back, 0, BrowserCommand::Back},
    {GDK_KEY_Forward, 0, BrowserCommand::Forward},
    {GDK_KEY_plus, kCtrl, BrowserCommand::ZoomIn},
    {GDK_KEY_plus, kCtrl | kShift, BrowserCommand::ZoomIn},
    {GDK_KEY_equal, kCtrl, BrowserCommand::ZoomIn},
    {GDK_KEY_KP_Add, kCtrl, BrowserCommand::ZoomIn},
    {GDK_KEY_minus, kCtrl, BrowserCommand::ZoomOut},
    {GDK_KEY_KP_Subtract, kCtrl, BrowserCommand::ZoomOut},
    {GDK_KEY_0, kCtrl, BrowserCommand::ZoomReset},
    {GDK_KEY_KP_0, kCtrl, BrowserCommand::ZoomReset},
    {GDK_KEY_KP_Insert, kCtrl, BrowserCommand::ZoomReset},  // keypad 0 without Num Lock
    {GDK_KEY_F11, 0, BrowserCommand::FullScreen},
    {GDK_KEY_Escape, 0, BrowserCommand::Escape},
    {GDK_KEY_p, kCtrl, BrowserCommand::Print},
    {GDK_KEY_f, kCtrl, BrowserCommand::Find},
    {GDK_KEY_F3, 0, BrowserCommand::FindNext},
    {GDK_KEY_g, kCtrl, BrowserCommand::FindNext},
    {GDK_KEY_F3, kShift, BrowserCommand::FindPrevious},
    {GDK_KEY_g, kCtrl | kShift, BrowserCommand::FindPrevious},
};

}  // namespace

BrowserCommand browser_command(guint keyval, GdkModifierType state) {
    // Other bits of state, lock keys and pointer buttons among them, are dropped so they cannot
    // spoil the exact match.
    const guint modifiers = state & (kCtrl | kShift | kAlt | GDK_SUPER_MASK);
    // With Shift held, R arrives as GDK_KEY_R; lowering it lets Ctrl+Shift+R match the GDK_KEY_r
    // entry with kCtrl | kShift.
    keyval = gdk_keyval_to_lower(keyval);
    for (const auto& entry : kKeyCommands) {
        if (entry.keyval == keyval && entry.modifiers == modifiers) return entry.command;
    }
    return BrowserCommand::None;
}

BrowserCommand browser_command(const GdkEventKey& event) {
    const auto command = browser_command(event.keyval, GdkModifierType(event.state));
    // A match, or a press already on the first group, needs no second lookup.
    if (command != BrowserCommand::None || event.group == 0) return command;
    guint first_layout_keyval = 0;
    // Group 0 asks what the same physical key gives on the first layout. For example, Ctrl with
    // the key that types a Cyrillic letter where a Latin layout has R comes back as GDK_KEY_r. If
    // the translation fails, None stands.
    if (!gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(gdk_display_get_default()),
                                             event.hardware_keycode, GdkModifierType(event.state),
                                             0, &first_layout_keyval, nullptr, nullptr, nullptr))
        return command;
    return browser_command(first_layout_keyval, GdkModifierType(event.state));
}

}  // namespace vantor
