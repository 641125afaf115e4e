#!/usr/bin/env python3
"""Checks the skin table against the design documents that name skin files.

Every quoted file name ending in .png, .gif or .ico in the Markdown files of
the given folder must have a line in data/skins/skins.txt; "icon\\x.png",
"icon//x.png" and "icon/x.png" are the same file. Prints each name that is
missing and exits with 1 when there is one; table lines that no document
names (keyboard pictures of the layouts, for example) are listed as well
but do not fail.

Run: python3 scripts/check-skin-names.py <folder of design documents>
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TABLE = ROOT / "data" / "skins" / "skins.txt"
QUOTED_NAME = re.compile(r'"([^" ]*\.(?:png|gif|ico))"')


def normalised(name):
    return re.sub(r"[\\/]+", "/", name)


def table_names():
    names = set()
    for line in TABLE.read_text(encoding="utf-8").splitlines():
        fields = line.split("#", 1)[0].split()
        if fields:
            names.add(normalised(fields[0]))
    return names


def document_names(folder):
    names = {}
    for document in sorted(Path(folder).glob("*.md")):
        for match in QUOTED_NAME.finditer(document.read_text(encoding="utf-8")):
            names.setdefault(normalised(match.group(1)), document.name)
    return names


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    named = document_names(sys.argv[1])
    if not named:
        sys.exit("no skin file names found in " + sys.argv[1])
    listed = table_names()
    missing = sorted(set(named) - listed)
    for name in missing:
        print(f"missing from {TABLE.relative_to(ROOT)}: {name} (named in {named[name]})")
    for name in sorted(listed - set(named)):
        print(f"listed but not named in the documents: {name}")
    print(f"{len(named)} names in the documents, {len(listed)} in the table, {len(missing)} missing")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
