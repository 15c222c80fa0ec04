#!/usr/bin/env python3
"""Counts the hook and service setters the tree's headers declare.

A hook setter is a free function declared at namespace scope in a header
(the declaration starts in the first column; class members are indented)
outside tests/ folders, and is either

- named Install... or Uninstall..., returning void and taking nothing but
  the services it installs (a routine that wires a subsystem's hooks into
  others, or takes them out again), or
- named Set... with a parameter that is a callable or a service: a
  std::function, or a type whose last name ends in one of HOOK_WORDS
  (TBuildResourcesHook, TProjectServices *, TLoaderFactory, ...).

Setters of plain values do not count, nor a Set... whose first parameter is
an object by non-const reference (SetBoundsInUnits(control, ...)).
Services registered through foundation/ServiceRegistry.h have no setter.

Usage: count_hook_setters.py [--source TREE] [--list]
Prints the count (and with --list every counted declaration as
path:line: name).
"""

import argparse
import os
import re
import sys

HOOK_WORDS = (
    "Hook", "Hooks", "Service", "Services", "Factory", "Lookup", "Sink", "Reader", "Writer",
    "Renderer", "Opener", "Handler", "Maker", "Command", "Commands", "Drawer", "Converter",
    "Parser", "Resolver", "Provider", "Query", "Listener", "Notices", "Observer", "Upgrader",
    "Host", "Backend", "Navigator", "Library", "Views", "Checks", "Dialog", "Script", "Wizard",
    "Update", "Setup", "Extension", "Measure", "Clock", "Names", "Viewer", "Control", "Part",
    "Output", "Option", "Binder", "Task", "Manager", "Frames", "Controls", "Source", "Event",
    "Compiler", "Help", "Painter",
)

SKIPPED_FOLDERS = {"tests", ".git", "third_party"}

DECLARATION = re.compile(r"^(?!\s)(?!#|//|return\b|using\b|typedef\b)[^;{}()=]*?\b"
                         r"((?:Set|Install|Uninstall)(?:[A-Z]\w*)?)\s*\(")


def parameters(text, start):
    """The parameter list after the opening parenthesis at start."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] in "(<":
            depth += 1
        elif text[i] in ")>":
            depth -= 1
            if depth == 0:
                return text[start + 1:i]
    return text[start + 1:]


def split_parameters(text):
    parts, depth, current = [], 0, ""
    for ch in text:
        if ch in "(<":
            depth += 1
        elif ch in ")>":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += ch
    if current.strip():
        parts.append(current)
    return parts


def is_hook_parameter(parameter):
    parameter = parameter.split("=")[0]
    if "std::function<" in parameter:
        return True
    # The type's last name: "const ns::TBuildResourcesHook &hook" gives
    # TBuildResourcesHook; std::unique_ptr<TControlAdapterManager> gives the
    # pointed-to type.
    names = re.findall(r"\b(T[A-Z]\w*)", parameter)
    return any(name.endswith(HOOK_WORDS) for name in names)


def is_hook_setter(name, parameter_text, result_type):
    parts = split_parameters(parameter_text)
    if name.startswith(("Install", "Uninstall")):
        # A wiring routine: nothing back, and nothing given but the services
        # it installs (InstallFolder() is a folder, InstallPackageFile(...)
        # an operation).
        return result_type == "void" and all(is_hook_parameter(p) for p in parts)
    # A first parameter by non-const reference is the object whose value is
    # set (SetBoundsInUnits(control, ...)), whatever else is passed.
    first = re.sub(r"<.*>", "", parts[0]) if parts else ""
    if "&" in first and not first.lstrip().startswith("const"):
        return False
    return any(is_hook_parameter(p) for p in parts)


def hook_setters(source):
    found = []
    for folder, subfolders, files in os.walk(source):
        # Build folders sit at the top of the tree.
        top = os.path.samefile(folder, source)
        subfolders[:] = sorted(s for s in subfolders
                               if s not in SKIPPED_FOLDERS and not (top and s.startswith("build")))
        for file in sorted(files):
            if not file.endswith(".h"):
                continue
            path = os.path.join(folder, file)
            with open(path, encoding="utf-8", errors="replace") as stream:
                text = stream.read()
            offset = 0
            for number, line in enumerate(text.split("\n"), 1):
                match = DECLARATION.match(line)
                if match:
                    start = offset + match.end() - 1
                    result_type = line[:match.start(1)].split()[-1] if line[:match.start(1)].split() else ""
                    if is_hook_setter(match.group(1), parameters(text, start), result_type):
                        found.append((os.path.relpath(path, source), number, match.group(1)))
                offset += len(line) + 1
    return found


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    parser.add_argument("--list", action="store_true")
    options = parser.parse_args(argv)
    found = hook_setters(options.source)
    if options.list:
        for path, number, name in found:
            print(f"{path}:{number}: {name}")
    print(len(found))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
