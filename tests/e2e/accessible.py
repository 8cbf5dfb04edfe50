"""The accessibility tree (AT-SPI) of a running program, read as a screen
reader reads it: its windows, their controls by role and name, the text in a
field, whether a control is showing. The program must run with GTK's
accessibility bridge, which scripts/xrun.sh turns off for the other tests
(NO_AT_BRIDGE=1): start it with accessible_env()."""

import os

import pyatspi

from harness import wait_for


def accessible_env(env):
    """env with GTK's accessibility bridge on."""
    env = dict(env)
    env.pop("NO_AT_BRIDGE", None)
    env["GTK_A11Y"] = "atk"
    return env


def application(pid, timeout=60.0):
    """The accessible application of the process pid, once it has a window."""
    def found():
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            try:
                app = desktop.getChildAtIndex(index)
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:
                continue
        return None

    return wait_for(found, timeout, what=f"the accessible application of process {pid}")


def descendants(root):
    """Every accessible below root, depth first; one that goes meanwhile ends its branch."""
    try:
        children = [root.getChildAtIndex(index) for index in range(root.childCount)]
    except Exception:
        return
    for child in children:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def is_showing(accessible):
    try:
        return accessible.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def find(root, role, name=None, showing=True):
    """The first accessible below root of that role (as pyatspi names roles:
    "push button", "text", "list item", ...) and name, or None."""
    for accessible in descendants(root):
        try:
            if accessible.getRoleName() != role:
                continue
            if name is not None and accessible.name != name:
                continue
        except Exception:
            continue
        if showing and not is_showing(accessible):
            continue
        return accessible
    return None


def find_all(root, role, showing=True):
    found = []
    for accessible in descendants(root):
        try:
            if accessible.getRoleName() == role and (not showing or is_showing(accessible)):
                found.append(accessible)
        except Exception:
            continue
    return found


def wait_find(root, role, name=None, timeout=30.0):
    return wait_for(lambda: find(root, role, name), timeout, what=f"{role} '{name}'")


def window(app, title, timeout=30.0):
    """The application's window (frame or dialog) of that title, once it shows."""
    def found():
        for index in range(app.childCount):
            try:
                child = app.getChildAtIndex(index)
                if child is not None and child.name == title and is_showing(child):
                    return child
            except Exception:
                continue
        return None

    return wait_for(found, timeout, what=f"window '{title}'")


def gone(app, title):
    """Whether no window of that title shows."""
    for index in range(app.childCount):
        try:
            child = app.getChildAtIndex(index)
            if child is not None and child.name == title and is_showing(child):
                return False
        except Exception:
            continue
    return True


def text(accessible):
    """The text of a field or label."""
    try:
        return accessible.queryText().getText(0, -1)
    except NotImplementedError:
        return accessible.name


def is_focused(accessible):
    try:
        return accessible.getState().contains(pyatspi.STATE_FOCUSED)
    except Exception:
        return False


def press(accessible):
    """Carries out the control's action (a button's click) as a screen reader would."""
    action = accessible.queryAction()
    action.doAction(0)


def screenshot(path):
    """The screen as a PNG file, when the test run asks for pictures."""
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf, GLib
    from Xlib import X, display as xdisplay

    os.makedirs(os.path.dirname(path), exist_ok=True)
    screen = xdisplay.Display()
    try:
        root = screen.screen().root
        geometry = root.get_geometry()
        image = root.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xffffffff)
        data = image.data
        rgb = bytearray(geometry.width * geometry.height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
        pixbuf = GdkPixbuf.Pixbuf.new_from_bytes(GLib.Bytes.new(bytes(rgb)),
                                                 GdkPixbuf.Colorspace.RGB, False, 8,
                                                 geometry.width, geometry.height,
                                                 geometry.width * 3)
        pixbuf.savev(path, "png", [], [])
    finally:
        screen.close()
