#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Attack from outside: mutated projects and old-format templates through the command-line tool.

Takes the program's own projects and templates (data/Data/**/*.prgi, the fuzz seeds) and old-format
".vlt" files (the legacy seeds plus a few written here), writes mutated copies of them into a temporary
folder (bit flips, inserted and removed bytes, stored lengths overwritten with huge values, truncation,
nesting bombs, huge declared sizes, long texts, SVG pictures that name files outside) and runs every file
through `vellumo-cli export FILE -o OUT.png --dpi 300` (and `vellumo-cli convert` for ".vlt", then an
export of what it wrote) with a time limit and an address-space limit. It reports:

  crash      the program died from a signal
  hang       it ran past the time limit and was killed
  memory     its peak resident size passed --rss-mb
  output     it failed (exit status not 0) yet an output file exists
  leftover   its private temporary folder was left behind
  outside    it opened the planted picture or the named pipe that the crafted SVG pictures name

Opens of the planted files are seen through inotify. Peak RSS is ru_maxrss of the finished child as wait4 returns it (what `/usr/bin/time -f %M` prints).
Nothing here uses the network. It is not part of `make test`: run it by hand against a release build,

    fuzz/outside/run.py --cli build/src/apps/vellumo-cli/vellumo-cli

and it exits 1 when it found anything. --keep keeps the work folder for reproducing a finding.
"""
import argparse
import ctypes
import os
import random
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

# ------------------------------------------------------------------ container bytes


def u16(text):
    return text.encode("utf-16-le", "surrogatepass")


def entry(name, content):
    return struct.pack("<i", len(name)) + u16(name) + struct.pack("<q", len(content)) + content


def container(entries, xml):
    return entries + struct.pack("<i", len(xml)) + u16(xml) + struct.pack("<q", len(entries))


def split_container(data):
    """(entries bytes, document text) of a well-formed container, or None."""
    if len(data) < 12:
        return None
    (pos,) = struct.unpack_from("<q", data, len(data) - 8)
    if pos < 0 or pos + 4 > len(data) - 8:
        return None
    (count,) = struct.unpack_from("<i", data, pos)
    if count < 0 or pos + 4 + 2 * count > len(data) - 8:
        return None
    return data[:pos], data[pos + 4:pos + 4 + 2 * count].decode("utf-16-le", "replace")


# ------------------------------------------------------------------ mutations


def bit_flips(rng, data):
    b = bytearray(data)
    for _ in range(rng.randint(1, 16)):
        i = rng.randrange(len(b))
        b[i] ^= 1 << rng.randrange(8)
    return bytes(b)


def insert_bytes(rng, data):
    i = rng.randrange(len(data) + 1)
    return data[:i] + bytes(rng.randrange(256) for _ in range(rng.randint(1, 64))) + data[i:]


def remove_bytes(rng, data):
    i = rng.randrange(len(data))
    return data[:i] + data[i + rng.randint(1, 64):]


def truncate(rng, data):
    return data[:rng.randrange(len(data))]


HUGE_INTS = [0x7FFFFFFF, -1, -0x80000000, 0x40000000, 0x7FFFFFF0]
HUGE_LONGS = [0x7FFFFFFFFFFFFFFF, -1, 1 << 62, 1 << 40, 0xFFFFFFFF]


def huge_length(rng, data):
    """A stored length overwritten: the trailer, the document's length or an entry's size or name length."""
    b = bytearray(data)
    parts = split_container(data)
    choice = rng.randrange(4)
    if choice == 0 or parts is None:
        struct.pack_into("<q", b, len(b) - 8, rng.choice(HUGE_LONGS))
    elif choice == 1:
        struct.pack_into("<i", b, len(parts[0]), rng.choice(HUGE_INTS))
    elif choice == 2 and len(parts[0]) >= 4:
        struct.pack_into("<i", b, 0, rng.choice(HUGE_INTS))  # the first entry's name length
    else:
        # The first entry's size, when there is one.
        if len(parts[0]) >= 12:
            (n,) = struct.unpack_from("<i", b, 0)
            at = 4 + 2 * n
            if 0 <= at <= len(parts[0]) - 8:
                struct.pack_into("<q", b, at, rng.choice(HUGE_LONGS))
                return bytes(b)
        struct.pack_into("<q", b, len(b) - 8, rng.choice(HUGE_LONGS))
    return bytes(b)


def retag(xml, tag, value):
    """Every <tag>…</tag> given value."""
    out, start = [], 0
    open_, close = "<%s>" % tag, "</%s>" % tag
    while True:
        i = xml.find(open_, start)
        if i < 0:
            break
        j = xml.find(close, i)
        if j < 0:
            break
        out.append(xml[start:i + len(open_)] + str(value))
        start = j
    out.append(xml[start:])
    return "".join(out)


def add_layers(xml, layers):
    end = xml.rfind("</DataBase>")
    return xml[:end] + layers + xml[end:] if end >= 0 else xml + layers


def rect(tag, x2, y2, layid=900):
    return ("<%d><PosX>0</PosX><PosY>0</PosY><PosX2>%d</PosX2><PosY2>%d</PosY2><Opas>255</Opas><Fill>-1</Fill>"
            "<Color>clRed</Color><Outline>-1</Outline><OutWidth>3</OutWidth><OutColor>clBlack</OutColor>"
            "<LayID>%d</LayID></%d>" % (tag, x2, y2, layid, tag))


def line(tag, x2, y2):
    return ("<%d><PosX>0</PosX><PosY>0</PosY><PosX2>%d</PosX2><PosY2>%d</PosY2><Opas>255</Opas>"
            "<Color>clBlack</Color><Width>5</Width><LayID>800</LayID></%d>" % (tag, x2, y2, tag))


def text(tag, body, x2=280, y2=40):
    return ("<%d><PosX>10</PosX><PosY>10</PosY><PosX2>%d</PosX2><PosY2>%d</PosY2><Opas>255</Opas>"
            "<Size>400</Size><Font_name>DejaVu Sans</Font_name><Font_color>clBlack</Font_color>"
            "<Text>%s</Text></%d>" % (tag, x2, y2, body, tag))


def picture(tag, begin, x2=200, y2=150):
    return ("<%d><PosX>0</PosX><PosY>0</PosY><PosX2>%d</PosX2><PosY2>%d</PosY2><Opas>255</Opas>"
            "<LayID>300</LayID><IsCat>0</IsCat><ImageLayer>x<BeginPos>%d</BeginPos></ImageLayer></%d>"
            % (tag, x2, y2, begin, tag))


BLANK = ("<?xml version=\"1.0\" encoding=\"UTF-16\"?><DataBase><Back><Ver>815</Ver><Width>90</Width>"
         "<Height>50</Height><Kind>Solid</Kind><Color>clWhite</Color><Polem>3</Polem></Back></DataBase>")


def svg_pictures(work):
    """SVG texts that name files outside, one of them a named pipe."""
    planted = work / "planted.png"
    planted.write_bytes(bytes.fromhex("89504e470d0a1a0a0000000d49484452000000010000000108020000009077"
                                      "53de0000000c4944415408d763f8cfc000000301010018dd8db00000000049454e44ae426082"))
    fifo = work / "pipe.png"
    if not fifo.exists():
        os.mkfifo(fifo)
    head = '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="100" height="100">'
    refs = [
        '<image href="%s" width="100" height="100"/>' % planted,
        '<image xlink:href="file://%s" width="100" height="100"/>' % planted,
        '<image href="%s" width="100" height="100"/>' % fifo,
        '<image href="../../../../../../%s" width="100" height="100"/>' % planted,
        '<image href="/dev/zero" width="100" height="100"/>',
        '<image href="/proc/self/environ" width="100" height="100"/>',
        '<use xlink:href="%s#a"/>' % planted,
        '<style>@import url("%s");</style><rect width="10" height="10"/>' % fifo,
        '<image href="http://127.0.0.1:9/x.png" width="100" height="100"/>',
        '<rect width="100000000" height="100000000" fill="url(#p)"/>',
    ]
    return [(head + r + "</svg>").encode() for r in refs]


def project_attacks(work):
    """Crafted projects: bombs and huge declared sizes, each a small file."""
    out = {}
    out["nest200k"] = container(b"", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><DataBase>" + "<a>" * 200000
                                + "</a>" * 200000 + "</DataBase>")
    out["nest300"] = container(b"", BLANK.replace("</DataBase>", "<a>" * 300 + "</a>" * 300 + "</DataBase>"))
    out["unclosed"] = container(b"", BLANK[:-len("</DataBase>")] + "<a>" * 5000)
    out["card2000"] = container(b"", retag(retag(BLANK, "Width", 2000), "Height", 2000))
    out["card2g"] = container(b"", retag(retag(BLANK, "Width", 2 ** 31 - 1), "Height", 2 ** 31 - 1))
    out["card-neg"] = container(b"", retag(retag(BLANK, "Width", -5), "Height", 0))
    out["rect30x"] = container(b"", add_layers(BLANK, rect(901, 300 * 30, 166 * 30)))
    out["rect3x30"] = container(b"", add_layers(BLANK, rect(901, 9000, 5000) + rect(902, 9000, 5000, 500)
                                                + rect(903, -9000, -5000)))
    out["rect-max"] = container(b"", add_layers(BLANK, rect(901, 2 ** 31 - 1, 2 ** 31 - 1)))
    out["line30x"] = container(b"", add_layers(BLANK, line(801, 9000, 5000)))
    out["line-max"] = container(b"", add_layers(BLANK, line(801, 2 ** 31 - 1, -2 ** 31)))
    out["text1m"] = container(b"", add_layers(BLANK, text(21, "W" * 1000000)))
    out["text1m-lines"] = container(b"", add_layers(BLANK, text(21, "x&#10;" * 200000)))
    out["text-wide"] = container(b"", add_layers(BLANK, text(21, "W" * 3000, 2 ** 30, 2 ** 30)))
    out["contact1m"] = container(b"", BLANK.replace("</DataBase>", "<Data><vnCompany>" + "Ж" * 1000000
                                                    + "</vnCompany></Data></DataBase>"))
    out["many-layers"] = container(b"", add_layers(BLANK, "".join(rect(901 + i, 9000, 5000) for i in range(99))))
    out["attr-bomb"] = container(b"", BLANK.replace("<Back>", "<Back " + " ".join("a%d=\"1\"" % i
                                                                                  for i in range(100000)) + ">"))
    for k, svg in enumerate(svg_pictures(work)):
        name = "logo.svg" if k % 2 == 0 else "logo.png"
        ent = entry(name, svg)
        out["svg%02d" % k] = container(ent, add_layers(BLANK, picture(301, 0)))
    # A picture whose entry claims a huge size, and one used a thousand times.
    png = (work / "planted.png").read_bytes()
    ent = entry("a.png", png)
    out["pic-reuse"] = container(ent, add_layers(BLANK, "".join(picture(301 + i, 0) for i in range(99))))
    out["pic-huge"] = container(entry("a.png", png)[:-len(png) - 8] + struct.pack("<q", 1 << 40) + png,
                                add_layers(BLANK, picture(301, 0)))
    big = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000000\" height=\"1000000\"><rect width=\"10\" height=\"10\"/></svg>"
    out["svg-huge"] = container(entry("b.svg", big.encode()), add_layers(BLANK, picture(301, 0, 9000, 5000)))
    return out


LEGACY = [
    b"[Back]\r\nKind=Solid\r\nColor=clRed\r\n",
    b"[Project]\r\nWidth=2000\r\nHeight=2000\r\n[Back]\r\nKind=Solid\r\nColor=clWhite\r\n",
    b"[Project]\r\nWidth=2147483647\r\nHeight=-1\r\n[Back]\r\nKind=Two\r\nColor1=clRed\r\nColor2=clBlue\r\n",
    b"[901]\nLayID=900\nPosX=0\nPosY=0\nPosX2=9000\nPosY2=5000\nFill=1\nColor=clRed\n",
    b"[801]\nLayID=800\nPosX=0\nPosY=0\nPosX2=2147483647\nPosY2=2147483647\n",
    b"[21]\nFont_name=DejaVu Sans\nSize=500\nText=" + b"W" * 1000000 + b"\n",
    b"[Data]\r\nvnCompany=" + "Ж".encode("cp1251") * 100000 + b"\r\n",
    b"[301]\nLayID=300\nImage=/etc/passwd\nIsCrop=1\nCropTop=2147483647\n",
    b"[301]\nLayID=300\nImage=../../../../etc/hostname\n",
    b"[10]\nPosX=150\nPosY=60\nSize=2147483647\nFont_name=DejaVu Sans\n",
    b"\xef\xbb\xbf[Back]\nKind=File\nFile=/dev/zero\n",
    b"\xff\xfe" + "[Back]\r\nKind=Solid\r\n".encode("utf-16-le"),
    b"".join(b"[%d]\nLayID=900\nPosX2=9000\nPosY2=5000\n" % (901 + i) for i in range(99)),
    b"[" * 100000,
    b"=" * 200000 + b"\n",
]


def legacy_seeds():
    seeds = list(LEGACY)
    for p in sorted((ROOT / "fuzz/corpus/fuzz_legacy").glob("*")):
        seeds.append(p.read_bytes())
    return seeds


def mutate(rng, data, is_container):
    ops = [bit_flips, insert_bytes, remove_bytes, truncate]
    if is_container:
        ops.append(huge_length)
    op = rng.choice(ops)
    return op.__name__, op(rng, data) if data else b"x"


def text_mutate(rng, data):
    """An old-format file with one value replaced by a huge or odd one."""
    lines = data.split(b"\n")
    i = rng.randrange(len(lines))
    if b"=" in lines[i]:
        key = lines[i].split(b"=", 1)[0]
        value = rng.choice([b"2147483647", b"-2147483648", b"99999999999999999999", b"1e308", b"nan",
                            b"$FFFFFFFF", b"\xff\xfe\x00", b"A" * 100000])
        lines[i] = key + b"=" + value
    return b"\n".join(lines)


# ------------------------------------------------------------------ running


class OpenWatch:
    """Counts opens of a few files (inotify IN_OPEN)."""

    def __init__(self, paths):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        for path in paths:
            self.libc.inotify_add_watch(self.fd, os.fsencode(str(path)), 0x20)  # IN_OPEN

    def opens(self):
        n = 0
        while True:
            try:
                chunk = os.read(self.fd, 4096)
            except BlockingIOError:
                return n
            at = 0
            while at < len(chunk):
                _, mask, _, length = struct.unpack_from("iIII", chunk, at)
                n += 1 if mask & 0x20 else 0
                at += 16 + length



class Result:
    def __init__(self, status, rss_kb, timed_out, stderr):
        self.status, self.rss_kb, self.timed_out, self.stderr = status, rss_kb, timed_out, stderr


def run(cmd, env, seconds, as_bytes):
    def limits():
        resource.setrlimit(resource.RLIMIT_AS, (as_bytes, as_bytes))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        os.nice(10)
        os.setsid()

    err = tempfile.TemporaryFile()
    proc = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                            preexec_fn=limits)
    timed_out = threading.Event()

    def kill():
        timed_out.set()
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    timer = threading.Timer(seconds, kill)
    timer.start()
    _, status, usage = os.wait4(proc.pid, 0)
    timer.cancel()
    proc.returncode = 0
    err.seek(0)
    return Result(status, usage.ru_maxrss, timed_out.is_set(), err.read().decode("utf-8", "replace")[-400:])


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cli", default=str(ROOT / "build/src/apps/vellumo-cli/vellumo-cli"))
    ap.add_argument("--count", type=int, default=400, help="mutated files besides the crafted ones")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--as-mb", type=int, default=1536, help="address-space limit of each run")
    ap.add_argument("--rss-mb", type=int, default=300, help="peak resident size reported above this")
    ap.add_argument("--keep", action="store_true", help="keep the work folder")
    ap.add_argument("--only", help="run only the files whose name contains this")
    args = ap.parse_args()

    cli = Path(args.cli).resolve()
    if not cli.exists():
        sys.exit("no command-line tool at %s (build the vellumo-cli target)" % cli)
    rng = random.Random(args.seed)
    work = Path(tempfile.mkdtemp(prefix="vellumo-attack-"))
    inputs, outputs = work / "in", work / "out"
    inputs.mkdir()
    outputs.mkdir()

    # Seeds: a fixed sample of the shipped projects and templates, and the fuzz seeds.
    shipped = sorted((ROOT / "data/Data").rglob("*.prgi"))
    shipped = rng.sample(shipped, min(40, len(shipped)))
    shipped += sorted((ROOT / "fuzz/corpus/fuzz_project").glob("*"))
    project_seeds = [p.read_bytes() for p in shipped]
    old_seeds = legacy_seeds()

    files = []  # (name, bytes)
    for name, data in project_attacks(work).items():
        files.append(("craft-%s.prgi" % name, data))
    for k, data in enumerate(LEGACY):
        files.append(("craft-old%02d.vlt" % k, data))
    for k in range(args.count):
        if k % 4 == 3:
            seed = rng.choice(old_seeds)
            if rng.random() < 0.5:
                how, data = "value", text_mutate(rng, seed)
            else:
                how, data = mutate(rng, seed, False)
            files.append(("mut%03d-%s.vlt" % (k, how), data))
        else:
            seed = rng.choice(project_seeds)
            how, data = mutate(rng, seed, True)
            files.append(("mut%03d-%s.prgi" % (k, how), data))
    if args.only:
        files = [f for f in files if args.only in f[0]]

    home = work / "home"
    tmp = work / "tmp"
    findings = {"crash": [], "hang": [], "memory": [], "output": [], "leftover": [], "outside": []}
    watch = OpenWatch([work / "planted.png", work / "pipe.png"])
    tried = 0
    succeeded = 0
    peak = (0, "")
    for name, data in files:
        path = inputs / name
        path.write_bytes(data)
        steps = []
        if name.endswith(".vlt"):
            steps.append(("convert", [str(cli), "convert", str(path)], [path.with_suffix(".prgi")]))
            steps.append(("export", [str(cli), "export", str(path.with_suffix(".prgi")), "-o",
                                     str(outputs / (name + ".png")), "--dpi", "300"], None))
        else:
            steps.append(("export", [str(cli), "export", str(path), "-o", str(outputs / (name + ".png")),
                                     "--dpi", "300"], None))
        for what, cmd, produced in steps:
            if what == "export" and name.endswith(".vlt") and not Path(cmd[2]).exists():
                continue
            for d in (home, tmp):
                shutil.rmtree(d, ignore_errors=True)
                d.mkdir()
            for old in outputs.iterdir():
                old.unlink()
            env = {"PATH": "/usr/bin:/bin", "HOME": str(home), "TMPDIR": str(tmp), "LANG": "C.UTF-8",
                   "QT_QPA_PLATFORM": "offscreen", "XDG_RUNTIME_DIR": str(tmp),
                   "XDG_CONFIG_HOME": str(home / ".config"), "XDG_CACHE_HOME": str(home / ".cache")}
            tried += 1
            watch.opens()
            # Named before the run: an outside read belongs to this step, not to the one before it.
            label = "%s %s" % (what, name)
            r = run(cmd, env, args.seconds, args.as_mb << 20)
            if watch.opens():
                findings["outside"].append(label)
            if r.rss_kb > peak[0]:
                peak = (r.rss_kb, label)
            if r.timed_out:
                findings["hang"].append(label)
            elif os.WIFSIGNALED(r.status):
                findings["crash"].append("%s: signal %d %s" % (label, os.WTERMSIG(r.status), r.stderr[-200:]))
            if r.rss_kb > args.rss_mb * 1024:
                findings["memory"].append("%s: %d MB" % (label, r.rss_kb // 1024))
            failed = r.timed_out or os.WIFSIGNALED(r.status) or os.WEXITSTATUS(r.status) != 0
            succeeded += 0 if failed else 1
            written = [p.name for p in outputs.iterdir()] + [p.name for p in (produced or []) if p.exists()]
            if failed and written:
                findings["output"].append("%s: %s" % (label, ", ".join(written)))
            left = [p.name for p in tmp.iterdir() if p.name.startswith("vellumo")]
            if left and not r.timed_out:
                findings["leftover"].append("%s: %s" % (label, ", ".join(left)))

    print("files: %d, runs: %d (%d succeeded, %d refused the file), peak RSS %d MB (%s)"
          % (len(files), tried, succeeded, tried - succeeded, peak[0] // 1024, peak[1]))
    for kind, items in findings.items():
        print("%-9s %d" % (kind, len(items)))
        for item in items:
            print("    " + item.replace("\n", " | "))
    if args.keep:
        print("work folder kept: %s" % work)
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if any(findings.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
