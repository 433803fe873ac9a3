#!/usr/bin/python3
"""A screen reader's walk of the real program over AT-SPI.

Starts the program with a scratch home on the display of scripts/with-display (which gives it a
session bus and the accessibility bus), reads its tree as a reader does (pyatspi), and opens
each dialog through accessible actions only. In every dialog it checks that the dialog is
exposed as a dialog named by its caption, that the dialogs underneath are not showing, and
that no focusable control lacks a name. On the way it toggles check boxes, chooses a combo
box item and presses buttons whose commands open a message box, each through its accessible
action, and checks that the dialog reacts and that the action returns at once. Every editable
combo box holds an edit field a reader reads; the client editor's first name and description
and the action dialog's action text are written as a reader writes them, and what they hold
is checked in the data file after OK (a description longer than its field cut as typing cuts
it). It finds cases
through the case list's find field, makes the client's account from Tools, the client editor
and the Pays dialog, and backs up and exports into a scratch folder, answering the file dialogs
and message boxes as a reader does (a stand-in for the desktop's opener notes the PDF handed to
the viewer).

Usage: screen_reader_test.py PROGRAM. Exits 77 (skipped) without a display or pyatspi.
"""
import os
import sqlite3
import shutil
import subprocess
import sys
import tempfile
import time

if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
    print("skipped: no display with a session bus (run under scripts/with-display)")
    sys.exit(77)
try:
    import gi

    gi.require_version("Atspi", "2.0")
    import pyatspi
    from gi.repository import GLib
except (ImportError, ValueError) as error:
    print(f"skipped: {error}")
    sys.exit(77)

failures = []


def fail(text):
    failures.append(text)
    print(f"FAILED: {text}", flush=True)


def wait_for(what, condition, seconds=20):
    """Polls condition until it answers something true; answers that, or None on time-out."""
    end = time.monotonic() + seconds
    while True:
        try:
            answer = condition()
        except Exception:  # a node that went away while it was read
            answer = None
        if answer:
            return answer
        if time.monotonic() > end:
            fail(f"timed out waiting for {what}")
            return None
        time.sleep(0.1)


def walk(node):
    yield node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child)


def has(node, state):
    return node.getState().contains(state)


def showing(node):
    return has(node, pyatspi.STATE_SHOWING)


def describe(node):
    return f"{node.getRoleName()} '{node.name}'"


class Program:
    def __init__(self, binary):
        self.home = tempfile.mkdtemp(prefix="lexora-reader-")
        runtime = os.path.join(self.home, "run")
        os.makedirs(runtime, mode=0o700)
        os.makedirs(os.path.join(self.home, "Documents"))
        # The desktop's opener, standing in for the PDF viewer: it notes what it was asked.
        self.opened = os.path.join(self.home, "opened.log")
        tools = os.path.join(self.home, "bin")
        os.makedirs(tools)
        opener = os.path.join(tools, "xdg-open")
        with open(opener, "w") as script:
            script.write(f'#!/bin/sh\necho "$1" >>"{self.opened}"\n')
        os.chmod(opener, 0o755)
        environment = dict(os.environ)
        environment.update(
            PATH=tools + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
            HOME=self.home,
            XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
            XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
            XDG_RUNTIME_DIR=runtime,
            QT_QPA_PLATFORM="xcb",
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
        )
        self.process = subprocess.Popen([binary], env=environment)
        self.app = wait_for("the program on the accessibility bus", self.find, 30)
        if self.app is None:
            self.stop()
            sys.exit(1)

    def find(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def nodes(self):
        self.app.clear_cache()
        return list(walk(self.app))

    def dialogs(self):
        return [node for node in self.nodes() if node.getRole() == pyatspi.ROLE_DIALOG]

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def shown_dialog(program, caption):
    """Waits until the dialog named caption is the one dialog showing; answers it."""

    def only_that():
        shown = [node for node in program.dialogs() if showing(node)]
        return shown[0] if len(shown) == 1 and shown[0].name == caption else None

    dialog = wait_for(f"the dialog '{caption}' alone showing", only_that)
    if dialog is None:
        shown = [describe(node) for node in program.dialogs() if showing(node)]
        fail(f"showing instead: {shown}")
    return dialog


def check_dialog(program, caption, underneath=()):
    """The reader's view of a dialog: named, alone showing, every focusable control named."""
    dialog = shown_dialog(program, caption)
    if dialog is None:
        return None
    print(f"dialog '{caption}'", flush=True)
    window = dialog.parent
    if window is None or window.getRole() != pyatspi.ROLE_FRAME or not window.name:
        fail(f"'{caption}' is not in a named window but in {describe(window) if window else None}")
    names = [node.name for node in program.dialogs()]
    for below in underneath:
        if below not in names:
            fail(f"'{caption}': the dialog '{below}' underneath is not in the tree")
    check_names(dialog, caption)
    check_combo_fields(dialog, caption)
    return dialog


def check_names(dialog, caption):
    """No control that takes the focus lacks a name."""
    for node in walk(dialog):
        # A cell says what it holds, and may hold nothing.
        if node.getRole() in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_LIST_ITEM):
            continue
        if has(node, pyatspi.STATE_FOCUSABLE) and showing(node) and not node.name.strip():
            fail(f"'{caption}': a focusable {node.getRoleName()} without a name, in "
                 f"{describe(node.parent)}, holding {[describe(c) for c in node]}")


def combo_field(combo):
    """The edit field of an editable combo box: a child a reader reads and writes."""
    return next((child for child in combo if child is not None
                 and child.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)), None)


def text_of(node):
    node.clear_cache()
    return node.queryText().getText(0, -1)


def check_combo_fields(dialog, caption):
    """Every editable combo box showing holds an edit field, named as it is, that a reader reads
    and may write."""
    for node in walk(dialog):
        if node.getRole() != pyatspi.ROLE_COMBO_BOX or not showing(node) \
                or not has(node, pyatspi.STATE_EDITABLE):
            continue
        field = combo_field(node)
        if field is None:
            fail(f"'{caption}': the editable {describe(node)} holds no edit field, only "
                 f"{[describe(child) for child in node if child is not None]}")
            continue
        if not has(field, pyatspi.STATE_EDITABLE) or field.name != node.name:
            fail(f"'{caption}': {describe(node)} holds the field {describe(field)}, "
                 f"editable: {has(field, pyatspi.STATE_EDITABLE)}")
        try:
            text_of(field)
            field.queryEditableText()
        except NotImplementedError:
            fail(f"'{caption}': the field of {describe(node)} cannot be read and written")


announced = []


def note_announcement(event):
    announced.append((event.type, event.source, event.any_data))


def write(field, text, held=None):
    """Writes text into a field as a reader does and reads it back: the field holds text, or
    held where the field takes less; the field announces the text it took."""
    wanted = text if held is None else held
    announced.clear()
    pyatspi.Registry.registerEventListener(note_announcement, "object:text-changed:insert")
    try:
        field.queryEditableText().setTextContents(text)
        if wait_for(f"{describe(field)} to hold {wanted!r}",
                    lambda: text_of(field) == wanted) is None:
            fail(f"{describe(field)} holds {text_of(field)!r} after {text!r} was written")

        def heard():
            while GLib.MainContext.default().iteration(False):
                pass
            return any(source == field and inserted == wanted
                       for _, source, inserted in announced)

        if wait_for(f"{describe(field)} to announce {wanted!r}", heard) is None:
            fail(f"{describe(field)} announced only {[(kind, data) for kind, _, data in announced]}")
    finally:
        pyatspi.Registry.deregisterEventListener(note_announcement, "object:text-changed:insert")


def stored(program, statement, wanted):
    """Waits until the data file answers the statement with wanted (the program has written
    it); reads the file as another program does."""
    path = os.path.join(program.home, "Documents", "vadex.cdb")

    def answer():
        with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as connection:
            return connection.execute(statement).fetchall()

    if wait_for(f"{statement} to give {wanted}", lambda: answer() == wanted) is None:
        fail(f"{statement} gives {answer()}, not {wanted}")


def find(dialog, role, name=None, showing_only=True):
    for node in walk(dialog):
        if node.getRole() == role and (name is None or node.name == name):
            if not showing_only or showing(node):
                return node
    return None


def need(dialog, role, name):
    node = find(dialog, role, name)
    if node is None:
        fail(f"no {role} '{name}' in '{dialog.name}'")
        raise SystemExit(finish())
    return node


def act(node, wanted, at_once=True):
    """Does the node's accessible action (the first of the names wanted that it has)."""
    action = node.queryAction()
    names = [action.getName(index) for index in range(action.nActions)]
    for index, name in enumerate(names):
        if name.lower() in wanted:
            started = time.monotonic()
            action.doAction(index)
            took = time.monotonic() - started
            if at_once and took > 2:
                fail(f"the action '{name}' of {describe(node)} took {took:.1f} s to return")
            return
    fail(f"{describe(node)} has no action of {wanted}, only {names}")


PRESS = ("press", "click")
TOGGLE = ("toggle", "press", "click")


def press(node):
    act(node, PRESS)


def press_done(dialog):
    press(need(dialog, pyatspi.ROLE_PUSH_BUTTON, "OK"))


def finish():
    program.stop()
    if failures:
        print(f"{len(failures)} failed")
        return 1
    print("screen reader walk: all checks passed")
    return 0


def client_editor(program):
    editor = check_dialog(program, "Client", underneath=["Lexora"])
    if editor is None:
        return
    # The company switch by the check box's action: the name fields' labels change.
    company = need(editor, pyatspi.ROLE_CHECK_BOX, "Company")
    act(company, TOGGLE)
    wait_for("the company switch", lambda: find(editor, pyatspi.ROLE_TEXT, "Name company"))
    act(company, TOGGLE)
    wait_for("the switch back", lambda: find(editor, pyatspi.ROLE_TEXT, "Last name"))

    # A first name into the combo box's field, and a description longer than its field, which
    # then holds what typing leaves in it.
    first_name = combo_field(need(editor, pyatspi.ROLE_COMBO_BOX, "First name"))
    if first_name is not None:
        write(first_name, "Анна")
    description = "Description " + "x" * 63
    write(need(editor, pyatspi.ROLE_TEXT, "Description"), description, description[:69])

    press(need(editor, pyatspi.ROLE_PUSH_BUTTON, "Payment..."))
    pays(program)
    check_dialog(program, "Client")

    press(need(editor, pyatspi.ROLE_PUSH_BUTTON, "Contact data and note..."))
    notes = check_dialog(program, "Notes", underneath=["Client", "Lexora"])
    if notes:
        press_done(notes)
    check_dialog(program, "Client")

    press(need(editor, pyatspi.ROLE_PUSH_BUTTON, "Number of billable days / actions..."))
    management = check_dialog(program, "Case management", underneath=["Client"])
    if management:
        press(need(management, pyatspi.ROLE_PUSH_BUTTON, "Add"))
        action = check_dialog(program, "Action", underneath=["Case management", "Client"])
        if action:
            field = combo_field(need(action, pyatspi.ROLE_COMBO_BOX, "Action"))
            if field is not None:
                write(field, "phone advice")
            press_done(action)
            stored(program, "select action from WorkDay", [("phone advice",)])
        check_dialog(program, "Case management")
        press_done(management)
    editor = check_dialog(program, "Client")
    if editor:
        press_done(editor)
        stored(program, "select fname, act from Client", [("Анна", description[:69])])


def pays(program):
    dialog = check_dialog(program, "Pays", underneath=["Client", "Lexora"])
    if dialog is None:
        return
    # A choice through the combo box's items: the rate's label follows the kind of pay.
    kind = need(dialog, pyatspi.ROLE_COMBO_BOX, "Pay")
    items = [kind.getChildAtIndex(index) for index in range(kind.childCount)]
    hourly = [item for item in items if item is not None and item.name == "hourly"]
    if not hourly:
        fail(f"the kind of pay offers {[item.name for item in items if item]}, no 'hourly'")
    else:
        press(hourly[0])
        wait_for("the hourly rate's label", lambda: find(dialog, pyatspi.ROLE_TEXT, "Hourly pay"))
        wait_for("the item to be the chosen one", lambda: hourly[0].clear_cache() or has(
            hourly[0], pyatspi.STATE_SELECTED))
    # An hourly arrangement takes payments: the Pay dialog.
    press(need(dialog, pyatspi.ROLE_PUSH_BUTTON, "Add"))
    entry = check_dialog(program, "Pay", underneath=["Pays", "Client", "Lexora"])
    if entry:
        press_done(entry)
    check_dialog(program, "Pays")
    # A date's check box toggled by its action enables the date.
    date_box = need(dialog, pyatspi.ROLE_CHECK_BOX, "Account drawn up")
    was = has(date_box, pyatspi.STATE_CHECKED)
    act(date_box, TOGGLE)

    def date_follows():
        dialog.clear_cache()
        boxes = [node for node in walk(dialog) if node.getRole() == pyatspi.ROLE_CHECK_BOX
                 and node.name == "Account drawn up"]
        return boxes and has(boxes[0], pyatspi.STATE_CHECKED) != was

    wait_for("the date's check box to change", date_follows)
    press_done(dialog)


def menu_dialogs(program, case_list):
    """The dialogs of the Tools and Help menus; the lawyer sheet has no caption of its own and
    is named by the window's title."""
    for menu, item_name, caption in (("Tools", "Statistics...", "Statistics"),
                                      ("Tools", "Info about the lawyer...", "Lexora"),
                                      ("Tools", "Backups...", "Backups"),
                                      ("Help", "About...", "About lexora")):
        menu_item(program, need(case_list, pyatspi.ROLE_PUSH_BUTTON, menu), item_name)
        dialog = check_dialog(program, caption, underneath=["Lexora"])
        if dialog is None:
            continue
        if item_name.startswith("Info about"):
            # Each page of the sheet, shown through its tab's action.
            tabs = [node for node in walk(dialog) if node.getRole() == pyatspi.ROLE_PAGE_TAB]
            if len(tabs) != 3:
                fail(f"the lawyer sheet's tabs: {[describe(tab) for tab in tabs]}")
            for tab in tabs[1:]:
                press(tab)
                page = wait_for(f"the page '{tab.name}'", lambda: dialog.clear_cache() or find(
                    dialog, pyatspi.ROLE_PAGE_TAB_LIST, tab.name))
                if page:
                    check_dialog(program, caption)
        if caption == "About lexora":
            links = [node for node in walk(dialog) if node.getRole() == pyatspi.ROLE_LINK]
            if len(links) != 2 or not all(has(link, pyatspi.STATE_FOCUSABLE) for link in links):
                fail(f"About's links as a reader sees them: {[describe(n) for n in links]}")
        press_done(dialog)
        check_dialog(program, "Lexora")


def menu_item(program, button, name):
    """Presses an item of a menu bar button's menu, which the button holds."""
    button.clear_cache()
    item = next((node for node in walk(button) if node.getRole() == pyatspi.ROLE_MENU_ITEM
                 and node.name.replace("&", "").split("\t")[0] == name), None)
    if item is None:
        fail(f"no menu item '{name}' under {describe(button)}")
    else:
        press(item)


def add_case(program, case_list, last_name):
    """Adds a case through Add and the editor, its last name put in as a reader puts text."""
    press(need(case_list, pyatspi.ROLE_PUSH_BUTTON, "Add"))
    editor = check_dialog(program, "Client", underneath=["Lexora"])
    if editor:
        need(editor, pyatspi.ROLE_TEXT, "Last name").queryEditableText().setTextContents(last_name)
        press_done(editor)
    return check_dialog(program, "Lexora")


def rows(case_list):
    """The rows of the case list as a reader counts them."""
    case_list.clear_cache()
    table = find(case_list, pyatspi.ROLE_TREE) or find(case_list, pyatspi.ROLE_TABLE)
    return table.queryTable().nRows if table else -1


def find_field(program, case_list):
    """File > Find... opens a field named "Find" that takes the focus; text a reader puts in it
    keeps the matching rows only, whatever the case of its letters; Escape brings every row
    back and closes it."""
    every = rows(case_list)
    menu_item(program, need(case_list, pyatspi.ROLE_PUSH_BUTTON, "File"), "Find...")
    field = wait_for("the find field", lambda: case_list.clear_cache() or next(
        (node for node in walk(case_list) if node.getRole() == pyatspi.ROLE_TEXT
         and node.name == "Find" and showing(node) and has(node, pyatspi.STATE_FOCUSED)), None))
    if field is None:
        return
    if not has(field, pyatspi.STATE_FOCUSABLE):
        fail("the find field is not focusable")
    check_dialog(program, "Lexora")
    text = field.queryEditableText()
    for typed, wanted in (("петр", 1), ("", every), ("ZZZ", 0), ("IVAN", 1)):
        text.setTextContents(typed)
        if wait_for(f"{wanted} of {every} rows for '{typed}'",
                    lambda: rows(case_list) == wanted) is None:
            fail(f"'{typed}' left {rows(case_list)} rows")
    pyatspi.Registry.generateKeyboardEvent(0xff1b, None, pyatspi.KEY_SYM)  # Escape
    wait_for("every row back after Escape", lambda: rows(case_list) == every)
    wait_for("the find field to close", lambda: field.clear_cache() or not showing(field))


def window_named(program, roles, name, what):
    """Waits for a showing window of the program of one of the roles, named name."""
    return wait_for(what, lambda: next(
        (node for node in program.nodes() if node.getRole() in roles and node.name == name
         and showing(node)), None))


def answer_file_dialog(program, title, path=None, typed=None):
    """The file dialog named title, checked as a reader finds it (with typed, also the name a
    reader finds in its file name field); path put into that field and taken with its Save or
    Open button, or without a path the dialog cancelled."""
    dialog = window_named(program, (pyatspi.ROLE_DIALOG,), title, f"the file dialog '{title}'")
    if dialog is None:
        return
    print(f"file dialog '{title}'", flush=True)
    check_names(dialog, title)
    if typed is not None:
        field = need(dialog, pyatspi.ROLE_TEXT, "File name:").queryText()
        if field.getText(0, -1) != typed:
            fail(f"the file dialog '{title}' has {field.getText(0, -1)!r} typed, not {typed!r}")
    if path is None:
        press(need(dialog, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
    else:
        need(dialog, pyatspi.ROLE_TEXT, "File name:").queryEditableText().setTextContents(path)
        press(find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Save") or
              need(dialog, pyatspi.ROLE_PUSH_BUTTON, "Open"))
    wait_for(f"the file dialog '{title}' to close", lambda: dialog.clear_cache() or not showing(
        dialog))


def answer_message_box(program, caption, button="OK"):
    """The message box with the caption, checked as a reader finds it, answered by button."""
    box = window_named(program, (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG), caption,
                       f"the message box '{caption}'")
    if box is None:
        return None
    check_names(box, caption)
    text = " ".join(node.name for node in walk(box) if node.getRole() == pyatspi.ROLE_LABEL)
    press(need(box, pyatspi.ROLE_PUSH_BUTTON, button))
    wait_for(f"the message box '{caption}' to close", lambda: box.clear_cache() or not showing(
        box))
    return text


def choose_row(program, case_list, client):
    """Chooses the row of the client's case through its cell's action."""
    case_list.clear_cache()
    cell = wait_for(f"the row of '{client}'", lambda: next(
        (node for node in walk(case_list) if node.getRole() == pyatspi.ROLE_TABLE_CELL
         and node.name.strip() == client), None))
    if cell:
        act(cell, ("toggle", "select", "press", "click"))
        wait_for(f"the row of '{client}' to be chosen", lambda: cell.clear_cache() or has(
            cell, pyatspi.STATE_SELECTED))


def check_account(program, pdf, client):
    """The account was written where the reader chose, holds the client, and was handed to the
    desktop's viewer."""
    if not wait_for(f"the account {pdf} handed to the viewer", lambda: os.path.exists(
            program.opened) and f"file://{pdf}\n" in open(program.opened).read()):
        return
    text = subprocess.run(["pdftotext", "-enc", "UTF-8", pdf, "-"], capture_output=True,
                          text=True).stdout
    if "Account" not in text or client not in text:
        fail(f"the account {pdf} does not name {client}: {text!r}")


def accounts(program, case_list):
    """Account... from Tools for the chosen case, and from the menu bars of the client editor
    and the Pays dialog."""
    choose_row(program, case_list, "Ivanov")
    menu_item(program, need(case_list, pyatspi.ROLE_PUSH_BUTTON, "Tools"), "Account...")
    tools_pdf = os.path.join(program.home, "Documents", "tools-account.pdf")
    answer_file_dialog(program, "Account", tools_pdf)
    check_account(program, tools_pdf, "Ivanov")
    case_list = check_dialog(program, "Lexora")

    press(need(case_list, pyatspi.ROLE_PUSH_BUTTON, "Edit"))
    editor = check_dialog(program, "Client", underneath=["Lexora"])
    if editor is None:
        return
    press(need(editor, pyatspi.ROLE_PUSH_BUTTON, "Account..."))
    editor_pdf = os.path.join(program.home, "Documents", "editor-account.pdf")
    answer_file_dialog(program, "Account", editor_pdf)
    check_account(program, editor_pdf, "Ivanov")
    editor = check_dialog(program, "Client", underneath=["Lexora"])
    if editor is None:
        return
    press(need(editor, pyatspi.ROLE_PUSH_BUTTON, "Payment..."))
    pays_dialog = check_dialog(program, "Pays", underneath=["Client", "Lexora"])
    if pays_dialog:
        press(need(pays_dialog, pyatspi.ROLE_PUSH_BUTTON, "Account..."))
        pays_pdf = os.path.join(program.home, "Documents", "pays-account.pdf")
        answer_file_dialog(program, "Account", pays_pdf)
        check_account(program, pays_pdf, "Ivanov")
        press_done(check_dialog(program, "Pays"))
    press_done(check_dialog(program, "Client"))


def file_commands(program, case_list):
    """Back up and Export answered into a scratch folder, Restore's file dialog (no name typed in
    it) cancelled: each file dialog and message box named, none with an unnamed control."""
    scratch = os.path.join(program.home, "scratch")
    os.makedirs(scratch)
    for item, title, name in (("Back up...", "Back up", "copy.cdb"),
                              ("Export...", "Export", "cases.csv")):
        menu_item(program, need(case_list, pyatspi.ROLE_PUSH_BUTTON, "File"), item)
        answer_file_dialog(program, title, os.path.join(scratch, name))
        told = answer_message_box(program, title)
        if told is not None and scratch not in told:
            fail(f"{item} told {told!r}, not where it wrote")
        check_dialog(program, "Lexora")
    written = sorted(os.listdir(scratch))
    if written != ["cases-actions.csv", "cases-payments.csv", "cases.csv", "copy.cdb"]:
        fail(f"Back up and Export wrote {written}")
    menu_item(program, need(case_list, pyatspi.ROLE_PUSH_BUTTON, "File"), "Restore...")
    answer_file_dialog(program, "Restore", typed="")
    check_dialog(program, "Lexora")


def message_box_answered_at_once(program, case_list):
    """Delete asks its confirmation in a message box; the press returns before it is answered."""
    cell = wait_for("the new case's row", lambda: find(case_list, pyatspi.ROLE_TABLE_CELL))
    if cell is None:
        return
    act(cell, ("toggle", "select", "press", "click"))
    delete = need(case_list, pyatspi.ROLE_PUSH_BUTTON, "Delete")
    if not wait_for("Delete to be enabled", lambda: delete.clear_cache() or has(
            delete, pyatspi.STATE_ENABLED)):
        return
    press(delete)
    box = wait_for("the confirmation", lambda: next(
        (node for node in program.nodes() if node.getRole() in (pyatspi.ROLE_ALERT,
                                                                   pyatspi.ROLE_DIALOG)
         and showing(node) and find(node, pyatspi.ROLE_PUSH_BUTTON, "No")), None))
    if box:
        press(need(box, pyatspi.ROLE_PUSH_BUTTON, "No"))
        check_dialog(program, "Lexora")


if len(sys.argv) != 2:
    print(__doc__)
    sys.exit(2)
program = Program(sys.argv[1])
try:
    case_list = check_dialog(program, "Lexora")
    if case_list:
        press(need(case_list, pyatspi.ROLE_PUSH_BUTTON, "Add"))
        client_editor(program)
        case_list = check_dialog(program, "Lexora")
    if case_list:
        add_case(program, case_list, "Петров")
        case_list = add_case(program, case_list, "Ivanov")
    if case_list:
        find_field(program, case_list)
        accounts(program, case_list)
        file_commands(program, case_list)
        message_box_answered_at_once(program, case_list)
        menu_dialogs(program, case_list)
        menu_item(program, need(case_list, pyatspi.ROLE_PUSH_BUTTON, "File"), "Exit")
        try:
            status = program.process.wait(30)
            if status != 0:
                fail(f"the program ended with status {status}")
        except subprocess.TimeoutExpired:
            fail("File > Exit did not end the program")
finally:
    code = finish()
sys.exit(code)
