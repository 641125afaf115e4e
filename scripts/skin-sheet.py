#!/usr/bin/env python3
"""Writes the contact sheet of the skin set: every file of the skin table as
the build rendered it, at 100 % on a neutral checkerboard, with its name and
frames, in table order. GIFs show their frames side by side, the icon its
sizes; only pictures wider than the sheet's column are shown smaller (and
say so).

Run: python3 scripts/skin-sheet.py <program folder> <sheet.png>
(the build's target skin_sheet does this for build/bin into build/skin-sheet.png)
"""
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TABLE = ROOT / "data" / "skins" / "skins.txt"
CONVERT = "/usr/bin/convert"  # ImageMagick's own, not a stand-in earlier on PATH
SHEET_WIDTH = 1400
LARGEST = 1000  # pictures wider than this are halved until they fit
FONT = "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf"


def table():
    for line in TABLE.read_text(encoding="utf-8").splitlines():
        fields = line.split("#", 1)[0].split()
        if fields:
            yield fields[0], fields[3]


def magick(*args):
    subprocess.run([CONVERT, *map(str, args)], check=True)


def size_of(path):
    out = subprocess.run(["/usr/bin/identify", "-format", "%w %h\n", str(path)],
                         check=True, capture_output=True, text=True).stdout.split()
    return int(out[0]), int(out[1])


def tile(skin_dir, name, frames, work, index):
    source = skin_dir / name
    picture = work / f"p{index}.png"
    if name.endswith(".gif"):
        # Four frames a row, so an animation is shown at its own size.
        frame_tiles = work / f"g{index}-%02d.png"
        magick(source, "-coalesce", "+adjoin", frame_tiles)
        frames_made = sorted(work.glob(f"g{index}-*.png"))
        rows = [frames_made[i:i + 4] for i in range(0, len(frames_made), 4)]
        row_files = []
        for r, row in enumerate(rows):
            row_file = work / f"g{index}-row{r}.png"
            magick(*row, "-background", "none", "-splice", "4x4", "+append", row_file)
            row_files.append(row_file)
        magick(*row_files, "-background", "none", "-gravity", "west", "-append", picture)
    elif name.endswith(".ico"):
        magick(source, "-background", "none", "-splice", "6x0", "-gravity", "south", "+append", picture)
    else:
        magick(source, picture)
    width, _ = size_of(picture)
    scale = 100
    while width * scale // 100 > LARGEST:
        scale //= 2
    if scale != 100:
        magick(picture, "-resize", f"{scale}%", picture)
    caption = f"{name}   {frames} frame{'s' if frames != '1' else ''}"
    if name.endswith(".ico"):
        caption = f"{name}   16 to 256 pixels"
    if "x" in frames:
        caption = f"{name}   grid {frames}"
    if scale != 100:
        caption += f"   (shown at {scale} %%)"  # %% is ImageMagick's escape of %
    out = work / f"t{index}.png"
    magick(picture, "-bordercolor", "none", "-border", "6",
           "(", "-size", "x", "-background", "none", "-fill", "#F0F0F0", "-font", FONT,
           "-pointsize", "12", f"label:{caption}", ")",
           "-gravity", "west", "-background", "none", "-append",
           "-bordercolor", "none", "-border", "8", out)
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    skin_dir = Path(sys.argv[1]) / "skins" / "theme1"
    sheet = Path(sys.argv[2])
    with tempfile.TemporaryDirectory() as folder:
        work = Path(folder)
        tiles = [tile(skin_dir, name, frames, work, i) for i, (name, frames) in enumerate(table())]
        rows, row, row_width = [], [], 0
        for t in tiles:
            width, _ = size_of(t)
            if row and row_width + width > SHEET_WIDTH:
                rows.append(row)
                row, row_width = [], 0
            row.append(t)
            row_width += width
        rows.append(row)
        strips = []
        for i, r in enumerate(rows):
            strip = work / f"r{i}.png"
            magick(*r, "-background", "none", "-gravity", "north", "+append", strip)
            strips.append(strip)
        body = work / "body.png"
        magick(*strips, "-background", "none", "-gravity", "west", "-append", body)
        width, height = size_of(body)
        checker = work / "checker.png"
        magick("-size", "16x16", "xc:#3C3C3C", "-fill", "#505050",
               "-draw", "rectangle 0,0 7,7", "-draw", "rectangle 8,8 15,15", checker)
        magick("-size", f"{width}x{height}", f"tile:{checker}", body, "-compose", "over", "-composite", sheet)
    print(f"wrote {sheet}")


if __name__ == "__main__":
    main()
