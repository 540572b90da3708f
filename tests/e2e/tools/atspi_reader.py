"""What a screen reader learns of the programs over AT-SPI, for the end-to-end suite.
Runs under a Python that has pyatspi (Debian's python3-pyatspi), with the session bus
and the display of the desktop under test. Prints JSON.

  atspi_reader.py tree APP...           the accessible tree of each named application
  atspi_reader.py press APP NAME        presses the push button of that name
  atspi_reader.py changes APP N SECONDS the first N changes of text the application tells,
                                        or those it tells within the seconds
  atspi_reader.py count SECONDS         how many of those every application tells in that
                                        time, heard without asking anything back
"""
import json
import sys

import pyatspi
from gi.repository import GLib


def node(accessible):
    """An accessible object and its children as plain values."""
    entry = {"role": accessible.getRoleName(), "name": accessible.name,
             "states": sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates())}
    try:
        text = accessible.queryText()
        entry["text"] = text.getText(0, -1)
    except NotImplementedError:
        pass
    try:
        action = accessible.queryAction()
        entry["actions"] = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        pass
    entry["children"] = [node(accessible.getChildAtIndex(i)) for i in range(accessible.childCount)]
    return entry


def applications(names):
    desktop = pyatspi.Registry.getDesktop(0)
    return [app for app in desktop if app is not None and app.name in names]


def find(accessible, role, name):
    if accessible.getRoleName() == role and accessible.name == name:
        return accessible
    for i in range(accessible.childCount):
        found = find(accessible.getChildAtIndex(i), role, name)
        if found:
            return found
    return None


def press(app_name, name):
    for app in applications([app_name]):
        button = find(app, "push button", name)
        if button:
            action = button.queryAction()
            for i in range(action.nActions):
                if action.getName(i) == "Press":
                    return action.doAction(i)
    return False


def changes(app_name, wanted, seconds):
    told = []

    def heard(event):
        # The loop may still deliver events that came with the last one wanted.
        if len(told) == wanted:
            return
        source = event.source
        if not event.type.startswith("object:text-changed") or source.getApplication().name != app_name:
            return
        told.append({"event": event.type, "role": source.getRoleName(), "what": str(event.any_data),
                     "text": source.queryText().getText(0, -1)})
        if len(told) == wanted:
            pyatspi.Registry.stop()

    listen(heard, seconds)
    return told


def listen(heard, seconds):
    # As a screen reader does, for the changes of text and of names.
    pyatspi.Registry.registerEventListener(heard, "object:text-changed", "object:property-change:accessible-name")
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop() or False)
    pyatspi.Registry.start()


def count(seconds):
    heard = []
    listen(lambda event: heard.append(event.type), seconds)
    return len(heard)


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "tree":
        result = [node(app) for app in applications(args)]
    elif command == "press":
        result = bool(press(args[0], args[1]))
    elif command == "changes":
        result = changes(args[0], int(args[1]), float(args[2]))
    else:
        result = count(float(args[0]))
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
