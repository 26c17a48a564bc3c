#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs writers of the command-line tool on a nearly full file system and checks what they leave.

    tools/faults/fullruns.py BUILD_DIR SMALL_FS_FOLDER [STEPS]

SMALL_FS_FOLDER is an empty folder on a small file system of its own (a tmpfs of a few hundred KB, say
`mount -t tmpfs -o size=600k tmpfs /tmp/small`). For `export` (face and reverse PNG) and `print` (face and
reverse PDF sheets), each run puts the earlier files in place, fills the file system so that only a given
number of bytes stay free (STEPS values from nothing to room for both new files), runs the writer and
checks that

  * it exits 0 exactly when both new files are complete, and 1 otherwise, naming the system's reason;
  * the targets are either both the earlier files or both new complete files;
  * no hidden partial file is left beside them.

A last run puts the temporary copies of embedded pictures (XDG_CACHE_HOME) on the full file system and
checks that `export` exits 1 naming the picture and the folder. Exits 1 when any run broke a rule.
"""
import os
import shutil
import subprocess
import sys
import tempfile


def read(path):
    try:
        with open(path, 'rb') as f:
            return f.read()
    except FileNotFoundError:
        return None


def free_bytes(folder):
    st = os.statvfs(folder)
    return st.f_bavail * st.f_frsize


def fill(folder, leave):
    filler = os.path.join(folder, 'filler')
    if os.path.exists(filler):
        os.remove(filler)
    size = max(0, free_bytes(folder) - leave)
    with open(filler, 'wb') as f:
        chunk = b'\0' * 4096
        try:
            while size > 0:
                f.write(chunk[:min(size, 4096)])
                size -= 4096
        except OSError:
            pass


def main():
    build = os.path.abspath(sys.argv[1])
    small = os.path.abspath(sys.argv[2])
    steps = int(sys.argv[3]) if len(sys.argv) > 3 else 12
    cli = os.path.join(build, 'src/apps/vellumo-cli/vellumo-cli')
    sample = os.path.join(build, 'tools/vellumo-sample-card-render')
    work = tempfile.mkdtemp(prefix='vellumo-fullruns-')
    env = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, 'cache'), QT_QPA_PLATFORM='offscreen')
    project = os.path.join(work, 'sample.prgi')
    assert subprocess.run([sample, project, 'two-sided'], env=env).returncode == 0
    out = os.path.join(small, 'out')
    os.makedirs(out, exist_ok=True)

    def pdf_complete(data):
        return data is not None and data.rstrip().endswith(b'%%EOF')

    cases = []
    face, rev = os.path.join(out, 'card.png'), os.path.join(out, 'cardr.png')
    ref = os.path.join(work, 'ref.png')
    subprocess.run([cli, 'export', project, '-o', ref, '--dpi', '300'], env=env, capture_output=True)
    new_export = (read(ref), read(os.path.join(work, 'refr.png')))
    cases.append(('export', [cli, 'export', project, '-o', face, '--dpi', '300'], [face, rev],
                  lambda files: files == new_export, sum(len(f) for f in new_export)))
    sface, srev = os.path.join(out, 'sheet.pdf'), os.path.join(out, 'sheetr.pdf')
    refpdf = os.path.join(work, 'ref.pdf')
    subprocess.run([cli, 'print', project, '-o', refpdf, '--dpi', '300'], env=env, capture_output=True)
    pdf_total = len(read(refpdf)) + len(read(os.path.join(work, 'refr.pdf')))
    cases.append(('print', [cli, 'print', project, '-o', sface, '--dpi', '300'], [sface, srev],
                  lambda files: all(pdf_complete(f) for f in files), pdf_total))

    failed = False
    for name, cmd, targets, is_new, total in cases:
        counts = {'new, exit 0': 0, 'earlier, exit 1': 0, 'broken': 0, 'left behind': 0}
        for step in range(steps + 1):
            leave = total * 1.3 * step // steps
            for n in os.listdir(out):
                os.remove(os.path.join(out, n))
            earlier = [b'earlier ' + os.path.basename(t).encode() for t in targets]
            for t, data in zip(targets, earlier):
                with open(t, 'wb') as f:
                    f.write(data)
            fill(small, int(leave))
            p = subprocess.run(cmd, env=env, capture_output=True)
            files = tuple(read(t) for t in targets)
            err = p.stderr.decode(errors='replace')
            if p.returncode == 0 and is_new(files):
                counts['new, exit 0'] += 1
            elif p.returncode == 1 and list(files) == earlier and 'No space left on device' in err:
                counts['earlier, exit 1'] += 1
            else:
                counts['broken'] += 1
                failed = True
                print('  %s, %d bytes free: exit %d, %s' % (name, leave, p.returncode, err.strip()[:200]))
            left = [n for n in os.listdir(out) if n.startswith('.')]
            if left:
                counts['left behind'] += 1
                failed = True
                print('  left behind:', left)
        print('%-7s %d runs from 0 to %d bytes free: %s' % (name, steps + 1, total * 1.3,
              ', '.join('%s %d' % kv for kv in counts.items())))
        os.remove(os.path.join(small, 'filler'))

    # Temporary copies of pictures on the full file system.
    for n in os.listdir(out):
        os.remove(os.path.join(out, n))
    cache = os.path.join(small, 'cache')
    os.makedirs(cache, exist_ok=True)
    fill(small, 0)
    full_env = dict(env, XDG_CACHE_HOME=cache)
    p = subprocess.run([cli, 'export', project, '-o', os.path.join(work, 'full.png')], env=full_env,
                       capture_output=True)
    err = p.stderr.decode(errors='replace')
    ok = p.returncode == 1 and 'sample-photo.png' in err and cache in err and 'No space left' in err
    print('pictures with a full temporary folder: exit %d, %s: %s' % (p.returncode, 'as it should' if ok else
          'WRONG', err.strip()[:300]))
    failed = failed or not ok
    os.remove(os.path.join(small, 'filler'))
    shutil.rmtree(cache)
    shutil.rmtree(out)
    shutil.rmtree(work)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
