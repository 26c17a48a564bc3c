#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes tools/content/MANIFEST.tsv: one line per file of the content library (CONTENT below)
with its source, the transform applied, its licence and its SHA-256.

Files fetched by fetch_content.py are described by third-party.tsv; every other file of the content
folders must come from one of the project's generators below, or the script stops with an error.

    tools/content/make_manifest.py
"""
import hashlib
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
DATA = HERE.parent.parent / "data"
# The folders and files of the content library. Other files under data/ (language files, icons, paper
# formats, help) are the project's own hand-made files and are described in data/THIRD-PARTY.md.
CONTENT = ["Data/Templates", "Data/Temp_pers", "Data/Temp_comp", "Data/Temp_badge", "Data/Blank", "Data/BlankBedg",
           "Data/Images", "Data/Logo", "Data/Keywords.dat", "Data/BGImages.dat", "Data/ColorSchemes.dat", "Fonts"]

GENERATORS = [
    # (path prefix, generator, transform)
    ("Data/Blank/5.", "tools/makeblank.cpp (vellumo-make-blank)", "generated"),
    ("Data/Blank/", "tools/content/makelibrary.cpp (vellumo-make-library)", "generated"),
    ("Data/BlankBedg/", "tools/content/makelibrary.cpp (vellumo-make-library)", "generated"),
    ("Data/Templates/", "tools/content/makelibrary.cpp (vellumo-make-library)", "generated"),
    ("Data/Temp_pers/", "tools/content/makelibrary.cpp (vellumo-make-library)", "generated"),
    ("Data/Temp_comp/", "tools/content/makelibrary.cpp (vellumo-make-library)", "generated"),
    ("Data/Temp_badge/", "tools/content/makelibrary.cpp (vellumo-make-library)", "generated"),
    ("Data/Images/", "tools/content/pictures.cpp (vellumo-make-library)", "generated"),
    ("Data/Keywords.dat", "tools/content/makelibrary.cpp (vellumo-make-library)", "generated"),
    ("Data/BGImages.dat", "tools/content/makelibrary.cpp (vellumo-make-library)", "generated"),
    ("Data/ColorSchemes.dat", "tools/content/makelibrary.cpp (vellumo-make-library)", "generated"),
]


def main():
    third = {}
    for line in (HERE / "third-party.tsv").read_text(encoding="utf-8").splitlines():
        if line.startswith("#") or not line.strip():
            continue
        path, source, original, transform, licence = line.split("\t")
        third[path] = (source + ":" + original, transform, licence)
    rows = []
    unknown = []
    for folder in CONTENT:
        top = DATA / folder
        for f in sorted([top] if top.is_file() else top.rglob("*")):
            # Empty placeholder files that keep a folder in git are not content.
            if not f.is_file() or f.name.startswith("."):
                continue
            rel = f.relative_to(DATA).as_posix()
            digest = hashlib.sha256(f.read_bytes()).hexdigest()
            if rel in third:
                source, transform, licence = third[rel]
            else:
                match = [g for g in GENERATORS if rel.startswith(g[0])]
                if not match:
                    unknown.append(rel)
                    continue
                source, transform, licence = match[0][1], match[0][2], "GPL-3.0-or-later"
            rows.append((rel, source, transform, licence, digest))
    if unknown:
        sys.exit("files of unknown origin:\n  " + "\n  ".join(unknown))
    with open(HERE / "MANIFEST.tsv", "w", encoding="utf-8") as out:
        out.write("# path under data/\tsource\ttransform\tlicence\tsha256\n")
        for row in rows:
            out.write("\t".join(row) + "\n")
    print(f"{len(rows)} files")


if __name__ == "__main__":
    main()
