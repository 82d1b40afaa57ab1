#!/usr/bin/python3
"""atspi_check.py PROGRAM PID DISPLAY

Reads the window of the running program PROGRAM (process PID, on the X display DISPLAY) as an
assistive tool reads it, over AT-SPI: the controls by role and name, the texts the user sees in
them, and the changes that the user's actions (pressed through AT-SPI, or keys) bring. Prints
one line a check and exits non-zero when any failed.
"""
import subprocess
import sys
import time

import pyatspi

FAILURES = []


def check(ok, what):
    print(("PASS: " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        FAILURES.append(what)
    return ok


def expect_equal(actual, expected, what):
    return check(actual == expected, "%s: %r" % (what, actual) if actual == expected
                 else "%s: %r, expected %r" % (what, actual, expected))


def wait_for(condition, seconds=10.0):
    """Polls `condition` until it gives a true value or `seconds` pass; gives its last value."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            value = condition()
        except Exception:  # the tree is still being built or has just changed
            value = None
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.2)


def descendants(acc):
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find_all(root, role, name=None):
    return [a for a in descendants(root)
            if a.getRole() == role and (name is None or a.name == name)]


def find(root, role, name=None):
    found = find_all(root, role, name)
    return found[0] if found else None


def text_of(acc):
    text = acc.queryText()
    return text.getText(0, -1)


def has_state(acc, state):
    return acc.getState().contains(state)


def press(acc):
    """Carries out the accessible's press action, as a screen reader's user does."""
    action = acc.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    index = names.index("press") if "press" in names else 0
    action.doAction(index)


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def the_window(app, title):
    frame = wait_for(lambda: find(app, pyatspi.ROLE_FRAME, title))
    check(frame is not None, "a window (frame) titled %r" % title)
    return frame


def keys(display, pid, *sequence):
    """Sends keys to the program's window through the X server, as the keyboard does."""
    env = {"DISPLAY": display}
    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env,
                            capture_output=True, text=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True)
    for key in sequence:
        subprocess.run(["xdotool", "key", key], env=env, check=True)
        time.sleep(0.3)


# --- the programs ------------------------------------------------------------------------------

STUDENTS = [["张三", "80", "90", "70"], ["李四", "61", "75", "88"], ["王五", "60", "82", "93"],
            ["赵六", "95", "67", "72"], ["陈明", "58", "73", "66"]]


def table_rows(table, rows):
    t = table.queryTable()
    return [[t.getAccessibleAt(r, c).name for c in range(t.nColumns)] for r in range(rows)]


def column_titles(table):
    t = table.queryTable()
    return [t.getColumnHeader(c).name for c in range(t.nColumns)]


def check_static(app, pid, display):
    window = the_window(app, "static")
    if window is None:
        return
    panel = find(window, pyatspi.ROLE_PANEL, "DBGrid1")
    check(panel is not None, "the grid DBGrid1 groups its parts")
    table = find(window, pyatspi.ROLE_TABLE, "DBGrid1")
    if not check(table is not None, "the grid is a table named DBGrid1"):
        return
    expect_equal(column_titles(table), ["姓名", "语文", "英语", "数学"], "the column titles")
    check(table.queryTable().nRows >= len(STUDENTS), "the table has a row a record shown")
    expect_equal(table_rows(table, len(STUDENTS)), STUDENTS, "the cells of the first rows")
    expect_equal(table.queryTable().getRowHeader(0).name, "current",
                 "the indicator marks the first row current")


NAVIGATOR = ["第一笔 First", "上一笔 Prior", "下一笔 Next", "最后一笔 Last", "插入 Insert",
             "删除 Delete", "编辑 Edit", "保存 Post", "取消 Cancel", "刷新 Refresh"]


def check_entryguard(app, pid, display):
    window = the_window(app, "entryguard")
    if window is None:
        return
    labels = [a.name for a in find_all(window, pyatspi.ROLE_LABEL)]
    for label in ["姓名", "语文", "英语", "数学", "张三"]:
        check(label in labels, "a label reads %r" % label)
    boxes = {a.name: text_of(a) for a in find_all(window, pyatspi.ROLE_TEXT)}
    expect_equal(boxes, {"DBEdit1": "80", "DBEdit2": "90", "DBEdit3": "70"},
                 "the score boxes by name, with their texts")
    bar = find(window, pyatspi.ROLE_TOOL_BAR, "DBNavigator1")
    if not check(bar is not None, "the navigator is a tool bar named DBNavigator1"):
        return
    buttons = find_all(bar, pyatspi.ROLE_PUSH_BUTTON)
    expect_equal([b.name for b in buttons], NAVIGATOR, "the navigator's buttons, in order")
    if len(buttons) != len(NAVIGATOR):
        return
    by_name = dict(zip(NAVIGATOR, buttons))
    sensitive = [n for n in NAVIGATOR if has_state(by_name[n], pyatspi.STATE_SENSITIVE)]
    expect_equal(sensitive, ["下一笔 Next", "最后一笔 Last", "插入 Insert", "删除 Delete",
                             "编辑 Edit", "刷新 Refresh"],
                 "the buttons enabled on the first record")

    press(by_name["下一笔 Next"])
    moved = wait_for(lambda: text_of(find(window, pyatspi.ROLE_TEXT, "DBEdit1")) == "61")
    check(moved, "pressing 下一笔 Next through AT-SPI moves to the second record")
    boxes = {a.name: text_of(a) for a in find_all(window, pyatspi.ROLE_TEXT)}
    expect_equal(boxes, {"DBEdit1": "61", "DBEdit2": "75", "DBEdit3": "88"},
                 "the score boxes on the second record")
    check(find(window, pyatspi.ROLE_LABEL, "李四") is not None, "the name label reads 李四")
    check(has_state(by_name["第一笔 First"], pyatspi.STATE_SENSITIVE),
          "第一笔 First is enabled away from the first record")


MANAGERS = ["王建国", "李明华", "张志强", "陈晓东", "刘德明", "赵文静", "孙立新"]


def check_keylink(app, pid, display):
    window = the_window(app, "keylink")
    if window is None:
        return
    for label in ["主管姓名", "部门员工列表"]:
        check(find(window, pyatspi.ROLE_LABEL, label) is not None, "a label reads %r" % label)
    box = find(window, pyatspi.ROLE_COMBO_BOX)
    if not check(box is not None, "the lookup box is a combo box"):
        return
    expect_equal(box.name, "", "the lookup box shows no manager before one is chosen")
    check(find(box, pyatspi.ROLE_LIST) is not None, "the lookup box exposes its list")
    table = find(window, pyatspi.ROLE_TABLE, "DBGrid1")
    check(table is not None, "the employees' grid is a table named DBGrid1")

    keys(display, pid, "alt+Down")
    expanded = wait_for(lambda: has_state(box, pyatspi.STATE_EXPANDED))
    check(expanded, "Alt+Down opens the lookup box's list")
    items = wait_for(lambda: [a.name for a in find_all(box, pyatspi.ROLE_LIST_ITEM)])
    expect_equal(items, MANAGERS, "the open list's items, the managers' names")
    keys(display, pid, "Down", "Return")
    chosen = wait_for(lambda: box.name == "李明华")
    check(chosen, "Down and Enter choose 李明华: the box's name is its text: %r" % box.name)
    check(not has_state(box, pyatspi.STATE_EXPANDED), "the list is closed again")
    if table is not None:
        names = wait_for(lambda: [r[0] for r in table_rows(table, table.queryTable().nRows)]
                         == ["郑凯", "吴丹", "徐明"])
        check(names, "the grid shows the employees of 李明华's department")


def check_sieve(app, pid, display):
    window = the_window(app, "filter")
    if window is None:
        return
    for label in ["字段名称", "条件符号", "条件值"]:
        check(find(window, pyatspi.ROLE_LABEL, label) is not None, "a label reads %r" % label)
    for caption in ["筛选", "下一笔", "上一笔", "显示全部记录"]:
        check(find(window, pyatspi.ROLE_PUSH_BUTTON, caption) is not None,
              "a button named %r" % caption)
    boxes = find_all(window, pyatspi.ROLE_COMBO_BOX)
    expect_equal([b.name for b in boxes], ["请选择", "请选择"],
                 "two combo boxes, each named by the text it shows")
    fields = {a.name: text_of(a) for b in boxes for a in find_all(b, pyatspi.ROLE_TEXT)}
    expect_equal(fields, {"ComboBox1": "请选择", "ComboBox2": "请选择"},
                 "their edit fields by name, with their texts")
    lists = [[i.name for i in find_all(b, pyatspi.ROLE_LIST_ITEM)] for b in boxes]
    expect_equal(lists, [["姓名", "语文", "英语", "数学"], ["=", ">", "<", ">=", "<=", "<>"]],
                 "their lists: the field names (put in when the window showed) and the signs")
    edit = find(window, pyatspi.ROLE_TEXT, "Edit1")
    check(edit is not None and text_of(edit) == "", "the value box Edit1, empty")
    table = find(window, pyatspi.ROLE_TABLE, "DBGrid1")
    if check(table is not None, "the grid is a table named DBGrid1"):
        expect_equal(table_rows(table, 2), STUDENTS[:2], "the cells of the first rows")


def check_rowdump(app, pid, display):
    window = the_window(app, "rowdump")
    if window is None:
        return
    listbox = find(window, pyatspi.ROLE_LIST, "ListBox1")
    if not check(listbox is not None, "the list box is a list named ListBox1"):
        return
    expect_equal(find_all(listbox, pyatspi.ROLE_LIST_ITEM), [], "the list is empty at start")
    button = find(window, pyatspi.ROLE_PUSH_BUTTON, "取出表中的数据")
    if not check(button is not None, "a button named '取出表中的数据'"):
        return
    press(button)
    items = wait_for(lambda: [a.name for a in find_all(listbox, pyatspi.ROLE_LIST_ITEM)])
    # Each row is its fields' texts, each followed by a tab, which the list (no tab stops) shows
    # as a blank: the accessible text is the text shown.
    check(bool(items) and items[:2] == ["张三 80 90 70 ", "李四 61 75 88 "],
          "pressing it through AT-SPI lists the rows: %r" % (items or [])[:3])


CHECKS = {
    "static": check_static,
    "entryguard": check_entryguard,
    "keylink": check_keylink,
    "sieve": check_sieve,
    "rowdump": check_rowdump,
}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in CHECKS:
        print("usage: atspi_check.py {%s} PID DISPLAY" % ",".join(CHECKS), file=sys.stderr)
        return 2
    program, pid, display = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    app = wait_for(lambda: application(pid), seconds=30)
    if not check(app is not None, "%s (process %d) is on the AT-SPI desktop" % (program, pid)):
        return 1
    CHECKS[program](app, pid, display)
    if FAILURES:
        print("%d failed" % len(FAILURES), flush=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
