"""The README's pictures, taken on a real X server at a fixed date and time so that
taking one again gives the same pixels.

A picture is an entry of PICTURES: how to show it (a function that gets a fresh
desktop and a dictionary of environment variables that fix the clock, and returns
the screen rectangle to photograph), how much to enlarge it, and rectangles of that
rectangle (in 1x pixels) whose content no fixed date fixes. test_pictures.py compares
every entry with its file in docs/, or writes the file when E2E_SCREENSHOTS names a
folder. To add a picture, add an entry.
"""
import glob
import os
import re
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import themes  # noqa: E402

DOCS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs")

# Sunday 3 December 2000, 21:05:08 in the desktop's time zone (Asia/Tokyo), frozen: every
# readout that follows the date and time shows the same text on every run. The monotonic
# clock is left alone, so the toolkit's timers run.
FIXED_TIME = "2000-12-03 21:05:08"

FRAME = 3
CLOCK_SIZE = (124, 86)
INFO_SIZE = (124, 97)
BLACK = (0, 0, 0)


def faketime_library():
    found = sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1") + glob.glob("/usr/lib/faketime/libfaketime.so.1"))
    return found[0] if found else None


def built_with_sanitizer():
    """Whether the programs are built with AddressSanitizer, which does not start beside
    libfaketime (it refuses the preload, or hangs when loaded before it)."""
    out = subprocess.run(["ldd", os.path.join(harness.BIN_DIR, "tokibako")], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, check=False).stdout.decode()
    return re.search(r"libasan\.so", out) is not None


def fixed_time_env():
    library = faketime_library()
    if not library:
        return None
    return {"LD_PRELOAD": library, "FAKETIME": FIXED_TIME, "FAKETIME_DONT_FAKE_MONOTONIC": "1"}


def _wait_for_ink(desktop, x, y, w, h, what):
    harness.wait_until(lambda: BLACK in desktop.capture().region_colours(x, y, w, h), 10, what)


def show_face(desktop, env):
    """The clock window as it first starts, with no settings file."""
    program = desktop.start("tokibako", extra_env=env)
    window = program.wait_window(*CLOCK_SIZE)
    x, y, w, h = desktop.geometry(window)
    # The uptime line, the last of the four, drawn in the same tick as the others.
    _wait_for_ink(desktop, x + FRAME + 8, y + FRAME + 60, 60, 12, "the uptime line")
    return x, y, w, h


def show_info_page(page):
    def show(desktop, env):
        folder = desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(left=200 * 15, top=150 * 15, info=-1, page=page))
        program = desktop.start("tokibako", folder, extra_env=env)
        window = program.wait_window(*INFO_SIZE)
        x, y, w, h = desktop.geometry(window)
        # The page counter, drawn last in the page's tick.
        _wait_for_ink(desktop, x + FRAME + 101, y + FRAME + 80, 17, 11, "the page counter")
        return x, y, w, h
    return show


def show_in_scheme(scheme):
    """The clock window with the date facts under it, on a desktop colour scheme."""
    def show(desktop, env):
        folder = desktop.program_folder()
        with open(os.path.join(folder, "tokib.dat"), "wb") as f:
            f.write(harness.settings_bytes(left=200 * 15, top=150 * 15, info=-1, page=2))
        program = desktop.start("tokibako", folder, extra_env=dict(env, **themes.use_scheme(desktop, scheme)))
        clock = program.wait_window(*CLOCK_SIZE)
        info = program.wait_window(*INFO_SIZE)
        x, y, w, h = desktop.geometry(clock)
        ix, iy, _, _ = desktop.geometry(info)
        _wait_for_ink(desktop, x + FRAME + 8, y + FRAME + 60, 60, 12, "the uptime line")
        _wait_for_ink(desktop, ix + FRAME + 101, iy + FRAME + 80, 17, 11, "the page counter")
        return x, y, w, iy + INFO_SIZE[1] - y
    return show


def show_scaled_face(scale):
    """The clock window on a screen scaled by QT_SCALE_FACTOR, as it first starts."""
    def show(desktop, env):
        program = desktop.start("tokibako", extra_env=dict(env, QT_SCALE_FACTOR=str(scale)))
        # Found by its width: a window manager may round its height to the toolkit's size
        # increment, and the tray icon may come first.
        window = program.wait_window(width=round(scale * CLOCK_SIZE[0]))
        x, y, w, h = desktop.geometry(window)
        _wait_for_ink(desktop, x + int(scale * (FRAME + 8)), y + int(scale * (FRAME + 60)), int(scale * 60),
                      int(scale * 12), "the uptime line")
        return x, y, w, h
    return show


def show_kei(desktop, env, scale=1):
    """@kei with its own title bar, the desktop's black around it."""
    program = desktop.start("@kei", extra_env=dict(env, QT_SCALE_FACTOR=str(scale)) if scale != 1 else env)
    window = program.wait_window(int(60 * scale), int(28 * scale))
    # Frozen at 21:05:08 the Internet time is @ 545; once the title bar shows it and the
    # window manager has made the window the active one, the picture stands still.
    harness.wait_until(lambda: desktop.wm_name(window) == "@ 545", 10, "the Internet time in the caption")
    x, y, w, h = desktop.geometry(window)
    harness.wait_until(lambda: _still(desktop, x - 8, y - 8, w + 16, h + 16), 10, "@kei to stand still")
    return x - 8, y - 8, w + 16, h + 16


def _still(desktop, x, y, w, h):
    first = desktop.capture().crop(x, y, w, h).rows
    return first == desktop.capture().crop(x, y, w, h).rows


def client(x, y, w, h, scale=1):
    """A rectangle of the client area, in window pixels (on a scaled screen the device
    pixels that hold it)."""
    if scale == 1:
        return (FRAME + x, FRAME + y, w, h)
    return (int(scale * (FRAME + x)), int(scale * (FRAME + y)), int(scale * w) + 2, int(scale * h) + 2)


PICTURES = {
    # The uptime line counts from the start of the system.
    "face": (show_face, 3, [client(0, 60, 118, 14)]),
    # The memory figures: free memory, and the two bars with their labels.
    "info-page-0": (show_info_page(0), 3, [client(0, 10, 118, 13), client(0, 29, 118, 14), client(0, 49, 118, 14)]),
    "info-page-1": (show_info_page(1), 3, []),
    "info-page-2": (show_info_page(2), 3, []),
    "info-page-3": (show_info_page(3), 3, []),
    "kei": (show_kei, 4, []),
    # The face and the info window on a dark and on a high-contrast colour scheme.
    "screens/breeze-dark-3x": (show_in_scheme("Breeze Dark"), 3, [client(0, 60, 118, 14)]),
    "screens/high-contrast-3x": (show_in_scheme("high contrast"), 3, [client(0, 60, 118, 14)]),
    # On screens scaled by 1.5 and by 2, the readouts drawn at the screen's own resolution
    # and the frames whole.
    "screens/face-at-scale-1.5-4x": (show_scaled_face(1.5), 4, [client(0, 60, 118, 14, 1.5)]),
    "screens/face-at-scale-2-3x": (show_scaled_face(2), 3, [client(0, 60, 118, 14, 2)]),
    "screens/kei-at-scale-1.5-6x": (lambda desktop, env: show_kei(desktop, env, 1.5), 6, []),
    "screens/kei-at-scale-2-4x": (lambda desktop, env: show_kei(desktop, env, 2), 4, []),
}


def take(desktop, name, env):
    """The picture as a harness.Image, enlarged as it is kept in docs/."""
    show, scale, _ = PICTURES[name]
    x, y, w, h = show(desktop, env)
    image = desktop.capture().crop(x, y, w, h)
    return enlarge(image, scale)


def enlarge(image, scale):
    if scale == 1:
        return image
    rows = []
    for r in image.rows:
        wide = b"".join(r[3 * i:3 * i + 3] * scale for i in range(image.width))
        rows.extend([wide] * scale)
    return harness.Image(image.width * scale, image.height * scale, rows)


def masked(name, x, y):
    """Whether a pixel of the enlarged picture lies in one of its masks."""
    _, scale, masks = PICTURES[name]
    return any(mx <= x // scale < mx + mw and my <= y // scale < my + mh for mx, my, mw, mh in masks)


def differences(name, fresh, kept):
    """Pixels outside the masks where two pictures differ (all of them when sizes differ)."""
    if (fresh.width, fresh.height) != (kept.width, kept.height):
        return fresh.width * fresh.height
    n = 0
    for y in range(fresh.height):
        if fresh.rows[y] == kept.rows[y]:
            continue
        for x in range(fresh.width):
            if fresh.pixel(x, y) != kept.pixel(x, y) and not masked(name, x, y):
                n += 1
    return n


def load_png(path):
    """An 8-bit RGB or RGBA PNG as a harness.Image."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG: " + path)
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6) or body[12] != 0:
                raise ValueError("unsupported PNG: " + path)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 3 if colour == 2 else 4
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        previous = line
        if channels == 4:
            line = bytearray(v for j, v in enumerate(line) if j % 4 != 3)
        rows.append(bytes(line))
    return harness.Image(width, height, rows)
