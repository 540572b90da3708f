"""The list of tests as `ctest -N` prints it, which is also the width of every line of
a test run: each line short enough for a terminal, and each case of a parameterised
test named for what it tries rather than by its index or a dump of its parameter's
bytes."""
import argparse
import re
import subprocess
import sys
import unittest

BUILD_DIR = None
WIDEST = 160
# GoogleTest prints a parameter it has no printer for as "24-byte object <16-00 FE-25 ...>".
BYTE_DUMP = re.compile(r"byte object|<[0-9A-F]{2}-[0-9A-F]{2}[ >-]")
TEST_LINE = re.compile(r"^\s*Test\s+#\d+: (.*)$")


class ListingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        out = subprocess.run(["ctest", "--test-dir", BUILD_DIR, "-N"], stdout=subprocess.PIPE,
                             check=True, timeout=60).stdout.decode("utf-8", "replace")
        cls.lines = out.splitlines()
        cls.names = [m.group(1) for m in map(TEST_LINE.match, cls.lines) if m]

    def test_no_line_is_wider_than_a_terminal_can_show(self):
        wide = [line for line in self.lines if len(line) > WIDEST]
        self.assertEqual(wide, [], "%d lines wider than %d" % (len(wide), WIDEST))

    def test_no_case_carries_the_bytes_of_its_parameter(self):
        self.assertEqual([name for name in self.names if BYTE_DUMP.search(name)], [])

    def test_every_parameterised_case_has_a_name(self):
        # Prefix/Suite.Test/Case: without a name generator the case is its index.
        cases = [name for name in self.names if re.match(r"^\w+/\w+\.\w+/", name)]
        self.assertTrue(cases)
        unnamed = [name for name in cases if re.search(r"/(row|case|index)?\d+(\s|$)", name)]
        self.assertEqual(unnamed, [])
        # The name alone says the case: nothing after it repeats the parameter.
        self.assertEqual([name for name in cases if "#" in name], [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    args, rest = parser.parse_known_args()
    BUILD_DIR = args.build
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
