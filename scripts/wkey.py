#!/usr/bin/python3
"""Presses keys in the focused window of a wlroots compositor (sway), as
xdotool's `key` and `type` do on X, through the virtual-keyboard protocol.

    wkey.py ctrl+comma Return      keys and chords, by X key names
    wkey.py --type 'some text'     characters, US layout
    wkey.py --hold                 keeps the seat's keyboard until killed

The keyboard carries a complete US keymap with the real (evdev) key codes.
GTK 3 never finds a keymap's highest key code when it matches accelerators
and key bindings (it stops one short), which a keymap made of just the keys
of one message, as wtype makes, always uses: its Ctrl+comma never reaches an
accelerator. Here the highest code is a key nobody presses.

A desktop has one keyboard all along, and so should the session: a seat
without a keyboard gives no window the keyboard focus, sway takes the focus
away and gives it back whenever a keyboard comes or goes, and a client may
read a key only after the compositor has moved on to another keyboard's
keymap. scripts/wrun.sh therefore runs `wkey.py --hold`, which keeps one
keyboard for the whole session and presses what other calls of wkey.py send
it through a socket in the runtime folder. Without a holder a call brings a
keyboard of its own for its keys.

Only the standard library: the Wayland wire protocol is small enough to speak
directly.
"""
import argparse
import array
import json
import os
import selectors
import signal
import socket
import struct
import sys
import time

# The keymap is compiled by the compositor from the system's XKB data, and
# handed to clients in full.
KEYMAP = b"""xkb_keymap {
    xkb_keycodes { include "evdev+aliases(qwerty)" };
    xkb_types { include "complete" };
    xkb_compat { include "complete" };
    xkb_symbols { include "pc+us+inet(evdev)" };
};
\0"""
KEYMAP_FORMAT_XKB_V1 = 1

# Modifier keys: evdev code and the bit of the keymap's real modifier. The
# virtual-keyboard protocol leaves the modifier state to the client, so each
# chord sends both the key and the new state, as a keyboard driver would.
MODIFIERS = {
    "shift": (42, 0x01),
    "ctrl": (29, 0x04),
    "control": (29, 0x04),
    "alt": (56, 0x08),
    "super": (125, 0x40),
}

# X key names (as xdotool takes them) to evdev codes.
NAMED_KEYS = {
    "Escape": 1, "BackSpace": 14, "Tab": 15, "Return": 28, "space": 57,
    "Delete": 111, "Insert": 110, "Home": 102, "End": 107, "Prior": 104,
    "Page_Up": 104, "Next": 109, "Page_Down": 109, "Left": 105, "Right": 106,
    "Up": 103, "Down": 108, "Menu": 127, "KP_Enter": 96, "KP_Add": 78,
    "KP_Subtract": 74, "KP_Multiply": 55, "KP_Divide": 98,
    "F11": 87, "F12": 88,
    "minus": 12, "equal": 13, "bracketleft": 26, "bracketright": 27,
    "semicolon": 39, "apostrophe": 40, "grave": 41, "backslash": 43,
    "comma": 51, "period": 52, "slash": 53,
}
NAMED_KEYS.update({f"F{n}": 58 + n for n in range(1, 11)})

# Characters of the US layout: evdev code and whether Shift gives it.
_ROWS = [
    ("1234567890-=", 2), ("qwertyuiop[]", 16), ("asdfghjkl;'`", 30),
    ("\\zxcvbnm,./", 43),
]
_SHIFTED = dict(zip("1234567890-=[];'`\\,./", "!@#$%^&*()_+{}:\"~|<>?"))
CHARACTERS = {" ": (57, False), "\t": (15, False), "\n": (28, False)}
for row, first in _ROWS:
    for offset, char in enumerate(row):
        CHARACTERS[char] = (first + offset, False)
        if char.isalpha():
            CHARACTERS[char.upper()] = (first + offset, True)
        elif char in _SHIFTED:
            CHARACTERS[_SHIFTED[char]] = (first + offset, True)

# X names of the characters that take Shift, as xdotool knows them.
SHIFTED_NAMES = {
    "exclam": "!", "at": "@", "numbersign": "#", "dollar": "$", "percent": "%",
    "asciicircum": "^", "ampersand": "&", "asterisk": "*", "parenleft": "(",
    "parenright": ")", "underscore": "_", "plus": "+", "braceleft": "{",
    "braceright": "}", "colon": ":", "quotedbl": '"', "asciitilde": "~", "bar": "|",
    "less": "<", "greater": ">", "question": "?",
}


class WaylandError(Exception):
    pass


def display_path():
    display = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
    if display.startswith("/"):
        return display
    runtime = os.environ.get("XDG_RUNTIME_DIR")
    if not runtime:
        raise WaylandError("XDG_RUNTIME_DIR is not set")
    return os.path.join(runtime, display)


def holder_path():
    """Where the holder of the compositor's keyboard takes requests."""
    return display_path() + ".keys"


class Connection:
    """A Wayland client connection that knows just the requests it sends."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(display_path())
        self.next_id = 2  # 1 is wl_display
        self.buffer = b""
        self.globals = {}  # interface name -> (global name, version)
        self.done = set()
        registry = self.new_id()
        self.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
        self.registry = registry
        self.roundtrip()

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, object_id, opcode, payload, fds=()):
        header = struct.pack("<II", object_id, ((8 + len(payload)) << 16) | opcode)
        ancillary = []
        if fds:
            ancillary = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", fds))]
        self.sock.sendmsg([header + payload], ancillary)

    def roundtrip(self):
        """Waits until the compositor has handled every request sent so far."""
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        while callback not in self.done:
            self.read_events()

    def read_events(self):
        data = self.sock.recv(4096)
        if not data:
            raise WaylandError("the compositor closed the connection")
        self.buffer += data
        while len(self.buffer) >= 8:
            object_id, word = struct.unpack_from("<II", self.buffer)
            size, opcode = word >> 16, word & 0xFFFF
            if len(self.buffer) < size:
                break
            body, self.buffer = self.buffer[8:size], self.buffer[size:]
            self.dispatch(object_id, opcode, body)

    def dispatch(self, object_id, opcode, body):
        if object_id == 1 and opcode == 0:  # wl_display.error
            failed, code, length = struct.unpack_from("<III", body)
            message = body[12:12 + length - 1].decode(errors="replace")
            raise WaylandError(f"protocol error {code} on object {failed}: {message}")
        if object_id == self.registry and opcode == 0:  # wl_registry.global
            name, length = struct.unpack_from("<II", body)
            interface = body[8:8 + length - 1].decode()
            padded = (length + 3) & ~3
            (version,) = struct.unpack_from("<I", body, 8 + padded)
            self.globals.setdefault(interface, (name, version))
        elif opcode == 0 and object_id not in (1, self.registry):
            self.done.add(object_id)  # wl_callback.done; other events unused

    def bind(self, interface, version):
        if interface not in self.globals:
            raise WaylandError(f"the compositor offers no {interface}")
        name, offered = self.globals[interface]
        encoded = interface.encode() + b"\0"
        padded = encoded + b"\0" * (-len(encoded) % 4)
        new = self.new_id()
        self.send(self.registry, 0, struct.pack("<II", name, len(encoded)) + padded
                  + struct.pack("<II", min(version, offered), new))
        return new


class VirtualKeyboard:
    def __init__(self, connection):
        self.wl = connection
        seat = connection.bind("wl_seat", 1)
        manager = connection.bind("zwp_virtual_keyboard_manager_v1", 1)
        self.id = connection.new_id()
        connection.send(manager, 0, struct.pack("<II", seat, self.id))
        fd = os.memfd_create("keymap")
        try:
            os.write(fd, KEYMAP)
            connection.send(self.id, 0, struct.pack("<II", KEYMAP_FORMAT_XKB_V1, len(KEYMAP)),
                            fds=[fd])
        finally:
            os.close(fd)
        self.modifiers = 0
        connection.roundtrip()

    def _time(self):
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def key(self, code, pressed):
        self.wl.send(self.id, 1, struct.pack("<III", self._time(), code, 1 if pressed else 0))

    def set_modifiers(self, mask):
        self.modifiers = mask
        self.wl.send(self.id, 2, struct.pack("<IIII", mask, 0, 0, 0))

    def chord(self, modifiers, code):
        """Presses the modifier keys in order, taps the key, lets go in reverse."""
        held = []
        for modifier_code, bit in modifiers:
            self.key(modifier_code, True)
            self.set_modifiers(self.modifiers | bit)
            held.append((modifier_code, bit))
        self.key(code, True)
        self.key(code, False)
        for modifier_code, bit in reversed(held):
            self.key(modifier_code, False)
            self.set_modifiers(self.modifiers & ~bit)
        self.wl.roundtrip()


def parse_chord(text):
    """Modifiers and key code of a chord such as ctrl+shift+t or F5."""
    head, plus, last = text.rpartition("+")
    if plus and not last:  # the key is "+" itself
        head, last = head.removesuffix("+"), "+"
    names = head.split("+") if head else []
    modifiers = []
    for name in names:
        if name.lower() not in MODIFIERS:
            raise ValueError(f"unknown modifier {name!r} in {text!r}")
        modifiers.append(MODIFIERS[name.lower()])
    last = SHIFTED_NAMES.get(last, last)
    if last in NAMED_KEYS:
        code = NAMED_KEYS[last]
    elif len(last) == 1 and last in CHARACTERS:
        code, shifted = CHARACTERS[last]
        if shifted:
            modifiers.append(MODIFIERS["shift"])
    else:
        raise ValueError(f"unknown key {last!r} in {text!r}")
    return modifiers, code


def parse_text(text):
    steps = []
    for char in text:
        if char not in CHARACTERS:
            raise ValueError(f"cannot type {char!r} on a US keyboard")
        code, shifted = CHARACTERS[char]
        steps.append(([MODIFIERS["shift"]] if shifted else [], code))
    return steps


def press(keyboard, request):
    steps = (parse_text(request["type"]) if "type" in request
             else [parse_chord(chord) for chord in request["chords"]])
    for index, (modifiers, code) in enumerate(steps):
        if index and request.get("delay"):
            time.sleep(request["delay"])
        keyboard.chord(modifiers, code)


def hold():
    """Keeps one keyboard in the seat and presses what callers send."""
    keyboard = VirtualKeyboard(Connection())
    path = holder_path()
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass
    old_mask = os.umask(0o177)
    server.bind(path)
    os.umask(old_mask)
    server.listen()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    events = selectors.DefaultSelector()
    events.register(server, selectors.EVENT_READ, "request")
    events.register(keyboard.wl.sock, selectors.EVENT_READ, "wayland")
    try:
        while True:
            for key, _ in events.select():
                if key.data == "wayland":
                    keyboard.wl.read_events()
                    continue
                caller, _ = server.accept()
                with caller, caller.makefile("rw") as stream:
                    try:
                        press(keyboard, json.loads(stream.readline()))
                        stream.write("ok\n")
                    except (ValueError, KeyError, TypeError) as error:
                        stream.write(f"{error}\n")
    finally:
        os.unlink(path)


def send(request):
    """Has the holder press the keys, or presses them on a keyboard of our own."""
    try:
        caller = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        caller.connect(holder_path())
    except (FileNotFoundError, ConnectionRefusedError):
        press(VirtualKeyboard(Connection()), request)
        return
    with caller, caller.makefile("rw") as stream:
        stream.write(json.dumps(request) + "\n")
        stream.flush()
        answer = stream.readline().strip()
    if answer != "ok":
        raise WaylandError(answer or "the keyboard holder went away")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("chords", nargs="*", metavar="KEY",
                        help="a key by its X name, with modifiers: ctrl+comma, shift+Tab, F5")
    parser.add_argument("--type", metavar="TEXT", help="characters to type")
    parser.add_argument("--hold", action="store_true",
                        help="keep the seat's keyboard and press what other calls send")
    parser.add_argument("--delay", type=float, default=0.0, metavar="SECONDS",
                        help="pause between keys")
    args = parser.parse_args()
    if sum([bool(args.chords), args.type is not None, args.hold]) != 1:
        parser.error("give keys, --type TEXT or --hold")
    try:
        if args.hold:
            hold()
        request = {"type": args.type} if args.type is not None else {"chords": args.chords}
        request["delay"] = args.delay
        # Checked here too, so that a mistake is reported before anything is pressed.
        parse_text(args.type) if args.type is not None else [parse_chord(c) for c in args.chords]
        send(request)
    except (ValueError, WaylandError, OSError) as error:
        print(f"wkey: {error}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
