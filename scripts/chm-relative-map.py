#!/usr/bin/env python3
"""Makes the context map of a compiled help file name its topics by the file's
own paths:  chm-relative-map.py FILE.chm STAGE_DIR

chmcmd stores every context target of the map (#IVB, whose targets are
strings of #STRINGS) as the absolute path of the folder it compiled in
("/…/stage/topics/card.htm"). Another viewer then finds no topic for a
context number, and the file tells the build machine's folders. This
rewrites each such target in place as the topic's path inside the file
("topics/card.htm", the rest of the old string filled with NULs, so that no
other offset into #STRINGS moves), and stores the new #STRINGS uncompressed
at the end of the file: its directory entry moves to section 0 and keeps its
byte length (a leading 0x80 byte pads a shorter number), the header's file
size grows. Every target must lie in STAGE_DIR and name an object of the
file; anything else stops the build.
"""
import os
import struct
import subprocess
import sys
import tempfile


def fail(message):
    sys.exit(f"chm-relative-map: {message}")


def read_encint(data, pos):
    value = 0
    for _ in range(9):
        byte = data[pos]
        pos += 1
        value = value << 7 | (byte & 0x7F)
        if not byte & 0x80:
            return value, pos
    fail("bad number in the directory")


def encint(value, width):
    """The number in at least `width` bytes (leading 0x80 bytes pad it)."""
    groups = [value & 0x7F]
    value >>= 7
    while value:
        groups.append(value & 0x7F)
        value >>= 7
    groups += [0] * (width - len(groups))
    groups.reverse()
    return bytes(g | 0x80 for g in groups[:-1]) + bytes(groups[-1:])


def directory(data):
    """(name, section, offset, length, entry start, entry end) of every listing entry."""
    if data[:4] != b"ITSF" or struct.unpack_from("<I", data, 4)[0] != 3:
        fail("not a help file of version 3")
    dir_offset = struct.unpack_from("<Q", data, 0x48)[0]
    if data[dir_offset : dir_offset + 4] != b"ITSP":
        fail("no directory")
    chunk_size = struct.unpack_from("<I", data, dir_offset + 0x10)[0]
    chunks = struct.unpack_from("<I", data, dir_offset + 0x2C)[0]
    entries = []
    for i in range(chunks):
        at = dir_offset + 0x54 + i * chunk_size
        if data[at : at + 4] != b"PMGL":
            continue
        end = at + chunk_size - struct.unpack_from("<I", data, at + 4)[0]
        pos = at + 20
        while pos < end:
            start = pos
            length, pos = read_encint(data, pos)
            name = bytes(data[pos : pos + length])
            pos += length
            section, pos = read_encint(data, pos)
            offset, pos = read_encint(data, pos)
            size, pos = read_encint(data, pos)
            entries.append((name, section, offset, size, start, pos))
    return entries


def extract(chm, name):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "object")
        run = subprocess.run(["chmls", "extract", chm, name, out], capture_output=True, text=True)
        if run.returncode != 0 or not os.path.exists(out):
            fail(f"cannot read {name}: {run.stdout}{run.stderr}")
        with open(out, "rb") as f:
            return f.read()


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: chm-relative-map.py FILE.chm STAGE_DIR")
    chm, stage = sys.argv[1], os.path.realpath(sys.argv[2])
    prefix = (stage.rstrip("/") + "/").encode()
    with open(chm, "rb") as f:
        data = bytearray(f.read())
    entries = {e[0]: e for e in directory(data)}
    if b"/#IVB" not in entries:
        return  # no context map
    if b"/#STRINGS" not in entries:
        fail("a context map without #STRINGS")

    ivb = extract(chm, "/#IVB")
    strings = bytearray(extract(chm, "/#STRINGS"))
    if len(strings) != entries[b"/#STRINGS"][3]:
        fail("#STRINGS read short")
    count = (len(ivb) - 4) // 8
    changed = False
    for i in range(count):
        _, offset = struct.unpack_from("<II", ivb, 4 + 8 * i)
        end = strings.find(b"\0", offset)
        if offset >= len(strings) or end < 0:
            fail(f"context target {i} outside #STRINGS")
        target = bytes(strings[offset:end])
        if not target.startswith(b"/") and (b"/" + target) in entries:
            continue  # already the file's own path
        if not target.startswith(prefix):
            fail(f"context target {target!r} lies outside {stage}")
        topic = target[len(prefix) :]
        if b"/" + topic not in entries:
            fail(f"context target {topic!r} is no object of the file")
        strings[offset:end] = topic + b"\0" * (end - offset - len(topic))
        changed = True
    if not changed:
        return

    # The new #STRINGS goes at the end of the file, uncompressed.
    start, stop = entries[b"/#STRINGS"][4:6]
    data_offset = struct.unpack_from("<Q", data, 0x58)[0]
    new_offset = len(data) - data_offset
    old_entry = bytes(data[start:stop])
    name_length, at_name = read_encint(old_entry, 0)
    at_section = at_name + name_length
    _, at_offset = read_encint(old_entry, at_section)
    _, at_length = read_encint(old_entry, at_offset)
    entry = (
        old_entry[:at_section]
        + encint(0, at_offset - at_section)
        + encint(new_offset, at_length - at_offset)
        + old_entry[at_length:]
    )
    if len(entry) != len(old_entry):
        fail("the moved #STRINGS does not fit its directory entry")
    data[start:stop] = entry
    data += strings
    section0 = struct.unpack_from("<Q", data, 0x38)[0]
    struct.pack_into("<Q", data, section0 + 8, len(data))

    tmp = chm + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, chm)


if __name__ == "__main__":
    main()
