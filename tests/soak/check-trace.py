#!/usr/bin/env python3
"""Checks a soak run's value trace (the program's STENDOR_VALUE_TRACE file).

  check-trace.py opc TRACE RESTARTS EPOCH_MS STEP_MS END_MS [RECOVERY_MS]
  check-trace.py flow TRACE CAPTION CONTACT PER_SECOND

opc: the counter input ("Счётчик", contact 1) against the counting test server. RESTARTS holds
one line "STOP_MS READY_MS" per server restart (when the server was told to stop, when the new
one said READY); END_MS is when the run stopped taking values (not the program's exit, which
comes later: values published in between were never received). A restart's window runs from its stop to RECOVERY_MS (default 7000) after the
new server is ready: the client notices a lost server at its next health check (every 5 s), then
connects, subscribes and gets the first publish (1 s interval). Within the window the first new
value must arrive; outside every window each counter value must arrive (one lasts STEP_MS, two
publishing intervals, so the subscription cannot skip it), and the values never go back.

flow: the arrays CONTACT of the component CAPTION received (one line each) keep their rate:
every whole 10 s has at least 90 % of PER_SECOND × 10, and the run as a whole is within 2 %.

Prints what it found, one line each; exits 1 when something was lost, late or slow.
"""
import math
import sys

PUBLISHING_MS = 1000
BUCKET_MS = 10000


def read_trace(lines):
    """(ms, record, caption, contact, kind, value) of every well-formed line."""
    rows = []
    for line in lines:
        parts = line.rstrip("\n").split("\t")
        if len(parts) != 6:
            continue
        try:
            rows.append((int(parts[0]), int(parts[1]), parts[2], int(parts[3]), parts[4],
                         parts[5]))
        except ValueError:
            continue
    return rows


def check_counter(rows, restarts, epoch_ms, step_ms, end_ms, recovery_ms=7000):
    """Returns (facts, faults): lines to print; faults are the lost, late or backward values."""
    facts, faults = [], []
    received = []  # (ms, value), consecutive repeats dropped (twins, re-deliveries)
    for ms, _record, caption, contact, kind, value in rows:
        if caption != "Счётчик" or contact != 1 or kind != "f":
            continue
        n = int(round(float(value)))
        if received and received[-1][1] == n:
            continue
        if received and n < received[-1][1]:
            faults.append(f"counter went back from {received[-1][1]} to {n} at {ms}")
        received.append((ms, n))
    if not received:
        return facts, ["no counter value arrived"]
    windows = [(stop, ready + recovery_ms) for stop, ready in restarts]
    facts.append(f"first counter value {received[0][1]} at +{received[0][0] - epoch_ms} ms, "
                 f"{len(received)} values, last {received[-1][1]}")
    for k, (stop, ready) in enumerate(restarts):
        old = max((n for ms, n in received if ms <= stop), default=-1)
        back = next((ms for ms, n in received if ms > stop and n > old), None)
        if back is None or back > ready + recovery_ms:
            faults.append(f"restart {k + 1}: no new value within the window "
                          f"(server down {ready - stop} ms, ready at {ready})")
        else:
            facts.append(f"restart {k + 1}: server down {ready - stop} ms, values again "
                         f"{back - ready} ms after it was ready ({back - stop} ms after the stop)")
    seen = {n for _ms, n in received}
    first_ms = received[0][0]
    lost, latest = [], 0
    n = received[0][1]
    while True:
        start, stop = epoch_ms + n * step_ms, epoch_ms + (n + 1) * step_ms
        if stop + PUBLISHING_MS > end_ms:
            break
        in_window = any(start < w_end and stop > w_start for w_start, w_end in windows)
        if start >= first_ms and not in_window:
            if n not in seen:
                lost.append(n)
        n += 1
    for ms, value in received:
        published = epoch_ms + value * step_ms
        if not any(w_start <= ms <= w_end for w_start, w_end in windows) and ms >= published:
            latest = max(latest, ms - published)
    if lost:
        faults.append(f"lost outside the windows: {len(lost)} values, e.g. "
                      + ", ".join(f"{v} (published at +{v * step_ms} ms)" for v in lost[:5]))
    facts.append(f"outside the windows every value arrived: {'no' if lost else 'yes'}; "
                 f"latest arrival {latest} ms after publication")
    return facts, faults


def check_flow(rows, caption, contact, per_second):
    """Returns (facts, faults) for the arrays one component received."""
    counts = {}
    for ms, record, cap, con, kind, _value in rows:
        if cap == caption and con == contact and kind == "a":
            counts.setdefault(record, []).append(ms)
    if not counts:
        return [], [f"{caption} received no arrays"]
    times = max(counts.values(), key=len)  # the twin that watches its input
    first, last = times[0], times[-1]
    buckets = [0] * max(1, (last - first) // BUCKET_MS)
    for ms in times:
        k = (ms - first) // BUCKET_MS
        if k < len(buckets):
            buckets[k] += 1
    expected = per_second * BUCKET_MS / 1000
    rate = (len(times) - 1) * 1000 / (last - first) if last > first else 0
    facts = [f"{caption}: {len(times)} arrays in {(last - first) / 1000:.0f} s, "
             f"{rate:.2f}/s (expected {per_second:.3f}/s); per 10 s min {min(buckets)} "
             f"max {max(buckets)} (expected {expected:.1f})"]
    faults = []
    slow = [k for k, c in enumerate(buckets) if c < math.floor(0.9 * expected)]
    if slow:
        faults.append(f"{caption}: {len(slow)} stretches of 10 s below 90 %, the first "
                      f"at +{slow[0] * 10} s ({buckets[slow[0]]} arrays)")
    if abs(rate - per_second) > 0.02 * per_second:
        faults.append(f"{caption}: overall rate {rate:.2f}/s is not within 2 % of {per_second}")
    return facts, faults


def main(argv):
    mode, trace = argv[1], argv[2]
    with open(trace, encoding="utf-8", errors="replace") as f:
        rows = read_trace(f)
    if mode == "opc":
        with open(argv[3], encoding="utf-8") as f:
            restarts = [tuple(int(x) for x in line.split()) for line in f if line.strip()]
        recovery = int(argv[7]) if len(argv) > 7 else 7000
        facts, faults = check_counter(rows, restarts, int(argv[4]), int(argv[5]), int(argv[6]),
                                      recovery)
    else:
        facts, faults = check_flow(rows, argv[3], int(argv[4]), float(argv[5]))
    for line in facts:
        print(line)
    for line in faults:
        print("LOST/LATE: " + line)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
