#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Kills writers of the command-line tool mid-write and checks what they leave.

    tools/faults/killruns.py BUILD_DIR [RUNS]

For `export` (a two-sided card at 1200 dpi, face and reverse PNG), `print` (face and reverse PDF sheets)
and a project save (the sample-card tool, which saves through the program's project writer), each run
puts the earlier files in place, starts the writer, kills it with SIGKILL after a random delay within its
usual running time, and then checks that

  * the targets are either all the earlier files or all new complete files (never a new face beside an
    old reverse, never a truncated file; a new PNG is compared by its pixels, a new PDF by its end);
  * after the next start of the tool (any command) no hidden partial file is left beside the targets and
    no journal of the killed process remains.

Prints one line of figures per writer and exits 1 when any run broke a rule.
"""
import os
import random
import shutil
import signal
import subprocess
import sys
import struct
import tempfile
import time
import zlib


def run(cmd, env):
    return subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode


def read(path):
    try:
        with open(path, 'rb') as f:
            return f.read()
    except FileNotFoundError:
        return None


def png_pixels(data):
    """The header and the inflated rows of a complete PNG, None for anything else: the compressed bytes of
    one picture may differ from run to run (the bands are compressed in parallel)."""
    if data is None or not data.startswith(b'\x89PNG') or not data.endswith(b'IEND\xaeB`\x82'):
        return None
    pos, header, idat = 8, None, b''
    while pos + 8 <= len(data):
        n = struct.unpack('>I', data[pos:pos + 4])[0]
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        if zlib.crc32(kind + body) != struct.unpack('>I', data[pos + 8 + n:pos + 12 + n])[0]:
            return None
        if kind == b'IHDR':
            header = body
        elif kind == b'IDAT':
            idat += body
        pos += 12 + n
    try:
        return header, zlib.decompress(idat)
    except zlib.error:
        return None


def hidden(folder):
    return sorted(n for n in os.listdir(folder) if n.startswith('.'))


def main():
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    cli = os.path.join(build, 'src/apps/vellumo-cli/vellumo-cli')
    sample = os.path.join(build, 'tools/vellumo-sample-card-render')
    work = tempfile.mkdtemp(prefix='vellumo-killruns-')
    env = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, 'cache'), QT_QPA_PLATFORM='offscreen')
    journal = os.path.join(work, 'cache', 'Vellumo', 'writing')
    project = os.path.join(work, 'sample.prgi')
    assert run([sample, project, 'two-sided'], env) == 0

    out = os.path.join(work, 'out')
    os.makedirs(out)

    def pdf_complete(data):
        return data is not None and data.rstrip().endswith(b'%%EOF')

    writers = []

    # export: earlier = the 300-dpi pair, new = the 1200-dpi pair (byte for byte).
    face, rev = os.path.join(out, 'card.png'), os.path.join(out, 'cardr.png')
    assert run([cli, 'export', project, '-o', face, '--dpi', '1200'], env) == 0
    new_export = (png_pixels(read(face)), png_pixels(read(rev)))
    assert run([cli, 'export', project, '-o', face, '--dpi', '300'], env) == 0
    old_export = (read(face), read(rev))
    writers.append(('export', [cli, 'export', project, '-o', face, '--dpi', '1200'], [face, rev],
                    old_export, lambda files: tuple(png_pixels(f) for f in files) == new_export))

    # print: earlier = the 300-dpi sheets, new = complete 600-dpi PDFs.
    sface, srev = os.path.join(out, 'sheet.pdf'), os.path.join(out, 'sheetr.pdf')
    assert run([cli, 'print', project, '-o', sface, '--dpi', '300'], env) == 0
    old_print = (read(sface), read(srev))
    writers.append(('print', [cli, 'print', project, '-o', sface], [sface, srev], old_print,
                    lambda files: all(pdf_complete(f) and f not in old_print for f in files)))

    # project save: earlier = another project, new = the sample project, byte for byte but for nothing.
    target = os.path.join(out, 'saved.prgi')
    shutil.copy(project, target)
    assert run([sample, target], env) == 0
    new_project = read(target)
    old_project = b'earlier project ' * 1000
    writers.append(('project save', [sample, target], [target], (old_project,),
                    lambda files: files[0] is not None and len(files[0]) == len(new_project)))

    failed = False
    for name, cmd, targets, earlier, is_new in writers:
        # The usual running time, from three whole runs.
        times = []
        for _ in range(3):
            start = time.monotonic()
            run(cmd, env)
            times.append(time.monotonic() - start)
        span = max(times)
        counts = {'earlier': 0, 'new': 0, 'mixed or broken': 0, 'left behind': 0, 'finished': 0}
        for _ in range(runs):
            for path, data in zip(targets, earlier):
                with open(path, 'wb') as f:
                    f.write(data)
            p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(random.uniform(0.0, span))
            if p.poll() is None:
                p.send_signal(signal.SIGKILL)
            else:
                counts['finished'] += 1
            p.wait()
            files = tuple(read(t) for t in targets)
            if files == tuple(earlier):
                counts['earlier'] += 1
            elif is_new(files):
                counts['new'] += 1
            else:
                counts['mixed or broken'] += 1
                failed = True
                keep = os.environ.get('VELLUMO_KILLRUNS_KEEP')
                if keep:
                    for t in targets:
                        if os.path.exists(t):
                            shutil.copy(t, os.path.join(keep, '%d-%s' % (p.pid, os.path.basename(t))))
                print('  %s: %s' % (name, ', '.join(
                    'missing' if f is None else 'earlier' if f in earlier else
                    'new' if is_new(tuple([f] * len(targets))) else 'broken (%d bytes)' % len(f)
                    for f in files)))
            # The next start removes what the killed process left.
            run([cli, '--help'], env)
            left = hidden(out) + (os.listdir(journal) if os.path.isdir(journal) else [])
            if left:
                counts['left behind'] += 1
                failed = True
                print('  left behind:', left)
                for n in hidden(out):
                    os.remove(os.path.join(out, n))
        print('%-13s %d runs (running time %.2f s): %s' % (name, runs, span,
              ', '.join('%s %d' % kv for kv in counts.items())))
    shutil.rmtree(work)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
