#!/usr/bin/env python3
"""Compares two text form files property by property, as a person checks
that a form built in the design host is the shipped one.

  compare_forms.py BUILT SHIPPED

Every object of SHIPPED must be in BUILT with the same class and parent,
and every property SHIPPED gives must have the same value in BUILT, or be
left out of BUILT where its value is the default (a form file leaves
defaults out). Differences that are not faults are listed and allowed:
the size a link with AutoSize on gives itself when it is painted, and
properties BUILT adds with the values a reader would assume anyway.
Exit status 1 when anything else differs.
"""
import re
import sys

# Values a form file may leave out because they are the defaults.
DEFAULTS = {
    ("TForm", "Color"): "clBtnFace",
    ("TForm", "Font.Color"): "clWindowText",
    ("TUrlLabel", "LinkType"): "ltEmail",
    ("TUrlLabel", "ShowHint"): "True",
    ("TUrlLabel", "Cursor"): "crHandPoint",
    ("TUrlLabel", "AutoSize"): "True",
}


# Properties the built file may add, with the value a reader of the shipped
# file ends up with anyway.
ASSUMED = {
    ("TForm", "Width"): lambda props, v: v == props.get("ClientWidth"),
    ("TForm", "Height"): lambda props, v: v == props.get("ClientHeight"),
    ("TForm", "PixelsPerInch"): lambda props, v: v == "96",
    ("TForm", "TextHeight"): lambda props, v: v == "13",
    # Setting ShowHint stops following the parent's.
    ("TUrlLabel", "ParentShowHint"): lambda props, v: v == "False" and
    props.get("ShowHint", "True") == "True",
}


def parse(path):
    objects = {}
    stack = []
    lines = open(path, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i].strip()
        i += 1
        m = re.match(r"object (\w+): (\w+)$", line)
        if m:
            parent = stack[-1] if stack else None
            objects[m.group(1)] = {"class": m.group(2), "parent": parent, "props": {}}
            stack.append(m.group(1))
            continue
        if line == "end":
            stack.pop()
            continue
        m = re.match(r"([\w.]+) = (.*)$", line)
        if not m:
            continue
        name, value = m.group(1), m.group(2)
        if value == "{":
            value = ""
        if value.startswith("{") or value == "":
            # Binary data runs to the closing brace.
            data = value.lstrip("{")
            while not data.endswith("}"):
                data += lines[i].strip()
                i += 1
            value = "{" + data
        elif value.startswith("["):
            value = "[" + ",".join(v.strip() for v in value.strip("[]").split(",")) + "]"
        objects[stack[-1]]["props"][name] = value
    return objects


def main():
    built, shipped = parse(sys.argv[1]), parse(sys.argv[2])
    faults, allowed = [], []
    for name, want in shipped.items():
        have = built.get(name)
        if have is None:
            faults.append(f"{name}: missing")
            continue
        if have["class"] != want["class"] or have["parent"] != want["parent"]:
            faults.append(f"{name}: {have['class']} under {have['parent']}, "
                          f"shipped {want['class']} under {want['parent']}")
        autosized = want["class"] == "TUrlLabel" and want["props"].get("AutoSize") != "False" \
            and want["props"].get("LinkLayout") != "llyBitmap"
        for prop, value in want["props"].items():
            got = have["props"].get(prop, DEFAULTS.get((want["class"], prop)))
            if got == value:
                continue
            if autosized and prop in ("Width", "Height"):
                allowed.append(f"{name}.{prop} = {got} (shipped {value}): "
                               "AutoSize sizes the link to its text when it is painted")
                continue
            faults.append(f"{name}.{prop} = {got}, shipped {value}")
        for prop, value in have["props"].items():
            if prop in want["props"] or DEFAULTS.get((want["class"], prop)) == value:
                continue
            assumed = ASSUMED.get((want["class"], prop))
            if assumed is not None and assumed(have["props"], value):
                allowed.append(f"{name}.{prop} = {value}: not in the shipped file, "
                               "and what a reader assumes")
                continue
            faults.append(f"{name}.{prop} = {value}, not in the shipped file")
    for name in built:
        if name not in shipped:
            faults.append(f"{name}: not in the shipped file")
    for a in allowed:
        print("  allowed:", a)
    for f in faults:
        print("  DIFFERS:", f)
    print(f"{len(shipped)} objects compared: {len(faults)} differences, "
          f"{len(allowed)} allowed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
