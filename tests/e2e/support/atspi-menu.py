#!/usr/bin/python3
"""Prints the application menu bar of the Ruvo window as the accessibility tree shows it, as JSON:
[{"name", "enabled", "items": [...]}...]; separators appear as {"separator": true}.
With arguments "click <path...>", chooses the item at that label path instead (e.g. click Edit Undo)."""
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def find_bar(deadline):
    while time.time() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is None:
                continue
            stack = [app]
            while stack:
                node = stack.pop()
                try:
                    if node.get_role() == Atspi.Role.MENU_BAR:
                        return node
                    stack.extend(node.get_child_at_index(k) for k in range(node.get_child_count()))
                except Exception:
                    pass
        time.sleep(0.2)
    return None


def describe(node):
    out = []
    for k in range(node.get_child_count()):
        child = node.get_child_at_index(k)
        role = child.get_role()
        if role == Atspi.Role.SEPARATOR:
            out.append({"separator": True})
            continue
        enabled = child.get_state_set().contains(Atspi.StateType.SENSITIVE)
        entry = {"name": child.get_name(), "enabled": enabled}
        if role == Atspi.Role.MENU:
            entry["items"] = describe(child)
        out.append(entry)
    return out


def main():
    bar = find_bar(time.time() + 20)
    if bar is None:
        print("null")
        return 1
    if len(sys.argv) > 1 and sys.argv[1] == "click":
        node = bar
        for label in sys.argv[2:]:
            node = next(
                (node.get_child_at_index(k) for k in range(node.get_child_count())
                 if node.get_child_at_index(k).get_name() == label),
                None,
            )
            if node is None:
                print(json.dumps({"error": "no item " + label}))
                return 1
        action = node.get_action_iface() if hasattr(node, "get_action_iface") else node
        action.do_action(0)
        print(json.dumps({"clicked": sys.argv[2:]}))
        return 0
    print(json.dumps(describe(bar)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
