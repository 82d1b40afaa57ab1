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
    ("filter passing nothing, 1,000,000 records: sieve's 筛选 handler, 语文 > 200, both passes "
     "(vs hand loop, 2 passes)",
     "filter_sieve/form/1000000", "filter/hand_loop/1000000", "time", 3.0, ""),
    ("  for comparison: an OnFilterRecord reading the field it holds, 2 passes, vs hand loop",
     "filter/dataset/1000000", "filter/hand_loop/1000000", "time", None, ""),
    ("grid first paint, 1,000,000 vs 1,000 records",
     "grid_paint/dataset/1000000", "grid_paint/dataset/1000", "time", 2.0, "same"),
    ("grid Ctrl+End, 1,000,000 vs 1,000 records",
     "grid_ctrl_end/dataset/1000000", "grid_ctrl_end/dataset/1000", "time", 2.0, "same"),
    ("grid Ctrl+End at once after the open (first rows read) vs once every row is read, 1,000,000",
     "grid_ctrl_end_open/dataset/1000000", "grid_ctrl_end/dataset/1000000", "time", 5.0, ""),
    ("post one record, 1,000,000 vs 1,000 records (wall)",
     "post/dataset/1000000", "post/dataset/1000", "time", 2.0, "same"),
    ("post one record, 1,000,000 vs 1,000 records (CPU)",
     "post/dataset/1000000", "post/dataset/1000", "cpu", 2.0, "same"),
    ("keylink detail after one master move, 1,000,000 employees (vs bare indexed query)",
     "detail/dataset/1000000", "detail/bare_sqlite/1000000", "time", 3.0, ""),
    ("keylink's start: components opened, first department's employees, 1,000,000, no index "
     "(vs bare loop)",
     "detail_start/dataset/1000000", "detail_start/bare_sqlite/1000000", "time", 1.2, ""),
    ("keylink's first master move after the start, the rest of 员工名单 still to be read, no index "
     "(vs bare scan)",
     "detail_move_reading/dataset/1000000", "detail_move_reading/bare_sqlite/1000000", "time",
     1.2, ""),
    ("start to first painted window: static, sample database (vs bare Qt window)",
     "start/static/sample", "start/bare_window/sample", "time", 1.3, ""),
    ("start to first painted window: static, 1,000,000 records (vs bare Qt window)",
     "start/static/1000000", "start/bare_window/sample", "time", 1.3, ""),
    ("  for comparison: static, 1,000,000 records, vs static on the sample database",
     "start/static/1000000", "start/static/sample", "time", None, ""),
    ("  for comparison: static, sample, vs the same window made directly with a Qt table",
     "start/static/sample", "start/bare_table/sample", "time", None, ""),
    # Over a throwaway local PostgreSQL server, beside the same over a file (server_bench).
    ("over a local server: open 成绩单, 1,000,000 records, every record read (vs the file)",
     "srv_open/server/1000000", "srv_open/file/1000000", "time", None, ""),
    ("  for comparison: the same open vs a bare libpq loop reading the rows into structs",
     "srv_open/server/1000000", "srv_open/bare_libpq/1000000", "time", None, ""),
    ("over a local server: the open to its first window (vs the file's)",
     "srv_open_first/server/1000000", "srv_open_first/file/1000000", "time", None, ""),
    ("over a local server: post one record in the middle of 1,000,000 (wall, vs the file)",
     "srv_post/server/1000000", "srv_post/file/1000000", "time", None, ""),
    ("over a local server: post one record in the middle of 1,000,000 (CPU, vs the file)",
     "srv_post/server/1000000", "srv_post/file/1000000", "cpu", None, ""),
    ("over a local server: keylink detail after one master move, 1,000,000 employees (vs the file)",
     "srv_detail/server/1000000", "srv_detail/file/1000000", "time", None, ""),
    ("over a local server: keylink's start, 1,000,000 employees, no index (vs the file)",
     "srv_detail_start/server/1000000", "srv_detail_start/file/1000000", "time", None, ""),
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
    if t == 0:
        return "0"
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


# ---------------------------------------------------------------- the programs as the user feels them
# desktop_bench.json holds every sample of every repetition; these are their medians.

PROGRAMS = ["static", "sieve", "leap", "edgewalk", "paramlink", "deptpick", "sortpattern",
            "entryguard", "rowdump", "cursorwalk", "keylink", "querylist", "sortcolumn", "start",
            "pairview", "postguard", "storedquery", "subquery"]

# The table of a million records that each program reads, whose raw payload its memory is
# measured against.
BIG_TABLE = {"leap": "SALES", "edgewalk": "SALES", "keylink": "员工名单", "paramlink": "员工名单",
             "deptpick": "员工名单", "subquery": "休假记录", "cursorwalk": "movetest"}

# program/action, what it is, and the bare SQLite loop its longest block is allowed beside when
# the statement itself makes SQLite scan or sort everything (else at most 100 ms).
ACTIONS = [
    ("sieve/filter", "sieve: 筛选 with 语文 > 200 (nothing passes)", None),
    ("static/ctrl_end_at_show", "static: Ctrl+End right after the window shows", None),
    ("static/ctrl_end_read", "static: Ctrl+End once every row is read", None),
    ("static/ctrl_home", "static: Ctrl+Home from the last row", None),
    ("leap/move", "leap: 快速移动 by 999999", None),
    ("edgewalk/step", "edgewalk: 下一笔", None),
    ("paramlink/master_move", "paramlink: Down in the master grid (the detail's statement re-runs)",
     "department_scan_next"),
    ("deptpick/typed_code", "deptpick: the code's last key typed (C0 → C01)",
     "department_scan_typed"),
    ("sortpattern/pick", "sortpattern: Down picks 语文 (order by, no index)", "order_by"),
    ("sortcolumn/pick", "sortcolumn: Down picks 语文 (order by, no index)", "order_by"),
    ("querylist/statement", "querylist: Down picks \"select * from 成绩单 order by 语文\"",
     "order_by"),
    ("querylist/ctrl_end_at_show", "querylist: Ctrl+End right after the window shows", None),
    ("querylist/ctrl_end_read", "querylist: Ctrl+End once every row is read", None),
    ("sortcolumn/ctrl_end_at_show", "sortcolumn: Ctrl+End right after the window shows", None),
    ("sortcolumn/ctrl_end_read", "sortcolumn: Ctrl+End once every row is read", None),
    ("entryguard/next", "entryguard: the navigator's Next", None),
    ("entryguard/post", "entryguard: a score typed, the navigator's Post", None),
    ("rowdump/press", "rowdump: 取出表中的数据 (every row with 语文 > 60 listed)", "above_60"),
    ("cursorwalk/last", "cursorwalk: 最后", None),
    ("cursorwalk/first", "cursorwalk: 最前 from the last row", None),
]

# Starts whose first window needs a scan of everything: the bare loop doing it.
START_SCANS = {"keylink": "department_scan", "subquery": "leave_subquery"}

# Starts whose first window needs SQLite to scan a whole table of a million records, judged
# against the sample's start plus a bare loop doing that scan (≤ 1.2×): the bare loop's name and
# what the scan is for.
START_REFERENCES = {
    "keylink": ("department_scan", "a bare scan of 员工名单 for A00"),
    "paramlink": ("department_scan", "a bare scan of 员工名单 for A00, its first department"),
    "deptpick": ("department_scan_null", "a bare scan of 员工名单 for no code yet (null)"),
    "subquery": ("leave_subquery", "a bare loop running its statement"),
    "start": ("total_scan", "a bare loop reading every 总分, which its kind needs"),
    "pairview": ("above_60_count", "a bare count of 成绩单 where 语文 > 60"),
    "storedquery": ("view_count", "a bare count of the view 语文大于60"),
}

BARE_TEXT = {
    "sieve_scan": "SELECT * FROM 成绩单 WHERE 语文 > 200",
    "department_scan": "员工名单 WHERE 部门代号 = 'A00'",
    "department_scan_next": "员工名单 WHERE 部门代号 = 'A01'",
    "department_scan_typed": "员工名单 WHERE 部门代号 = 'C01'",
    "order_by": "select * from 成绩单 order by 语文",
    "above_60": "select * from 成绩单 where 语文>60",
    "leave_subquery": "subquery's statement",
    "department_scan_null": "员工名单 WHERE 部门代号 = NULL",
    "total_scan": "SELECT 语文+英语+数学 FROM 成绩单",
    "above_60_count": "SELECT count(*) FROM (select * from 成绩单 where 语文 > 60)",
    "view_count": "SELECT count(*) FROM 语文大于60",
}


def median(values):
    v = sorted(values)
    n = len(v)
    if n == 0:
        return None
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def load_desktop(paths):
    for path in paths:
        data = read_json(path)
        if "desktop" in data:
            return data["desktop"]
    return None


def desktop_rows(desktop):
    """Rows of the programs' table: (label, ours, reference, ratio, goal, verdict)."""
    m = {k: median(v) for k, v in desktop["samples"].items()}
    payload = desktop.get("payload", {})
    rows = []

    def add(label, ours, ref, goal=None, ref_text=None, unit=seconds):
        if ours is None or ref is None or ref == 0:
            rows.append((label, "-", "-", "-", "", "not measured"))
            return
        ratio = ours / ref
        if goal is None:
            rows.append((label, unit(ours), ref_text or unit(ref), ratio_text(ratio), "",
                         "for comparison"))
        else:
            rows.append((label, unit(ours), ref_text or unit(ref), ratio_text(ratio),
                         f"≤ {goal}×", "met" if ratio <= goal else "MISSED"))

    def add_block(label, block, bare):
        if block is None:
            rows.append((label, "-", "-", "-", "", "not measured"))
        elif bare is None:
            rows.append((label, seconds(block), "100 ms", ratio_text(block / 0.1),
                         "≤ 100 ms", "met" if block <= 0.1 else "MISSED"))
        else:
            add(label, block, m.get("bare/" + bare), 1.2,
                f"{seconds(m['bare/' + bare])} (bare)" if m.get("bare/" + bare) else None)

    rows.append(("start to the first painted window, 1,000,000 records vs the sample", "", "", "",
                 "", ""))
    for p in PROGRAMS:
        ours, sample = m.get(f"start/{p}/million"), m.get(f"start/{p}/sample")
        if p in START_REFERENCES:
            name, what = START_REFERENCES[p]
            bare = m.get("bare/" + name)
            ref = sample + bare if sample is not None and bare is not None else None
            add(f"  {p} (vs the sample's start + {what})", ours, ref, 1.2,
                f"{seconds(ref)}" if ref else None)
            add(f"    {p}, for comparison: vs the sample's start alone", ours, sample)
        else:
            add(f"  {p}", ours, sample, 1.5)
    rows.append(("actions, 1,000,000 records, key or click to the result shown", "", "", "", "",
                 ""))
    add("  sieve: 筛选, 语文 > 200, both passes (vs one bare scan, same condition)",
        m.get("action/sieve/filter/million"), m.get("bare/sieve_scan"), 1.0)
    add("  static: Ctrl+End right after the window shows (vs once every row is read)",
        m.get("action/static/ctrl_end_at_show/million"),
        m.get("action/static/ctrl_end_read/million"), 5.0)
    for p in ("querylist", "sortcolumn"):
        add(f"  {p}: Ctrl+End right after the window shows (vs once every row is read)",
            m.get(f"action/{p}/ctrl_end_at_show/million"),
            m.get(f"action/{p}/ctrl_end_read/million"), 5.0)
    for key, text, _ in ACTIONS:
        add(f"  {text} (vs the sample)", m.get(f"action/{key}/million"),
            m.get(f"action/{key}/sample"))
    rows.append(("longest block of the event loop, 1,000,000 records (bare: the same statement)",
                 "", "", "", "", ""))
    for p in PROGRAMS:
        add_block(f"  {p}: after its first paint until quiet", m.get(f"block/start/{p}/million"),
                  START_SCANS.get(p))
    for key, text, bare in ACTIONS:
        add_block(f"  {text}", m.get(f"block/{key}/million"), bare)
    rows.append(("peak memory, 1,000,000 records less the sample's, vs the table's raw payload",
                 "", "", "", "", ""))
    for p in PROGRAMS:
        big, small = m.get(f"memory/{p}/million"), m.get(f"memory/{p}/sample")
        table = BIG_TABLE.get(p, "成绩单")
        add(f"  {p} ({table})", None if big is None or small is None else big - small,
            payload.get(table), 1.5, unit=megabytes)
    if "start/static/longtext" in m or "start/static/longtext_atspi" in m:
        rows.append(("a cell of 5,000,000 characters (12.5 MB of text), static (vs the sample's "
                     "cells)", "", "", "", "", ""))
    for suffix, text in (("", "accessibility off"),
                         ("_atspi", "accessibility on")):
        if f"start/static/longtext{suffix}" not in m:
            continue
        add(f"  {text}: start", m.get(f"start/static/longtext{suffix}"),
            m.get(f"start/static/sample{suffix}"))
        add_block(f"  {text}: longest block after the first paint until quiet",
                  m.get(f"block/start/static/longtext{suffix}"), None)
        big, small = m.get(f"memory/static/longtext{suffix}"), m.get(f"memory/static/sample{suffix}")
        if big is not None and small is not None:
            rows.append((f"  {text}: peak memory, less the sample's", megabytes(big - small), "",
                         "", "", "for comparison"))
    return rows


def print_table(lines):
    widths = [max(len(row[i]) for row in lines) for i in range(len(lines[0]))]
    for n, row in enumerate(lines):
        print("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(row)).rstrip())
        if n == 0:
            print("  ".join("-" * w for w in widths))


def main(paths):
    medians = load(paths)
    errors = load_errors(paths)
    lines = [("scenario", "ours (median)", "reference (median)", "ratio", "goal", "")]
    for label, ours, ref, what, goal, pair in ROWS:
        if ours not in medians or ref not in medians:
            if not any(k in medians for k in (ours, ref)) and not errors:
                continue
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
    desktop = load_desktop(paths)
    if desktop is not None:
        lines.append(("", "", "", "", "", ""))
        lines.append((f"THE PROGRAMS AS STARTED BY A USER (Xvfb + openbox; load {desktop['load']})",
                      "", "", "", "", ""))
        lines.extend(desktop_rows(desktop))
        for failure in desktop.get("failures", []):
            lines.append((f"  failed: {failure}", "", "", "", "", ""))
    print_table(lines)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
