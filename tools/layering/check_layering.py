#!/usr/bin/env python3
"""Checks the tree's layering against what its CMake targets declare.

Reads the target manifest that the configure step writes (one line per
target: name, type, folder, sources, LINK_LIBRARIES, INTERFACE_LINK_LIBRARIES)
and the #include lines of every target's files, and reports:

- an include of one of our libraries that the including target does not
  list (a header of the library counts only when it lists it PUBLIC);
- an include of an outside library's header (Qt, zlib, OpenSSL, ...) that
  the target does not list, by the same rule;
- one of our libraries listed PUBLIC although none of the target's headers
  includes it (list it PRIVATE);
- Qt, or a library that uses Qt, in a folder below the GUI;
- a library of a lower layer that lists one of a layer above it;
- a cycle among our libraries.

Exit status 0 when the tree is clean, 1 with one line per fault otherwise.
"""

import argparse
import os
import re
import sys
from dataclasses import dataclass, field

# Folders where Qt may be used: a folder of the GUI layer is named "gui" or
# "windowing", or belongs to a GUI subsystem or to the programs on top.
# Themes and the editor's parsers are read below the GUI (run time,
# benchmarks, fuzz targets): their GUI shares are themes/gui and editor/gui.
# platform/script runs scripts on Qt's QJSEngine (QtQml, no widgets).
GUI_FOLDER_NAMES = {"gui", "windowing", "script"}
GUI_TOP_FOLDERS = {"apps", "tools", "shell", "controls", "designers",
                   "dbdesign", "browserhost"}

# Layers below others: a library in the folder (or under it) lists none of
# the libraries in the folders named (or under them); the program wires
# them together through interfaces the lower layer declares.
# The folders that stand on the project model, the compiler and the editor:
# the designers, the themes (their windows read the project), the shell and
# the tools of its windows, and the program.
ABOVE_MODEL = ("designers", "themes", "shell", "dbdesign", "debug", "deploy", "browserhost", "apps")
UPWARD_LINKS = [
    ("compiler", ("editor", "project") + ABOVE_MODEL),
    ("editor", ("compiler/build", "project") + ABOVE_MODEL),
    ("project", ("editor",) + ABOVE_MODEL),
]
# Upward links still standing, each with the reason it is not replaced yet.
LEFT_UPWARD = {}

HEADER_SUFFIXES = (".h", ".hpp", ".inc")
SOURCE_SUFFIXES = (".cpp", ".cc", ".c") + HEADER_SUFFIXES

# Outside libraries: the include prefix, and the CMake names any of which
# lists the library. A name ending in "*" matches by prefix, one starting with
# "*" matches a library file path by its ending (find_library results).
OUTSIDE_LIBRARIES = [
    ("gtest/", {"GTest::gtest", "GTest::gmock", "GTest::gtest_main", "GTest::gmock_main",
                "GTest::GTest", "GTest::Main"}),
    ("gmock/", {"GTest::gmock", "GTest::gmock_main"}),
    ("benchmark/", {"benchmark::benchmark", "benchmark::benchmark_main"}),
    ("zlib.h", {"ZLIB::ZLIB"}),
    ("openssl/", {"OpenSSL::Crypto", "OpenSSL::SSL"}),
    ("curl/", {"CURL::libcurl"}),
    ("uchardet", {"PkgConfig::UCHARDET"}),
    ("libxml/", {"LibXml2::LibXml2"}),
    ("pugixml.hpp", {"pugixml::pugixml", "pugixml"}),
    ("glib.h", {"PkgConfig::GLIB"}),
    ("glib/", {"PkgConfig::GLIB"}),
    ("xcb/", {"PkgConfig::XCB"}),
    ("ffi.h", {"PkgConfig::FFI"}),
    ("ibase.h", {"*fbclient.so", "*fbclient", "bravel_firebird_api"}),
    ("firebird/", {"*fbclient.so", "*fbclient", "bravel_firebird_api"}),
]

# A Qt module's target brings these modules' headers too.
QT_MODULE_BRINGS = {
    "Widgets": {"Gui", "Core"},
    "Gui": {"Core"},
    "Test": {"Core"},
    "Network": {"Core"},
    "Xml": {"Core"},
    "Sql": {"Core"},
    "Concurrent": {"Core"},
    "PrintSupport": {"Widgets", "Gui", "Core"},
    "OpenGL": {"Gui", "Core"},
    "OpenGLWidgets": {"OpenGL", "Widgets", "Gui", "Core"},
    "DBus": {"Core"},
}

INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
GENEX_LINK_ONLY_RE = re.compile(r"^\$<LINK_ONLY:(.*)>$")


@dataclass
class Target:
    name: str
    kind: str
    folder: str  # relative to the source tree, "" for the top
    sources: list
    links: set  # what it links (PRIVATE and PUBLIC)
    public: set  # what its users get (PUBLIC and INTERFACE)
    errors: list = field(default_factory=list)

    @property
    def is_library(self):
        return self.kind.endswith("_LIBRARY")


def parse_manifest(path, top):
    targets = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            parts = line.split("\t")
            parts += [""] * (6 - len(parts))
            name, kind, folder, sources, links, public = parts[:6]
            folder = os.path.relpath(folder, top)
            if folder == ".":
                folder = ""

            def split(value):
                return [item for item in value.split(";") if item]

            public_items = set()
            private_items = set()
            for item in split(public):
                m = GENEX_LINK_ONLY_RE.match(item)
                if m:
                    private_items.add(m.group(1))
                else:
                    public_items.add(item)
            targets[name] = Target(name, kind, folder, split(sources),
                                   set(split(links)) | public_items | private_items,
                                   public_items)
    return targets


def path_parts(path):
    return [p for p in path.split("/") if p]


def is_gui_folder(folder):
    parts = path_parts(folder)
    if not parts:
        return False
    return parts[0] in GUI_TOP_FOLDERS or any(p in GUI_FOLDER_NAMES for p in parts)


class Tree:
    def __init__(self, top, targets, qt_include_dir):
        self.top = top
        self.targets = targets
        self.qt_include_dir = qt_include_dir
        # Library folders and their library; the first one declared wins when
        # a folder holds several.
        self.library_of_folder = {}
        for t in targets.values():
            if t.is_library and t.folder and t.folder not in self.library_of_folder:
                self.library_of_folder[t.folder] = t.name
        self._qt_modules = {}

    def owner(self, rel):
        """The library whose files include rel, or None (tests, tools, programs)."""
        parts = path_parts(os.path.dirname(rel))
        while parts:
            folder = "/".join(parts)
            if folder in self.library_of_folder:
                return self.library_of_folder[folder]
            if parts[-1] == "tests":
                return None
            parts.pop()
        return None

    def qt_module(self, header):
        """The Qt module of an include, or None when it is no Qt header."""
        if header in self._qt_modules:
            return self._qt_modules[header]
        module = None
        first = header.split("/")[0]
        if re.match(r"^Qt[A-Z]\w*$", first) and "/" in header:
            module = first[2:]
        elif re.match(r"^Q[A-Z]\w*(\.h)?$", header) or re.match(r"^q\w+\.h$", header):
            if self.qt_include_dir and os.path.isdir(self.qt_include_dir):
                # The module whose folder holds the header; none: not Qt's.
                for entry in sorted(os.listdir(self.qt_include_dir)):
                    if entry.startswith("Qt") and os.path.isfile(
                            os.path.join(self.qt_include_dir, entry, header)):
                        module = entry[2:]
                        break
            elif header.startswith("Q"):
                module = "Core"
        self._qt_modules[header] = module
        return module

    def library_headers(self, target):
        """A library's own headers: its folder without tests/ and without
        sub-folders that are build folders of their own."""
        base = os.path.join(self.top, target.folder)
        found = []
        for root, dirs, files in os.walk(base):
            if root != base and os.path.exists(os.path.join(root, "CMakeLists.txt")):
                dirs[:] = []
                continue
            dirs[:] = sorted(d for d in dirs if d != "tests")
            for name in sorted(files):
                if name.endswith(HEADER_SUFFIXES):
                    found.append(os.path.relpath(os.path.join(root, name), self.top))
        return found

    def resolve(self, including_rel, quote, header):
        candidates = []
        if quote == '"':
            candidates.append(os.path.join(os.path.dirname(including_rel), header))
        candidates.append(header)
        for rel in candidates:
            rel = os.path.normpath(rel)
            if not rel.startswith("..") and os.path.isfile(os.path.join(self.top, rel)):
                return rel
        return None


def lists_outside(names, accepted):
    for name in names:
        for want in accepted:
            if want.startswith("*"):
                if name.endswith(want[1:]):
                    return True
            elif want.endswith("*"):
                if name.startswith(want[:-1]):
                    return True
            elif name == want:
                return True
    return False


def lists_qt(names, module):
    for name in names:
        if name.startswith("Qt6::") or name.startswith("Qt::"):
            listed = name.split("::", 1)[1]
            if listed == module or module in QT_MODULE_BRINGS.get(listed, set()):
                return True
    return False


def check_target(tree, target):
    errors = []
    top = tree.top
    own_headers = set()
    files = []
    # A second library of a folder (a shared library made of the first) has
    # no headers of its own.
    if target.is_library and tree.library_of_folder.get(target.folder) == target.name:
        own_headers = set(tree.library_headers(target))
        files.extend(sorted(own_headers))
    for source in target.sources:
        if "$<" in source:
            continue
        path = source if os.path.isabs(source) else os.path.join(top, target.folder, source)
        rel = os.path.relpath(path, top)
        if rel.startswith("..") or not os.path.isfile(path) or not rel.endswith(SOURCE_SUFFIXES):
            continue  # generated into the build folder
        if rel not in files:
            files.append(rel)
    if target.kind == "INTERFACE_LIBRARY":
        public_files = set(files)
    else:
        public_files = own_headers
    # A target that compiles a library's sources itself (a sanitized copy)
    # includes that library's headers as its own.
    own_libraries = {target.name} | {tree.owner(rel) for rel in files} - {None}

    uses_qt = False
    seen = set(files)
    queue = list(files)
    used_publicly = set()
    while queue:
        rel = queue.pop(0)
        try:
            with open(os.path.join(top, rel), encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            continue
        is_public = rel in public_files
        for m in INCLUDE_RE.finditer(text):
            quote, header = m.group(1), m.group(2).strip()
            line = text.count("\n", 0, m.start()) + 1
            where = f"{rel}:{line}"
            resolved = tree.resolve(rel, quote, header)
            if resolved is not None:
                owner = tree.owner(resolved)
                if owner is None:
                    # A helper of a test or a program: its includes count as
                    # the includer's.
                    if resolved not in seen:
                        seen.add(resolved)
                        queue.append(resolved)
                    continue
                if owner in own_libraries:
                    continue
                if owner not in target.links:
                    errors.append(f"{where}: {target.name} includes \"{resolved}\" of {owner} "
                                  f"but does not list {owner} in target_link_libraries")
                elif is_public and owner not in target.public:
                    errors.append(f"{where}: a header of {target.name} includes \"{resolved}\" of "
                                  f"{owner}: list {owner} PUBLIC")
                if is_public:
                    used_publicly.add(owner)
                continue
            module = tree.qt_module(header)
            if module is not None:
                uses_qt = True
                if not lists_qt(target.links, module):
                    errors.append(f"{where}: {target.name} includes <{header}> but does not list "
                                  f"Qt6::{module} in target_link_libraries")
                elif is_public and not lists_qt(target.public, module):
                    errors.append(f"{where}: a header of {target.name} includes <{header}>: "
                                  f"list Qt6::{module} PUBLIC")
                if not is_gui_folder(target.folder):
                    errors.append(f"{where}: Qt below the GUI: {target.name} ({target.folder}) "
                                  f"includes <{header}>")
                continue
            for prefix, accepted in OUTSIDE_LIBRARIES:
                if header.startswith(prefix):
                    if not lists_outside(target.links, accepted):
                        errors.append(f"{where}: {target.name} includes <{header}> but does not "
                                      f"list {' or '.join(sorted(accepted))}")
                    elif is_public and not lists_outside(target.public, accepted):
                        errors.append(f"{where}: a header of {target.name} includes <{header}>: "
                                      f"list {sorted(accepted)[0]} PUBLIC")
                    break

    # Our libraries passed on to users although no header needs them.
    if target.is_library and target.kind != "INTERFACE_LIBRARY":
        for dep in sorted(target.public):
            if dep in tree.targets and tree.targets[dep].is_library and \
                    tree.targets[dep].kind != "INTERFACE_LIBRARY" and dep not in used_publicly:
                errors.append(f"{target.folder}/CMakeLists.txt: {target.name} lists {dep} PUBLIC "
                              f"but none of its headers includes it: list it PRIVATE")

    # Qt reached through a library, below the GUI.
    if not is_gui_folder(target.folder):
        for dep in sorted(target.links):
            if dep.startswith("Qt6::") or dep.startswith("Qt::"):
                errors.append(f"{target.folder or '.'}/CMakeLists.txt: Qt below the GUI: "
                              f"{target.name} links {dep}")
            elif dep in tree.targets and tree.targets[dep].is_library and \
                    is_gui_folder(tree.targets[dep].folder):
                errors.append(f"{target.folder or '.'}/CMakeLists.txt: Qt below the GUI: "
                              f"{target.name} links the GUI library {dep}")
    return errors


def in_folder(folder, top_folder):
    return folder == top_folder or folder.startswith(top_folder + "/")


def find_upward_links(targets, rules, left):
    errors = []
    for name in sorted(targets):
        target = targets[name]
        if not target.is_library:
            continue
        for lower, uppers in rules:
            if not in_folder(target.folder, lower):
                continue
            for dep in sorted(target.links):
                other = targets.get(dep)
                if other is None or not other.is_library or (name, dep) in left:
                    continue
                if any(in_folder(other.folder, upper) for upper in uppers):
                    errors.append(f"{target.folder}/CMakeLists.txt: {name} ({target.folder}) lists {dep} "
                                  f"({other.folder}), a layer above it")
    return errors


def find_cycles(targets):
    libraries = {n: t for n, t in targets.items() if t.is_library}
    graph = {n: sorted(d for d in t.links if d in libraries) for n, t in libraries.items()}
    errors = []
    state = {}
    stack = []
    reported = set()

    def visit(node):
        state[node] = 1
        stack.append(node)
        for dep in graph[node]:
            if state.get(dep) == 1:
                cycle = stack[stack.index(dep):] + [dep]
                key = frozenset(cycle)
                if key not in reported:
                    reported.add(key)
                    errors.append("cycle among libraries: " + " -> ".join(cycle))
            elif dep not in state:
                visit(dep)
        stack.pop()
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node)
    return errors


def check(top, manifest, qt_include_dir, upward=UPWARD_LINKS, left=LEFT_UPWARD):
    targets = parse_manifest(manifest, top)
    tree = Tree(top, targets, qt_include_dir)
    errors = []
    for name in sorted(targets):
        errors.extend(check_target(tree, targets[name]))
    errors.extend(find_upward_links(targets, upward, left))
    errors.extend(find_cycles(targets))
    return targets, errors


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--manifest", required=True, help="the target manifest of the build")
    parser.add_argument("--qt-include", default="/usr/include/x86_64-linux-gnu/qt6",
                        help="Qt's include folder, to tell a Qt header's module")
    args = parser.parse_args(argv)
    top = os.path.realpath(args.source)
    targets, errors = check(top, args.manifest, args.qt_include)
    for error in errors:
        print(error)
    libraries = sum(1 for t in targets.values() if t.is_library)
    print(f"{len(targets)} targets ({libraries} libraries) checked, {len(errors)} faults")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
