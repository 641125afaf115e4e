#!/usr/bin/env python3
"""Writes the zip archives the zip tests extract, into the folder given.

    make-test-zips.py <folder>

Names go in through ZipInfo and writestr, which keep them as given
(ZipFile.write would clean them). What zipfile cannot write (an encrypted
entry, a wrong CRC, sizes that disagree with the data, a local header that
disagrees with the directory) is made by patching the written bytes.
"""
import os
import struct
import sys
import zipfile

UNIX = 3
DOS = 0
DOS_TIME = (2024, 1, 2, 3, 4, 6)


def info(name, system=UNIX, mode=0o100644, dos=0, date_time=DOS_TIME, extra=b"",
         compress=zipfile.ZIP_STORED):
    entry = zipfile.ZipInfo(name, date_time)
    entry.create_system = system
    entry.external_attr = (mode << 16 | dos) if system == UNIX else dos
    entry.extra = extra
    entry.compress_type = compress
    return entry


def write(path, entries):
    with zipfile.ZipFile(path, "w") as archive:
        for entry, data in entries:
            archive.writestr(entry, data)


def ut_block(flags, *times, length=None):
    body = bytes([flags]) + b"".join(struct.pack("<i", t) for t in times)
    return struct.pack("<HH", 0x5455, len(body) if length is None else length) + body


# --- Patching written archives --------------------------------------------

LOCAL = {"flags": 6, "crc": 14, "usize": 22}
CENTRAL = {"flags": 8, "crc": 16, "usize": 24}


def headers(data):
    """(name, local header offset, central header offset) of every entry."""
    end = data.rindex(b"PK\x05\x06")
    count, _, directory = struct.unpack_from("<HII", data, end + 10)
    at = directory
    for _ in range(count):
        name_length, extra_length, comment_length = struct.unpack_from("<HHH", data, at + 28)
        local, = struct.unpack_from("<I", data, at + 42)
        yield data[at + 46:at + 46 + name_length].decode("cp437"), local, at
        at += 46 + name_length + extra_length + comment_length


def patch(path, name, field, change, local=True, central=True):
    data = bytearray(open(path, "rb").read())
    for entry, local_at, central_at in headers(bytes(data)):
        if entry != name:
            continue
        places = ([local_at + LOCAL[field]] if local else []) + ([central_at + CENTRAL[field]] if central else [])
        for place in places:
            size = 2 if field == "flags" else 4
            fmt = "<H" if size == 2 else "<I"
            value, = struct.unpack_from(fmt, data, place)
            struct.pack_into(fmt, data, place, change(value))
    open(path, "wb").write(bytes(data))


def patch_name_byte(path, name, index, byte):
    data = bytearray(open(path, "rb").read())
    for entry, local_at, central_at in headers(bytes(data)):
        if entry == name:
            data[local_at + 30 + index] = byte
            data[central_at + 46 + index] = byte
    open(path, "wb").write(bytes(data))


# --- The archives ---------------------------------------------------------

def names(folder):
    hostile = ["C:x\\a.exe", "\\a.exe", "x/../../a.exe", "..\\a", "x\\..\\..\\..\\a", "\\\\srv\\share\\a",
               "..", "CON", "x\\aux.txt", "C:\\..\\..\\b.txt", "/..\\../c.txt", "y/./../d.txt"]
    write(os.path.join(folder, "names.zip"),
          [(info("before.txt"), b"before")] + [(info(name), name.encode()) for name in hostile] +
          [(info("after.txt"), b"after")])


def stored_names(folder):
    path = os.path.join(folder, "stored-names.zip")
    write(path, [(info("caf?.txt"), b"ansi"), (info("n" * 300), b"long")])
    # zipfile would store a non-ASCII name as UTF-8 and flag it; the program's
    # archives carry ANSI names.
    patch_name_byte(path, "caf?.txt", 3, 0xE9)


def attributes(folder):
    write(os.path.join(folder, "attributes.zip"), [
        (info("unix-0444.txt", mode=0o100444), b"r"),
        (info("unix-0644.txt", mode=0o100644), b"rw"),
        (info("dos-21.txt", system=DOS, dos=0x21), b"read-only"),
        (info("dos-22.txt", system=DOS, dos=0x22), b"hidden"),
        (info("dos-24.txt", system=DOS, dos=0x24), b"system"),
        (info("d/", mode=0o40755, dos=0x10), b""),
        (info("d/f.txt"), b"in d"),
        (info("e/g/", mode=0o40755, dos=0x10), b""),
    ])


WRITE, ACCESS, CREATION = 1700000000, 1710000000, 1690000000


def times(folder):
    write(os.path.join(folder, "times.zip"), [
        (info("dos.txt"), b"dos"),
        (info("ut7.txt", extra=ut_block(7, WRITE, ACCESS, CREATION)), b"ut7"),
        (info("ut3.txt", extra=ut_block(3, WRITE)), b"ut3"),
        # The block names three times but holds one; the bytes after it are
        # another block and must not be read as times.
        (info("ut-short.txt", extra=ut_block(7, WRITE) + struct.pack("<HHii", 0xCAFE, 8, ACCESS, CREATION)),
         b"short block"),
        # The block's length runs past the end of the extra field.
        (info("ut-overrun.txt", extra=ut_block(7, WRITE, length=13)), b"overrun"),
    ])


def damaged(folder):
    path = os.path.join(folder, "damaged.zip")
    text = b"The quick brown fox jumps over the lazy dog. " * 40
    deflated = zipfile.ZIP_DEFLATED
    write(path, [
        (info("good1.txt"), b"first"),
        (info("encrypted.txt"), text),
        (info("cut-short.txt", compress=deflated), text),
        (info("wrong-crc.txt", compress=deflated), text),
        (info("too-long.txt", compress=deflated), text),
        (info("local-header.txt"), text),
        (info("good2.txt"), b"second"),
    ])
    patch(path, "encrypted.txt", "flags", lambda flags: flags | 1)
    patch(path, "cut-short.txt", "usize", lambda size: size + 100)
    patch(path, "wrong-crc.txt", "crc", lambda crc: crc ^ 0x5A5A5A5A)
    patch(path, "too-long.txt", "usize", lambda size: 100)
    patch(path, "local-header.txt", "crc", lambda crc: crc ^ 1, central=False)


def halved(folder):
    path = os.path.join(folder, "halved.zip")
    write(path, [(info("first.txt"), b"1" * 500), (info("second.txt"), b"2" * 500)])
    data = open(path, "rb").read()
    open(path, "wb").write(data[:len(data) // 2])


def end_record(data):
    return data.rindex(b"PK\x05\x06")


def unreachable_directories(folder):
    """Archives whose end record points at no directory the reader can walk."""
    entries = [(info("first.txt"), b"1" * 50), (info("second.txt"), b"2" * 50), (info("third.txt"), b"3" * 50)]
    # Cut inside the directory's size, and right after the disk numbers (the
    # entry counts are missing too).
    for name, kept in (("cut-record-size.zip", 12), ("cut-record-counts.zip", 6)):
        path = os.path.join(folder, name)
        write(path, entries)
        data = open(path, "rb").read()
        open(path, "wb").write(data[:end_record(data) + kept])
    path = os.path.join(folder, "empty-directory.zip")
    write(path, entries)
    data = bytearray(open(path, "rb").read())
    struct.pack_into("<I", data, end_record(data) + 12, 0)
    open(path, "wb").write(bytes(data))


def overclaimed(folder):
    """200 small entries; the end record claims 65,000."""
    path = os.path.join(folder, "overclaimed.zip")
    write(path, [(info(f"entry{number:03}.txt"), str(number).encode()) for number in range(200)])
    data = bytearray(open(path, "rb").read())
    struct.pack_into("<HH", data, end_record(data) + 8, 65000, 65000)
    open(path, "wb").write(bytes(data))


def plain(folder):
    write(os.path.join(folder, "plain.zip"), [
        (info("one.txt"), b"one"),
        (info("two.txt"), b"two"),
        (info("sub/three.txt", compress=zipfile.ZIP_DEFLATED), b"three" * 1000),
    ])


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for make in (names, stored_names, attributes, times, damaged, halved, unreachable_directories, overclaimed,
                 plain):
        make(folder)


if __name__ == "__main__":
    main()
