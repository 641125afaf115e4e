#!/usr/bin/env python3
"""Writes the program's language files from its one table of texts.

Each file is INI text with the one section "KB.DIALOG", in UTF-16LE with a
byte-order mark and CR LF line ends: the form that the system's
private-profile functions read on every Windows (they read no UTF-8).

Run: python3 scripts/make-language.py TABLE.tsv OUT_FOLDER
"""
import os
import sys

# Output file per language id, and the table column holding its texts.
LANGUAGES = {1033: "English", 2052: "Chinese"}
SECTION = "KB.DIALOG"
# The program reads a text into 260 UTF-16 units with its terminator: a
# longer one would show cut.
LONGEST_TEXT = 259


def read_table(path):
    rows = []
    header = None
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if header is None:
                header = cells
                continue
            if len(cells) != len(header):
                sys.exit(f"{path}:{number}: {len(cells)} columns, the header has {len(header)}")
            row = dict(zip(header, cells))
            if not row["id"].isdigit():
                sys.exit(f"{path}:{number}: id {row['id']!r} is not a number")
            for language in LANGUAGES.values():
                text = row[language]
                if not text or text != text.strip():
                    sys.exit(f"{path}:{number}: the {language} text is empty or has outer blanks")
                units = len(text.encode("utf-16-le")) // 2
                if units > LONGEST_TEXT:
                    sys.exit(f"{path}:{number}: the {language} text has {units} UTF-16 units, "
                             f"a language line holds {LONGEST_TEXT}")
            rows.append(row)
    ids = [int(row["id"]) for row in rows]
    if len(set(ids)) != len(ids):
        sys.exit(f"{path}: an id appears twice")
    return sorted(rows, key=lambda row: int(row["id"]))


def write_language(rows, column, out):
    lines = [f"[{SECTION}]"] + [f"{row['id']}={row[column]}" for row in rows]
    text = "\r\n".join(lines) + "\r\n"
    with open(out, "wb") as file:
        file.write(b"\xff\xfe" + text.encode("utf-16-le"))


def main():
    table, folder = sys.argv[1], sys.argv[2]
    rows = read_table(table)
    os.makedirs(folder, exist_ok=True)
    for lcid, column in LANGUAGES.items():
        write_language(rows, column, os.path.join(folder, f"{lcid}.lan"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
