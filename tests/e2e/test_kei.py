"""The companion @kei on a real X server: its caption as the window manager reads it
and as its own title bar shows it, its frame, its place on the screen, its icon, and one
window per start."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

CLIENT = (56, 9)
# The window draws its own frame: a 2-pixel border round a 15-pixel caption bar over the
# client area, the close box at the right end of the bar.
BORDER, CAPTION_HEIGHT, CLOSE_BOX = 2, 15, 11
OUTER = (CLIENT[0] + 2 * BORDER, CLIENT[1] + CAPTION_HEIGHT + 2 * BORDER)
CLOSE_AT = (BORDER + CLIENT[0] - 2 - CLOSE_BOX, BORDER + 2)
CAPTION_TEXT = (BORDER, BORDER, CLOSE_AT[0] - BORDER, CAPTION_HEIGHT)  # the bar left of the close box
FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
BEAT_CAPTION = re.compile(r"^@ \d{3}$")
ICON = [
    "KKKKKKKKKKKKKKKK", "KWWWWWWWWWWWWWWK", "KWWKKKWWWWKKKWWK", "KWKWWWWWWWWWWKWK",
    "KWWWWWWWWWWWWWWK", "KWWWWWWWKWWWWWWK", "KWKKKKWWWWKKKWWK", "KWKWKWKWKWKWWKWK",
    "KWKWKWKWKWKWWKWK", "KWKWKWKWKWKWWKWK", "KWWWWWWWWWWWWWWK", "KWWWKWWWWWWKWWWK",
    "KWWKKKWWWWKKKWWK", "KWWWWWKKKKWWWWWK", "KWWWWWWWWWWWWWWK", "KKKKKKKKKKKKKKKK",
]


def beat_caption_now():
    """The Internet time for this moment: beats of 86.4 s from midnight at UTC+1."""
    return "@ %03d" % int(((time.time() + 3600) % 86400) * 10 / 864)


def glyphs(image):
    """The shapes drawn on the caption bar, left to right: each a run of columns holding
    something other than the bar's ground, as a tuple of row strings."""
    counts = {}
    for y in range(image.height):
        for x in range(image.width):
            c = image.pixel(x, y)
            counts[c] = counts.get(c, 0) + 1
    ground = max(counts, key=counts.get)
    ink = [[image.pixel(x, y) != ground for x in range(image.width)] for y in range(image.height)]
    found, run = [], []
    for x in range(image.width + 1):
        if x < image.width and any(row[x] for row in ink):
            run.append(x)
        elif run:
            found.append((run[0], tuple("".join("#" if ink[y][c] else "." for c in run)
                                         for y in range(image.height))))
            run = []
    return found


def read_caption(shapes, known):
    """The caption's characters, spelled from the shapes that known captions taught. The
    space after the "@" is left out: in the proportional font the gap beside a narrow "1"
    can be as wide as it, so the pixels cannot tell it from the digits' own spacing. Two
    neighbours may also touch with no blank column between them (as "4" and "3" do), so a
    shape that is no known character is read as known characters side by side."""
    def spell(shape):
        if shape in known:
            return known[shape]
        width = len(shape[0])
        for cut in range(1, width):
            head = tuple(row[:cut] for row in shape)
            if head in known:
                rest = spell(tuple(row[cut:] for row in shape))
                if "?" not in rest:
                    return known[head] + rest
        return "?"
    return "".join(spell(shape) for _, shape in shapes)


class KeiTest(harness.DesktopTest):
    def start_kei(self, extra_env=None):
        program = self.desktop.start("@kei", extra_env=extra_env)
        window = program.wait_window(*OUTER)
        return program, window

    def caption_shapes(self, window):
        x, y, _, _ = self.desktop.geometry(window)
        return glyphs(self.desktop.capture().crop(x + CAPTION_TEXT[0], y + CAPTION_TEXT[1], *CAPTION_TEXT[2:]))

    def learn_glyphs(self, beats):
        """The shapes of the characters, from windows whose clock stands in the middle of
        the given beats (so that their captions are known)."""
        known = {}
        for beat in beats:
            seconds = (28800 + beat * 86.4 + 43.2) % 86400
            moment = "@2024-05-17 %02d:%02d:%02d" % (seconds // 3600, seconds % 3600 // 60, seconds % 60)
            # A sanitizer build would refuse the preloaded library ahead of its own runtime.
            asan = ":".join(o for o in (os.environ.get("ASAN_OPTIONS", ""), "verify_asan_link_order=0") if o)
            program, window = self.start_kei({"LD_PRELOAD": FAKETIME, "FAKETIME": moment,
                                              "FAKETIME_DONT_FAKE_MONOTONIC": "1", "ASAN_OPTIONS": asan})
            caption = "@ %03d" % beat
            harness.wait_until(lambda: self.desktop.wm_name(window) == caption, 5, caption)
            shapes = harness.wait_until(lambda: (lambda s: s if len(s) == 4 else None)(self.caption_shapes(window)),
                                        5, "four shapes on the caption bar for %s" % caption)
            for (_, shape), char in zip(shapes, caption.replace(" ", "")):
                self.assertEqual(known.setdefault(shape, char), char, "one shape for two characters")
            program.stop()
        return known

    def frame_extents(self, window):
        value = harness.wait_until(lambda: self.desktop.prop(window, "_NET_FRAME_EXTENTS"), 5,
                                   "the window manager's frame")
        return [int(v) for v in value.split(",")]  # left, right, top, bottom

    def outer_rect(self, window):
        x, y, w, h = self.desktop.geometry(window)
        left, right, top, bottom = self.frame_extents(window)
        return (x - left, y - top, w + left + right, h + top + bottom)

    def test_caption_changes_from_the_greeting_to_the_internet_time(self):
        # The first tick comes a quarter second after the window shows. Internet time is
        # one time for the whole world: a desktop far from Japan shows it too.
        _, window = self.start_kei({"TZ": "America/New_York"})
        self.assertEqual(self.desktop.wm_name(window), "@kei!!")
        before = beat_caption_now()
        caption = harness.wait_until(
            lambda: (lambda c: c if BEAT_CAPTION.match(c) else None)(self.desktop.wm_name(window)),
            5, "the Internet time in the caption")
        after = beat_caption_now()
        self.assertIn(caption, {before, after})
        # The surface shows the top of the time of day, black on the back colour.
        x, y, _, _ = self.desktop.geometry(window)
        cx, cy = x + BORDER, y + BORDER + CAPTION_HEIGHT
        harness.wait_until(lambda: (0, 0, 0) in self.desktop.capture().region_colours(cx, cy, *CLIENT), 5,
                           "the time of day on the surface")

    def test_the_title_bar_shows_the_internet_time_on_the_screen(self):
        known = self.learn_glyphs([123, 456, 789, 0])
        self.assertEqual(sorted(known.values()), sorted("@0123456789"))
        _, window = self.start_kei()

        def shown():
            before = beat_caption_now()
            text = read_caption(self.caption_shapes(window), known)
            return next((c for c in (before, beat_caption_now()) if c.replace(" ", "") == text), None)
        caption = harness.wait_until(shown, 5, "the Internet time read from the title bar")
        # Pagers read the same caption from the window's names.
        self.assertIn(self.desktop.wm_name(window), {caption, beat_caption_now()})
        self.assertIn(self.desktop.prop(window, "WM_NAME").strip('"'), {caption, beat_caption_now()})

    def test_two_starts_give_two_windows(self):
        first, one = self.start_kei()
        second, two = self.start_kei()
        self.assertNotEqual(one, two)
        self.assertTrue(first.running())
        self.assertTrue(second.running())
        self.assertTrue(self.desktop.is_viewable(one))
        self.assertTrue(self.desktop.is_viewable(two))

    def test_window_is_centred_with_its_own_frame_round_a_fixed_56_by_9_client_area(self):
        _, window = self.start_kei()
        self.assertEqual(self.desktop.geometry(window)[2:], OUTER)
        # The window manager adds nothing round the frame that the window draws.
        self.assertEqual(self.frame_extents(window), [0, 0, 0, 0])

        def centred():
            x, y, w, h = self.outer_rect(window)
            return (x, y) == ((self.desktop.width - w) // 2, (self.desktop.height - h) // 2)
        harness.wait_until(centred, 5, "the framed window centred on the screen")

        hints = self.desktop.run_tool("xprop", "-id", str(window), "WM_NORMAL_HINTS")
        self.assertIn("minimum size: %d by %d" % OUTER, hints)
        self.assertIn("maximum size: %d by %d" % OUTER, hints)
        actions = harness.wait_until(lambda: self.desktop.prop(window, "_NET_WM_ALLOWED_ACTIONS"), 5,
                                     "the allowed actions")
        self.assertIn("_NET_WM_ACTION_CLOSE", actions)
        self.assertIn("_NET_WM_ACTION_MOVE", actions)
        for action in ("RESIZE", "MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"):
            self.assertNotIn("_NET_WM_ACTION_" + action, actions)
        state = harness.wait_until(lambda: self.desktop.wm_state(window), 5, "_NET_WM_STATE")
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", state)

    def test_a_drag_on_the_caption_bar_moves_the_window(self):
        _, window = self.start_kei()
        x0, y0, _, _ = self.desktop.geometry(window)
        for dx, dy in ((120, 70), (-200, -150)):
            x, y, _, _ = self.desktop.geometry(window)
            px, py = x + CAPTION_TEXT[0] + 10, y + BORDER + 7
            self.desktop.press(px, py)
            # The window manager takes the drag once the pointer moves; it follows from then on.
            for i in range(1, 6):
                self.desktop.xdotool("mousemove", px + dx * i // 5, py + dy * i // 5)

            def arrived():
                self.desktop.move_mouse(px + dx, py + dy)
                return self.desktop.geometry(window)[:2] == (x + dx, y + dy)
            harness.wait_until(arrived, 5, "the window %+d%+d from %d,%d" % (dx, dy, x, y))
            self.desktop.release()
        self.assertEqual(self.desktop.geometry(window)[:2], (x0 - 80, y0 - 80))

    def test_a_drag_keeps_the_grabbed_pixel_under_the_pointer_at_every_scale(self):
        # On a scaled desktop the toolkit rounds the press to its own pixels; the window
        # manager, told of a pixel beside the grabbed one, would make the window jump by
        # it as the drag starts. Three grabs a device pixel apart meet every rounding.
        for scale in (1, 1.5, 2):
            with self.subTest(scale=scale):
                program = self.desktop.start("@kei", extra_env={"QT_SCALE_FACTOR": str(scale)})
                window = program.wait_window(round(scale * OUTER[0]), round(scale * OUTER[1]))
                for k, (dx, dy) in enumerate(((61, 37), (-47, 29), (38, -53))):
                    x, y, _, _ = self.desktop.geometry(window)
                    grab = (round(scale * (CAPTION_TEXT[0] + 8)) + k, round(scale * (BORDER + 4)) + k)
                    px, py = x + grab[0], y + grab[1]
                    self.desktop.press(px, py)
                    for i in range(1, 6):
                        self.desktop.xdotool("mousemove", px + dx * i // 5, py + dy * i // 5)

                    def kept():
                        self.desktop.move_mouse(px + dx, py + dy)
                        return self.desktop.geometry(window)[:2] == (px + dx - grab[0], py + dy - grab[1])
                    try:
                        harness.wait_until(kept, 5, "the grabbed pixel under the pointer")
                    except AssertionError:
                        at = self.desktop.geometry(window)[:2]
                        self.fail("grabbed at %d,%d of the window, the pointer stands at %d,%d of it"
                                  % (grab + (px + dx - at[0], py + dy - at[1])))
                    finally:
                        self.desktop.release()
                program.stop()

    def test_window_icon_is_the_black_and_white_table(self):
        _, window = self.start_kei()
        out = self.desktop.run_tool("xprop", "-id", str(window), "-notype", "-f", "_NET_WM_ICON", "32c",
                                    "_NET_WM_ICON")
        values = [int(v) for v in out.split("=", 1)[1].split(",")]
        self.assertEqual(values[:2], [16, 16])
        colours = {"K": 0xFF000000, "W": 0xFFFFFFFF}  # opaque ARGB
        self.assertEqual(values[2:2 + 256], [colours[c] for row in ICON for c in row])

    def test_the_close_box_ends_the_program(self):
        program, window = self.start_kei()
        x, y, _, _ = self.desktop.geometry(window)
        # The window manager gives the window no close button of its own.
        self.assertNotIn('"Close"', self.desktop.run_tool("xwininfo", "-root", "-tree"))
        self.desktop.click(x + CLOSE_AT[0] + CLOSE_BOX // 2, y + CLOSE_AT[1] + CLOSE_BOX // 2)
        self.assertEqual(program.wait_exit(10), 0)


if __name__ == "__main__":
    harness.main()
