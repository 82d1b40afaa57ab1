#!/usr/bin/env python3
"""Prints the benchmark table from Google Benchmark's JSON output.

    report.py RESULT.json...

Each scenario is measured beside its reference in the same run and judged by the ratio of their
medians (over the repetitions), never by an absolute time: the machines are noisy, and a ratio
taken in one run keeps what the noise does to both. Names are scenario/subject/records, as the
benchmark programs register them. Exits 0 whatever the ratios say: the table is the result.
"""
import json
import sys

# scenario label, ours, reference, what is compared, goal (largest ratio allowed), pair rule
#   "time": the medians of real time; "cpu": of CPU time
#   pair "same": a "must cost the same" pair, which passes within the goal either way round
ROWS = [
    ("open 成绩单, 1,000,000 records, every record read (TADODataSet vs bare SQLite loop)",
     "open/dataset/1000000", "open/bare_sqlite/1000000", "time", 1.5, ""),
    ("  for comparison: the open to its first window (first rows and the count) vs the bare loop",
     "open_first/dataset/1000000", "open/bare_sqlite/1000000", "time", None, ""),
    ("MoveBy(2^31-1) then MoveBy(-2^31), 1,000,000 vs 1,000 records",
     "move/dataset/1000000", "move/dataset/1000", "time", 2.0, "same"),
    ("filter passing nothing, 1,000,000 records, 2 passes (OnFilterRecord vs hand loop)",
     "filter/dataset/1000000", "filter/hand_loop/1000000", "time", 3.0, ""),
    ("grid first paint, 1,000,000 vs 1,000 records",
     "grid_paint/dataset/1000000", "grid_paint/dataset/1000", "time", 2.0, "same"),
    ("grid Ctrl+End, 1,000,000 vs 1,000 records",
     "grid_ctrl_end/dataset/1000000", "grid_ctrl_end/dataset/1000", "time", 2.0, "same"),
    ("post one record, 1,000,000 vs 1,000 records (wall)",
     "post/dataset/1000000", "post/dataset/1000", "time", 2.0, "same"),
    ("post one record, 1,000,000 vs 1,000 records (CPU)",
     "post/dataset/1000000", "post/dataset/1000", "cpu", 2.0, "same"),
    ("keylink detail after one master move, 1,000,000 employees (vs bare indexed query)",
     "detail/dataset/1000000", "detail/bare_sqlite/1000000", "time", 3.0, ""),
    ("start to first painted window: static, sample database (vs bare Qt window)",
     "start/static/sample", "start/bare_window/sample", "time", 1.3, ""),
    ("start to first painted window: static, 1,000,000 records (vs bare Qt window)",
     "start/static/1000000", "start/bare_window/sample", "time", 1.3, ""),
    ("  for comparison: static, 1,000,000 records, vs static on the sample database",
     "start/static/1000000", "start/static/sample", "time", None, ""),
    ("  for comparison: static, sample, vs the same window made directly with a Qt table",
     "start/static/sample", "start/bare_table/sample", "time", None, ""),
]

TO_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def read_json(path):
    """A program's results; a program whose every benchmark was filtered out writes nothing."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    return json.loads(text) if text.strip() else {}


def load(paths):
    """Median aggregates by scenario/subject/records: {key: {real, cpu, counters...}}."""
    medians = {}
    for path in paths:
        data = read_json(path)
        for b in data.get("benchmarks", []):
            if b.get("run_type") != "aggregate" or b.get("aggregate_name") != "median":
                continue
            if b.get("error_occurred"):
                continue
            key = "/".join(b["run_name"].split("/")[:3])
            scale = TO_SECONDS[b.get("time_unit", "ns")]
            entry = {"time": b["real_time"] * scale, "cpu": b["cpu_time"] * scale}
            for name in ("peak_rss", "raw_payload", "employees_a_move"):
                if name in b:
                    entry[name] = b[name]
            medians[key] = entry
    return medians


def load_errors(paths):
    errors = {}
    for path in paths:
        data = read_json(path)
        for b in data.get("benchmarks", []):
            if b.get("error_occurred"):
                errors["/".join(b["run_name"].split("/")[:3])] = b.get("error_message", "error")
    return errors


def seconds(t):
    if t >= 1:
        return f"{t:.2f} s"
    if t >= 1e-3:
        return f"{t * 1e3:.3g} ms"
    if t >= 1e-6:
        return f"{t * 1e6:.3g} µs"
    return f"{t * 1e9:.3g} ns"


def ratio_text(r):
    return f"{r:.2f}×" if r >= 0.1 else f"{r:.2g}×"


def megabytes(b):
    return f"{b / 1e6:.1f} MB"


def verdict(ratio, goal, pair):
    if pair == "same":
        return "met" if 1 / goal <= ratio <= goal else "MISSED"
    return "met" if ratio <= goal else "MISSED"


def main(paths):
    medians = load(paths)
    errors = load_errors(paths)
    lines = [("scenario", "ours (median)", "reference (median)", "ratio", "goal", "")]
    for label, ours, ref, what, goal, pair in ROWS:
        if ours not in medians or ref not in medians:
            missing = ", ".join(k for k in (ours, ref) if k not in medians)
            why = "; ".join(errors[k] for k in (ours, ref) if k in errors)
            lines.append((label, "-", "-", "-", "", f"not measured: {missing} {why}"))
            continue
        a, b = medians[ours][what], medians[ref][what]
        ratio = a / b
        if goal is None:
            lines.append((label, seconds(a), seconds(b), ratio_text(ratio), "", "for comparison"))
            continue
        goal_text = f"within {goal}×" if pair == "same" else f"≤ {goal}×"
        lines.append((label, seconds(a), seconds(b), ratio_text(ratio), goal_text,
                      verdict(ratio, goal, pair)))
        if ours == "open/dataset/1000000" and "peak_rss" in medians[ours]:
            payload = medians[ref].get("raw_payload", 0)
            peak, bare = medians[ours]["peak_rss"], medians[ref].get("peak_rss", 0)
            if payload:
                lines.append(("  peak memory of the open, vs the raw payload "
                              f"({megabytes(payload)}: name bytes + three 16-bit scores)",
                              megabytes(peak), megabytes(payload), ratio_text(peak / payload),
                              "≤ 1.5×", verdict(peak / payload, 1.5, "")))
                lines.append(("  peak memory of the bare loop (vector of structs), vs the payload",
                              megabytes(bare), megabytes(payload), ratio_text(bare / payload),
                              "", "for comparison"))
    widths = [max(len(row[i]) for row in lines) for i in range(len(lines[0]))]
    for n, row in enumerate(lines):
        print("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(row)).rstrip())
        if n == 0:
            print("  ".join("-" * w for w in widths))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
