"""The clock on large screens: a 3840 x 2160 monitor and two of them side by side
(7680 x 2160). Dragged far right and down, past the 2184 pixels that the settings
record's 16-bit twips reach, and ended by its close button or by SIGTERM, the clock
comes back where it stood; the file's first 29 bytes are the record as every copy
reads it, with the nearest position it holds, and the exact one follows it."""
import os
import signal
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

FRAME = 3
CLOCK_SIZE = (124, 86)
CLOSE_BUTTON = (110, 0)  # client-area pixels of the close button
GRAB = (FRAME + 40, FRAME + 60)  # a point of the face, from the clock window's corner
RECORD = 29


def sixteen_bits(twips):
    return max(-32768, min(32767, twips))


def extension_position(data):
    """The left and top (twips) that the extension after the record holds: its tag, two
    signed 32-bit fields and the CRC-32 of the twelve bytes before it; None without one."""
    tail = data[RECORD:RECORD + 16]
    if len(tail) < 16 or tail[:4] != b"TKP1" or struct.unpack("<I", tail[12:])[0] != zlib.crc32(tail[:12]):
        return None
    return struct.unpack("<ii", tail[4:12])


class LargeScreensTest(harness.DesktopTest):
    def setUp(self):
        pass  # each case starts the desktop it needs

    def drag_to(self, clock, left, top):
        x, y, _, _ = self.desktop.geometry(clock)
        self.desktop.drag(x + GRAB[0], y + GRAB[1], left + GRAB[0], top + GRAB[1], steps=20)
        harness.wait_until(lambda: self.desktop.geometry(clock)[:2] == (left, top), 10,
                           "the clock window dragged to %d, %d" % (left, top))

    def end(self, program, clock, how):
        if how == "close button":
            x, y, _, _ = self.desktop.geometry(clock)
            self.desktop.click(x + FRAME + CLOSE_BUTTON[0] + 4, y + FRAME + CLOSE_BUTTON[1] + 4)
        else:
            program.popen.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait_exit(10), 0)

    def test_a_clock_dragged_far_right_and_down_comes_back_where_it_stood(self):
        cases = [
            # screen, where the clock is dragged to, how the program ends
            ((3840, 2160), (3240, 1840), "close button"),
            ((3840, 2160), (3600, 1900), "SIGTERM"),
            ((7680, 2160), (7000, 1840), "close button"),
            ((7680, 2160), (5000, 1950), "SIGTERM"),
        ]
        desktops = {}
        for screen, (left, top), how in cases:
            with self.subTest(screen=screen, to=(left, top), ended_by=how):
                if screen not in desktops:
                    desktops[screen] = harness.Desktop(*screen)
                    self.addCleanup(desktops[screen].close)
                self.desktop = desktops[screen]
                folder = self.desktop.program_folder()
                program, clock = self.desktop.start_clock(folder)
                self.drag_to(clock, left, top)
                self.end(program, clock, how)

                with open(os.path.join(folder, "tokib.dat"), "rb") as f:
                    data = f.read()
                program, clock = self.desktop.start_clock(folder)
                at = self.desktop.geometry(clock)
                self.end(program, clock, "SIGTERM")

                self.assertLessEqual(abs(at[0] - left), 1, "came back at %d, %d" % at[:2])
                self.assertLessEqual(abs(at[1] - top), 1, "came back at %d, %d" % at[:2])
                # The record as a copy that reads only the 29 bytes takes it: the nearest
                # position its 16 bits hold, and the first run's switches.
                self.assertEqual(data[:RECORD], harness.settings_bytes(left=sixteen_bits(left * 15),
                                                                       top=sixteen_bits(top * 15)))
                self.assertEqual(extension_position(data), (left * 15, top * 15))


if __name__ == "__main__":
    harness.main()
