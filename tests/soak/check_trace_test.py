#!/usr/bin/env python3
"""The soak's trace checks on made-up traces: what they must call lost, late or slow, and what not."""
import importlib.util
import os
import sys
import unittest

sys.dont_write_bytecode = True  # the source tree may be read-only

_spec = importlib.util.spec_from_file_location(
    "check_trace", os.path.join(os.path.dirname(__file__), "check-trace.py"))
check_trace = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_trace)

EPOCH, STEP = 1_000_000, 2000


def counter_rows(values, delay=300, skip=(), extra=()):
    """Each counter value received `delay` ms after it was published, by the design twin."""
    rows = [(EPOCH + n * STEP + delay, 7, "Счётчик", 1, "f", str(n))
            for n in values if n not in skip]
    rows += list(extra)
    return sorted(rows)


class CounterTest(unittest.TestCase):
    # A restart at 60 s: server down 3 s, ready at 63 s; its window ends 7 s later, at 70 s.
    RESTART = [(EPOCH + 60_000, EPOCH + 63_000)]
    END = EPOCH + 120_000

    def faults(self, rows, restarts=RESTART):
        return check_trace.check_counter(rows, restarts, EPOCH, STEP, self.END)[1]

    def test_cases(self):
        # Published 60 … 66 s, while the server was down or the client reconnecting; the new
        # server's first value (33, published at 66 s) comes within the window.
        in_window = range(30, 33)
        cases = [
            ("every value outside the window", counter_rows(range(60), skip=in_window), []),
            ("one value lost after the window", counter_rows(range(60), skip=[*in_window, 40]),
             ["lost outside the windows: 1 values"]),
            ("one value lost before the restart", counter_rows(range(60), skip=[*in_window, 5]),
             ["lost outside the windows: 1 values"]),
            ("values back only after the window",
             counter_rows(range(60), skip=range(30, 36)),
             ["restart 1: no new value within the window",
              "lost outside the windows: 1 values, e.g. 35 "]),
            ("nothing after the restart", counter_rows(range(30)),
             ["restart 1: no new value within the window", "lost outside the windows: 24 values"]),
            ("a value going back",
             counter_rows(range(60), skip=in_window,
                          extra=[(EPOCH + 20 * STEP + 900, 7, "Счётчик", 1, "f", "3")]),
             ["counter went back from 20 to 3"]),
            ("no counter at all", [(EPOCH, 7, "Температура", 1, "f", "20.5")],
             ["no counter value arrived"]),
        ]
        for name, rows, expected in cases:
            with self.subTest(name):
                found = self.faults(rows)
                self.assertEqual(len(found), len(expected), found)
                for fault, start in zip(found, expected):
                    self.assertTrue(fault.startswith(start), (fault, start))

    def test_repeats_and_the_other_twin_are_no_faults(self):
        # Both twins report each value, and a lost server's values come again as uncertain.
        rows = counter_rows(range(60), skip=range(30, 33))
        rows += [(ms + 5, 3, cap, con, kind, value) for ms, _r, cap, con, kind, value in rows]
        rows += [(EPOCH + 60_500, 7, "Счётчик", 1, "f", "29")]
        self.assertEqual(self.faults(sorted(rows)), [])

    def test_the_trace_reader_skips_torn_lines(self):
        lines = ["1000\t7\tСчётчик\t1\tf\t4\n", "1001\t7\tСчёт", "x\t7\tA\t1\tf\t1\n",
                 "1002\t3\tТекст\t2\tt\t\n"]
        self.assertEqual(check_trace.read_trace(lines),
                         [(1000, 7, "Счётчик", 1, "f", "4"), (1002, 3, "Текст", 2, "t", "")])


class FlowTest(unittest.TestCase):
    PER_SECOND = 46.875

    def blocks(self, seconds, gap=None):
        rows, t = [], 0.0
        while t < seconds * 1000:
            if not (gap and gap[0] <= t < gap[1]):
                rows.append((int(EPOCH + t), 12, "Спектр_1", 1, "a", "1025"))
            t += 1000 / self.PER_SECOND
        return rows

    def test_cases(self):
        cases = [
            ("full rate", self.blocks(120), 0),
            ("a stall caught up at once", self.blocks(120, (40_000, 41_000)) +
             [(EPOCH + 41_000, 12, "Спектр_1", 1, "a", "1025")] * 47, 0),
            ("four seconds without blocks", self.blocks(120, (40_000, 44_000)), 2),
            ("nothing received", [], 1),
        ]
        for name, rows, faults in cases:
            with self.subTest(name):
                found = check_trace.check_flow(sorted(rows), "Спектр_1", 1, self.PER_SECOND)[1]
                self.assertEqual(len(found), faults, found)


if __name__ == "__main__":
    unittest.main()
