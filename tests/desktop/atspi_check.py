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


def related(acc, relation):
    """The accessibles `acc` stands in `relation` to (pyatspi.RELATION_LABELLED_BY, ...)."""
    targets = []
    for r in acc.getRelationSet():
        if r.getRelationType() == relation:
            targets += [r.getTarget(i) for i in range(r.getNTargets())]
    return targets


def check_labelled(control, label, what):
    """`label` labels `control`, both ways round, as a screen reader follows them."""
    by = [t.name for t in related(control, pyatspi.RELATION_LABELLED_BY)]
    check(label.name in by, "%s is labelled by %r: %r" % (what, label.name, by))
    targets = related(label, pyatspi.RELATION_LABEL_FOR)
    check(any(t.getRole() == control.getRole() and t.name == control.name for t in targets),
          "the label %r is the label for %s" % (label.name, what))


def focus_event_after(action, role=None, seconds=5.0):
    """Runs `action` and gives the accessible (of `role`, when given) that then reports taking
    the focus."""
    from gi.repository import GLib
    got = []

    def on_focus(event):
        if event.detail1 == 1 and event.source is not None and (
                role is None or event.source.getRole() == role):
            got.append(event.source)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    try:
        action()
        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while not got and time.monotonic() < deadline:
            while context.pending():
                context.iteration(False)
            time.sleep(0.05)
    finally:
        pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    return got[-1] if got else None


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

    # The editor is no child of the table (whose children are its cells): a screen reader meets
    # it as the focus moves to it.
    editor = focus_event_after(lambda: keys(display, pid, "F2"), pyatspi.ROLE_TEXT)
    if check(editor is not None, "F2 opens the cell editor, which takes the focus"):
        expect_equal(editor.name, "姓名", "the cell editor is named by its column")
        expect_equal(text_of(editor), "张三", "the cell editor holds the cell's text")
    keys(display, pid, "Escape")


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
    expect_equal(boxes, {"语文": "80", "英语": "90", "数学": "70"},
                 "the score boxes named by their labels, with their texts")
    for name in ["语文", "英语", "数学"]:
        box = find(window, pyatspi.ROLE_TEXT, name)
        label = find(window, pyatspi.ROLE_LABEL, name)
        if box is not None and label is not None:
            check_labelled(box, label, "the score box %r" % name)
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
    moved = wait_for(lambda: text_of(find(window, pyatspi.ROLE_TEXT, "语文")) == "61")
    check(moved, "pressing 下一笔 Next through AT-SPI moves to the second record")
    boxes = {a.name: text_of(a) for a in find_all(window, pyatspi.ROLE_TEXT)}
    expect_equal(boxes, {"语文": "61", "英语": "75", "数学": "88"},
                 "the score boxes on the second record")
    check(find(window, pyatspi.ROLE_LABEL, "李四") is not None, "the name label reads 李四")
    check(has_state(by_name["第一笔 First"], pyatspi.STATE_SENSITIVE),
          "第一笔 First is enabled away from the first record")

    # The navigator by keyboard, from the score box that has the focus.
    box = find(window, pyatspi.ROLE_TEXT, "语文")
    check(wait_for(lambda: has_state(box, pyatspi.STATE_FOCUSED)), "the 语文 box has the focus")
    keys(display, pid, "Next")
    check(wait_for(lambda: text_of(box) == "60"), "Page Down in the box moves to the next record")
    keys(display, pid, "ctrl+Prior")
    check(wait_for(lambda: text_of(box) == "80"), "Ctrl+Page Up moves to the first record")
    check(not has_state(by_name["第一笔 First"], pyatspi.STATE_SENSITIVE),
          "第一笔 First is disabled again on the first record")
    check(has_state(box, pyatspi.STATE_FOCUSED), "the focus stays in the box")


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
    label = find(window, pyatspi.ROLE_LABEL, "主管姓名")
    if label is not None:
        check_labelled(box, label, "the lookup box")
    table = find(window, pyatspi.ROLE_TABLE, "部门员工列表")
    check(table is not None, "the employees' grid is a table named by its label 部门员工列表")

    # Its action opens the list, as a screen reader's user does, and again closes it.
    action = box.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check(len(names) > 0, "the lookup box has actions: %r" % names)
    if names:
        action.doAction(0)
        check(wait_for(lambda: has_state(box, pyatspi.STATE_EXPANDED)),
              "its action %r opens the list" % names[0])
        action.doAction(0)
        check(wait_for(lambda: not has_state(box, pyatspi.STATE_EXPANDED)),
              "the same action closes it again")
        expect_equal(box.name, "", "closing it so chose nothing")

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
    expect_equal(fields, {"字段名称": "请选择", "条件符号": "请选择"},
                 "their edit fields named by their labels, with their texts")
    for b, name in zip(boxes, ["字段名称", "条件符号"]):
        label = find(window, pyatspi.ROLE_LABEL, name)
        if label is not None:
            check_labelled(b, label, "the combo box beside %r" % name)
    lists = [[i.name for i in find_all(b, pyatspi.ROLE_LIST_ITEM)] for b in boxes]
    expect_equal(lists, [["姓名", "语文", "英语", "数学"], ["=", ">", "<", ">=", "<=", "<>"]],
                 "their lists: the field names (put in when the window showed) and the signs")
    edit = find(window, pyatspi.ROLE_TEXT, "条件值")
    check(edit is not None and text_of(edit) == "", "the value box named by its label 条件值, empty")
    label = find(window, pyatspi.ROLE_LABEL, "条件值")
    if edit is not None and label is not None:
        check_labelled(edit, label, "the value box")
    table = find(window, pyatspi.ROLE_TABLE, "DBGrid1")
    if check(table is not None, "the grid is a table named DBGrid1"):
        expect_equal(table_rows(table, 2), STUDENTS[:2], "the cells of the first rows")
    check_ctrl_tab_round(window, pid, display, [
        (pyatspi.ROLE_TABLE, "DBGrid1"), (pyatspi.ROLE_PUSH_BUTTON, "筛选"),
        (pyatspi.ROLE_PUSH_BUTTON, "下一笔"), (pyatspi.ROLE_PUSH_BUTTON, "上一笔"),
        (pyatspi.ROLE_COMBO_BOX, "请选择"), (pyatspi.ROLE_COMBO_BOX, "请选择"),
        (pyatspi.ROLE_TEXT, "条件值"), (pyatspi.ROLE_PUSH_BUTTON, "显示全部记录")],
        "the grid, the buttons, the boxes")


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


def check_leap(app, pid, display):
    window = the_window(app, "leap")
    if window is None:
        return
    table = find(window, pyatspi.ROLE_TABLE, "DBGrid1")
    if not check(table is not None, "the grid is a table named DBGrid1"):
        return
    check(wait_for(lambda: has_state(table, pyatspi.STATE_FOCUSED)), "the grid has the focus")
    check_ctrl_tab_round(window, pid, display, [
        (pyatspi.ROLE_TABLE, "DBGrid1"), (pyatspi.ROLE_TEXT, "Edit1"),
        (pyatspi.ROLE_PUSH_BUTTON, "快速移动")], "the grid, the count box and the button")


def check_ctrl_tab_round(window, pid, display, order, what):
    """Ctrl+Tab from the first control of `order` (the one focused at start) visits the others in
    turn and comes back; Ctrl+Shift+Tab goes the other way. `order` holds each control as a screen
    reader meets it as it takes the focus: (role, name)."""
    def step(key):
        got = focus_event_after(lambda: keys(display, pid, key))
        return (got.getRole(), got.name) if got is not None else None

    rest = order[1:] + order[:1]
    expect_equal([step("ctrl+Tab") for _ in order], rest, "Ctrl+Tab goes round %s" % what)
    expect_equal([step("ctrl+shift+Tab") for _ in order], list(reversed(order[1:])) + order[:1],
                 "Ctrl+Shift+Tab goes round %s the other way" % what)


def check_querylist(app, pid, display):
    window = the_window(app, "querylist")
    if window is None:
        return
    check_ctrl_tab_round(window, pid, display,
                         [(pyatspi.ROLE_TABLE, "DBGrid1"), (pyatspi.ROLE_COMBO_BOX, "ComboBox1")],
                         "the grid and the statement box")


def check_deptpick(app, pid, display):
    window = the_window(app, "deptpick")
    if window is None:
        return
    check_ctrl_tab_round(window, pid, display,
                         [(pyatspi.ROLE_TABLE, "DBGrid1"), (pyatspi.ROLE_COMBO_BOX, "ComboBox1")],
                         "the grid and the department box")


CHECKS = {
    "static": check_static,
    "entryguard": check_entryguard,
    "keylink": check_keylink,
    "sieve": check_sieve,
    "rowdump": check_rowdump,
    "leap": check_leap,
    "querylist": check_querylist,
    "deptpick": check_deptpick,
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
