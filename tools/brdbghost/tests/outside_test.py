"""The window's "View in ..." buttons start the outside browser of the
settings file with an argument vector: the page's address, without its
fragment, is its one argument however many "&" and blanks it holds (no
shell reads it). Of the settings file's browsers only the first "Count"
are read; the end of the session writes every browser back."""
import configparser
import os
import stat
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixture  # noqa: E402


def fake_browser(path, out):
    """A program that writes how many arguments it got and each one."""
    with open(path, "w") as script:
        script.write("#!/bin/sh\nprintf '%%s\\n' \"$#\" \"$@\" > '%s.part' && mv '%s.part' '%s'\n" % (out, out, out))
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


def main():
    args = fixture.arguments()

    work = fixture.fresh_folder(args.work)
    config = os.path.join(work, "config")
    os.makedirs(config)
    firefox, opera = os.path.join(work, "firefox"), os.path.join(work, "opera")
    fake_browser(firefox, firefox + ".out")
    # Count 2: Internet Explorer and Firefox are read, Opera (third) is not.
    with open(os.path.join(config, "BRNDebug3.ini"), "w") as ini:
        ini.write("[Browsers]\nCount=2\n[Browser1]\nPath=%s\nTitle=Firefox\n"
                  "[Browser2]\nPath=%s\nTitle=Opera\n" % (firefox, opera))
    server, base = fixture.serve(args.data)
    try:
        url = base + "index.htm?a=1&b=two%20words#part"
        for title in ("Firefox",):
            lines = fixture.launch(args, work, url, ["--open-in", title, "--screenshot",
                                                     os.path.join(work, title + ".png")], config=config)
            assert "opened in " + title in lines, "no View in " + title
        out = firefox + ".out"
        # The started program writes its file on its own time.
        for _ in range(200):
            if os.path.exists(out):
                break
            subprocess.run(["sleep", "0.05"])
        with open(out) as text:
            lines = text.read().splitlines()
        assert lines == ["1", base + "index.htm?a=1&b=two%20words"], "Firefox got %r" % lines
        saved = configparser.ConfigParser()
        saved.read(os.path.join(config, "BRNDebug3.ini"))
        assert saved.get("Browsers", "Count") == "5", "every browser is written back"
        assert saved.get("Browser1", "Path") == firefox
        assert saved.get("Browser2", "Path") != opera, "a browser past Count was read"
    finally:
        server.shutdown()
    print("ok")


if __name__ == "__main__":
    main()
