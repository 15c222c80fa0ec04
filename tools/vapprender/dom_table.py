#!/usr/bin/env python3
"""The DOM table of the standard controls: vapprender writes the HTML of
fixtures/Standard.xml, headless Chromium loads it and dumps its DOM, and
each control's element, chosen attributes and style properties are compared
with the committed table fixtures/Standard.dom.

Usage: dom_table.py <vapprender> [--update]. Exit code 77 (skipped) without
chromium or html5lib."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

try:
    import html5lib
except ImportError:
    # The distribution's interpreter has the Debian package when another
    # interpreter comes first on the path.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != "/usr/bin/python3" \
            and not os.environ.get("DOM_TABLE_REEXEC"):
        os.environ["DOM_TABLE_REEXEC"] = "1"
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    print("html5lib not installed: skipped")
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECTED = os.path.join(HERE, "fixtures", "Standard.dom")
ATTRIBUTES = ("type", "name", "maxlength", "wrap", "readonly", "checked", "disabled", "itemvalue", "src", "href")
STYLE_KEYS = ("text-align", "display")


def style_of(element):
    props = {}
    for part in (element.get("style") or "").split(";"):
        if ":" in part:
            key, value = part.split(":", 1)
            props[key.strip().lower()] = value.strip()
    return props


def rows_of(dom):
    """One line per element with an id of the Standard form, in document order."""
    ns = "{http://www.w3.org/1999/xhtml}"
    lines = []
    for element in dom.iter():
        tag = element.tag.replace(ns, "") if isinstance(element.tag, str) else ""
        ident = element.get("id") or ""
        if not ident.startswith("Standard_") or tag == "" or re.search(r"Day\d+$", ident):
            continue
        fields = [ident, tag]
        for name in ATTRIBUTES:
            if element.get(name) is not None:
                fields.append("%s=%s" % (name, element.get(name)))
        style = style_of(element)
        for key in STYLE_KEYS:
            if key in style:
                fields.append("%s:%s" % (key, style[key]))
        brs = len([e for e in element.iter() if e.tag == ns + "br"])
        if brs and tag == "span":
            fields.append("br=%d" % brs)
        items = [e for e in element if e.tag == ns + "li"]
        if items:
            fields.append("items=" + "|".join("".join(e.itertext()) for e in items))
        if ident.endswith("Days"):
            cells = [e.get("id") for e in element.iter() if re.search(r"Day\d+$", e.get("id") or "")]
            fields.append("cells=%d first=%s last=%s" % (len(cells), cells[0][-4:], cells[-1][-5:]))
        lines.append("\t".join(fields))
    return lines


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    program = sys.argv[1]
    update = "--update" in sys.argv[2:]
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        print("chromium not installed: skipped")
        return 77
    body = subprocess.run([program, "html", os.path.join(HERE, "fixtures", "Standard.xml"), "--theme", "Blue"],
                          check=True, capture_output=True, text=True).stdout
    with tempfile.TemporaryDirectory() as folder:
        page = os.path.join(folder, "standard.html")
        with open(page, "w", encoding="utf-8") as out:
            out.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Standard</title></head><body>")
            out.write(body)
            out.write("</body></html>")
        dumped = subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                                 "--user-data-dir=" + os.path.join(folder, "profile"), "--dump-dom",
                                 "file://" + page], check=True, capture_output=True, text=True, timeout=120).stdout
    dom = html5lib.parse(dumped)
    lines = rows_of(dom)
    if update:
        with open(EXPECTED, "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")
        print("wrote", EXPECTED)
        return 0
    with open(EXPECTED, encoding="utf-8") as given:
        expected = given.read().splitlines()
    if lines != expected:
        import difflib
        sys.stdout.writelines(l + "\n" for l in difflib.unified_diff(expected, lines, "expected", "got", lineterm=""))
        return 1
    print(len(lines), "elements as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
