#!/usr/bin/env python3
"""The layering check finds each kind of fault in a small tree, and passes the
same tree without the fault."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layering  # noqa: E402

# A clean tree: a low library, a middle one whose header includes the low
# one, a GUI library over Qt, a program and a test helper.
BASE_FILES = {
    "low/Low.h": "#pragma once\n#include <string>\n",
    "low/Low.cpp": '#include "low/Low.h"\n#include <zlib.h>\n#include <quadmath.h>\n',  # no Qt header
    "mid/Mid.h": '#pragma once\n#include "low/Low.h"\n',
    "mid/Mid.cpp": '#include "mid/Mid.h"\n',
    "mid/tests/Helper.h": '#pragma once\n#include "low/Low.h"\n',
    "mid/tests/MidTest.cpp": '#include "Helper.h"\n#include "mid/Mid.h"\n#include <gtest/gtest.h>\n',
    "ui/gui/Window.h": '#pragma once\n#include <QWidget>\n#include "mid/Mid.h"\n',
    "ui/gui/Window.cpp": '#include "ui/gui/Window.h"\n#include <QPainter>\n',
    "apps/prog/main.cpp": '#include "ui/gui/Window.h"\n',
    "spare/Spare.h": "#pragma once\n",
    "spare/Spare.cpp": '#include "spare/Spare.h"\n',
}

QT_FILES = {"QtWidgets/QWidget": "", "QtGui/QPainter": "", "QtCore/QString": ""}

# name, type, folder, sources, LINK_LIBRARIES, INTERFACE_LINK_LIBRARIES
BASE_TARGETS = [
    ("low", "STATIC_LIBRARY", "low", ["Low.cpp"], ["ZLIB::ZLIB"], ["$<LINK_ONLY:ZLIB::ZLIB>"]),
    ("mid", "STATIC_LIBRARY", "mid", ["Mid.cpp"], ["low"], ["low"]),
    ("mid_tests", "EXECUTABLE", "mid", ["tests/MidTest.cpp"], ["mid", "low", "GTest::gtest"], []),
    ("gui", "STATIC_LIBRARY", "ui/gui", ["Window.cpp"], ["mid", "Qt6::Widgets"],
     ["mid", "Qt6::Widgets"]),
    ("prog", "EXECUTABLE", "apps/prog", ["main.cpp"], ["gui"], []),
    ("spare", "STATIC_LIBRARY", "spare", ["Spare.cpp"], [], []),
]

# The small tree's layers: mid is below spare.
UPWARD = [("mid", ("spare",))]


def change_target(targets, name, **changes):
    fields = ["name", "kind", "folder", "sources", "links", "public"]
    result = []
    for target in targets:
        if target[0] == name:
            target = list(target)
            for key, value in changes.items():
                target[fields.index(key)] = value
            target = tuple(target)
        result.append(target)
    return result


# Each case: what it changes in the clean tree, and the faults it must
# report, each by a text its line holds (None: the tree stays clean).
CASES = [
    ("clean tree", {}, BASE_TARGETS, None),
    ("a library's .cpp includes an unlisted library",
     {"mid/Mid.cpp": '#include "mid/Mid.h"\n#include "ui/gui/Window.h"\n'}, BASE_TARGETS,
     'mid includes "ui/gui/Window.h" of gui but does not list gui'),
    ("a test includes a library only its library lists",
     {}, change_target(BASE_TARGETS, "mid_tests", links=["mid", "GTest::gtest"]),
     "mid_tests includes \"low/Low.h\" of low but does not list low"),
    ("a header includes a library listed PRIVATE",
     {}, change_target(BASE_TARGETS, "mid", public=["$<LINK_ONLY:low>"]),
     "a header of mid includes \"low/Low.h\" of low: list low PUBLIC"),
    ("a library listed PUBLIC that no header includes",
     {"mid/Mid.h": "#pragma once\n", "mid/Mid.cpp": '#include "mid/Mid.h"\n#include "low/Low.h"\n'},
     BASE_TARGETS, "mid lists low PUBLIC but none of its headers includes it"),
    ("an outside library's header without the library",
     {}, change_target(BASE_TARGETS, "low", links=[], public=[]),
     "low includes <zlib.h> but does not list ZLIB::ZLIB"),
    ("a Qt header without its Qt module",
     {}, change_target(BASE_TARGETS, "gui", links=["mid"], public=["mid"]),
     "but does not list Qt6::"),
    ("a Qt header below the GUI",
     {"mid/Mid.cpp": '#include "mid/Mid.h"\n#include <QString>\n'},
     change_target(BASE_TARGETS, "mid", links=["low", "Qt6::Core"]),
     ("Qt below the GUI: mid (mid) includes <QString>", "Qt below the GUI: mid links Qt6::Core")),
    ("a GUI library linked below the GUI",
     {}, change_target(BASE_TARGETS, "mid", links=["low", "gui"]),
     ("Qt below the GUI: mid links the GUI library gui", "cycle among libraries: gui -> mid -> gui")),
    ("a cycle among libraries",
     {}, change_target(BASE_TARGETS, "low", links=["ZLIB::ZLIB", "mid"]),
     "cycle among libraries: mid -> low -> mid"),
    ("a lower layer lists a library of a layer above",
     {"mid/Mid.cpp": '#include "mid/Mid.h"\n#include "spare/Spare.h"\n'},
     change_target(BASE_TARGETS, "mid", links=["low", "spare"]),
     "mid (mid) lists spare (spare), a layer above it"),
    ("an upward link left with its reason",
     {"mid/Mid.cpp": '#include "mid/Mid.h"\n#include "spare/Spare.h"\n'},
     change_target(BASE_TARGETS, "mid", links=["low", "spare"]), None, {("mid", "spare"): "not yet"}),
]


class LayeringCheckTest(unittest.TestCase):
    def run_check(self, files, targets, left=None):
        with tempfile.TemporaryDirectory() as temp:
            top = os.path.join(temp, "src")
            qt = os.path.join(temp, "qt")
            for rel, text in list(files.items()) + [(os.path.join("..", "qt", k), v)
                                                    for k, v in QT_FILES.items()]:
                path = os.path.normpath(os.path.join(top, rel))
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            manifest = os.path.join(temp, "targets.txt")
            with open(manifest, "w", encoding="utf-8") as f:
                for name, kind, folder, sources, links, public in targets:
                    f.write("\t".join([name, kind, os.path.join(top, folder), ";".join(sources),
                                       ";".join(links), ";".join(public)]) + "\n")
            _, errors = check_layering.check(top, manifest, qt, UPWARD, left or {})
            return errors

    def test_each_fault_is_found(self):
        for title, changes, targets, expected, *left in CASES:
            with self.subTest(title):
                files = dict(BASE_FILES)
                files.update(changes)
                errors = self.run_check(files, targets, *left)
                if expected is None:
                    self.assertEqual(errors, [])
                else:
                    if isinstance(expected, str):
                        expected = (expected,)
                    for text in expected:
                        self.assertTrue(any(text in e for e in errors), f"{text} not in {errors}")
                    for error in errors:
                        self.assertTrue(any(t in error for t in expected), f"unexpected: {error}")


if __name__ == "__main__":
    unittest.main()
