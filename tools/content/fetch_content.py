#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fetches the third-party content of the program folder and writes it into data/.

Runs on a developer's machine only (it needs the network); the build and the tests use what it left in
data/ and never run it. It downloads Debian packages with `apt-get download` and npm packages with
`npm pack`, copies the fonts listed in fonts.txt unmodified, normalises the pictures listed in logos.txt
(currentColor becomes black, invisible frames are dropped, nothing else changes) and copies the licence
texts. Every file it writes is recorded in third-party.tsv, from which make_manifest.py builds MANIFEST.tsv.

    tools/content/fetch_content.py [work folder]
"""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tarfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
DATA = ROOT / "data"

DEBIAN = sorted({line.split()[0] for line in (HERE / "fonts.txt").read_text().splitlines()
                 if line.strip() and not line.startswith("#")} | {"inkscape", "fonts-symbola"})
SYMBOLA = "usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"
# The program that draws glyph outlines (build it first: cmake --build build --target vellumo-make-library).
GLYPH_TOOL = Path(os.environ.get("VELLUMO_MAKE_LIBRARY", ROOT / "build" / "tools" / "vellumo-make-library"))
SYMBOL_FILES = {"a": "AigaSymbols.svg", "n": "MapSymbolsNPS.svg"}
NPM = {"p": "@phosphor-icons/core", "t": "@tabler/icons", "o": "@tabler/icons", "h": "healthicons"}
NPM_LICENCE = {"@phosphor-icons/core": "MIT-phosphor", "@tabler/icons": "MIT-tabler", "healthicons": "MIT-healthicons"}

# Licence id -> (text file under data/LICENSES/, where the text comes from)
LICENCE_TEXTS = {
    "OFL-1.1": ("OFL-1.1.txt", ("deb", "fonts-comfortaa", "usr/share/doc/fonts-comfortaa/OFL.txt.gz")),
    "OFL-1.0": ("fonts-oldstandard-copyright.txt", ("deb", "fonts-oldstandard", "usr/share/doc/fonts-oldstandard/copyright")),
    "Apache-2.0": ("Apache-2.0.txt", ("file", "/usr/share/common-licenses/Apache-2.0")),
    "GPL-2.0-with-font-exception": ("GPL-2.0.txt", ("file", "/usr/share/common-licenses/GPL-2")),
    "AGPL-3.0-with-font-exception": ("fonts-urw-base35-copyright.txt", ("deb", "fonts-urw-base35", "usr/share/doc/fonts-urw-base35/copyright")),
    "ParaType-Free-Font-License": ("fonts-paratype-copyright.txt", ("deb", "fonts-paratype", "usr/share/doc/fonts-paratype/copyright")),
    "MIT-phosphor": ("phosphor-icons-MIT.txt", ("npm", "@phosphor-icons/core", "LICENSE")),
    "MIT-tabler": ("tabler-icons-MIT.txt", ("npm", "@tabler/icons", "LICENSE")),
    "MIT-healthicons": ("healthicons-MIT.txt", ("npm", "healthicons", "LICENSE")),
    "public-domain-symbol-signs": ("symbol-signs-public-domain.txt", ("symbols",)),
    "Symbola-free-for-any-use": ("fonts-symbola-copyright.txt", ("deb", "fonts-symbola", "usr/share/doc/fonts-symbola/copyright")),
}
# The Debian copyright file of every font package is shipped too: it names the copyright holders.


def run(args, cwd):
    subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL)


def fetch(work):
    debs, npm = work / "debs", work / "npm"
    debs.mkdir(parents=True, exist_ok=True)
    npm.mkdir(parents=True, exist_ok=True)
    versions = {}
    for package in DEBIAN:
        found = list(debs.glob(package + "_*.deb"))
        if not found:
            run(["apt-get", "download", package], debs)
            found = list(debs.glob(package + "_*.deb"))
        deb = found[0]
        versions[package] = deb.name.split("_")[1].replace("%3a", ":")
        target = work / "x" / package
        if not target.exists():
            target.mkdir(parents=True)
            run(["dpkg-deb", "-x", str(deb), str(target)], work)
    for package in sorted(set(NPM.values())):
        stem = package.lstrip("@").replace("/", "-")
        found = list(npm.glob(stem + "-*.tgz"))
        if not found:
            run(["npm", "pack", package], npm)
            found = list(npm.glob(stem + "-*.tgz"))
        tgz = found[0]
        versions[package] = tgz.name[len(stem) + 1:-4]
        target = work / "x" / package
        if not target.exists():
            target.mkdir(parents=True)
            with tarfile.open(tgz) as t:
                t.extractall(target, filter="data")
    return versions


def normalise_svg(text):
    text = text.replace("currentColor", "#000000")
    # Tabler's invisible 24 x 24 frame.
    text = re.sub(r'<path stroke="none" d="M0 0h24v24H0z" fill="none"\s*/>', "", text)
    return text


def symbol_svg(work, kind, name):
    """One symbol of Inkscape's symbol sheets as a picture of its own: the symbol's elements inside an svg
    element with the sheet's 72 x 72 cell as view box and the sheet's black fill."""
    sheet = work / "x" / "inkscape" / "usr/share/inkscape/symbols" / SYMBOL_FILES[kind]
    text = sheet.read_text(encoding="utf-8")
    match = re.search(r'<symbol id="' + re.escape(name) + r'"[^>]*>(.*?)</symbol>', text, re.S)
    if not match:
        return None
    body = re.sub(r"<title>.*?</title>", "", match.group(1), flags=re.S).strip()
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="72" height="72" viewBox="0 0 72 72" style="fill:#000000;stroke:#000000">\n' + body + "\n</svg>\n")


def symbol_statement(work):
    """The public-domain statement at the head of the symbol sheets."""
    sheet = work / "x" / "inkscape" / "usr/share/inkscape/symbols" / SYMBOL_FILES["a"]
    lines = [line.strip()[4:-3].strip() for line in sheet.read_text(encoding="utf-8").splitlines()[1:7]]
    return ("Symbol signs: data/Data/Logo/*/aiga-*.svg and nps-*.svg\n\n"
            "Source: Debian package inkscape, usr/share/inkscape/symbols/AigaSymbols.svg and MapSymbolsNPS.svg.\n"
            "Each picture is one symbol of these sheets, written as an svg file of its own.\n\n"
            "The sheets say:\n  " + "\n  ".join(lines) + "\n")


def source_file(work, kind, name):
    base = work / "x" / NPM[kind] / "package"
    if kind == "p":
        return base / "assets" / "fill" / (name + "-fill.svg")
    if kind == "t":
        return base / "icons" / "filled" / (name + ".svg")
    if kind == "o":
        return base / "icons" / "outline" / (name + ".svg")
    return base / "public" / "icons" / "svg" / "filled" / (name + ".svg")


def main():
    work = Path(sys.argv[1]) if len(sys.argv) > 1 else Path("/tmp/vellumo-content")
    versions = fetch(work)
    rows = []

    fonts = DATA / "Fonts"
    fonts.mkdir(parents=True, exist_ok=True)
    for line in (HERE / "fonts.txt").read_text().splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        package, path, licence = line.split()
        src = work / "x" / package / path.lstrip("/")
        dst = fonts / src.name
        shutil.copyfile(src, dst)
        rows.append((f"Fonts/{dst.name}", f"debian:{package}={versions[package]}", path, "copied unmodified", licence))

    logo = DATA / "Data" / "Logo"
    if logo.exists():
        shutil.rmtree(logo)
    missing = []
    for line in (HERE / "logos.txt").read_text().splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        folder, *items = line.split()
        (logo / folder).mkdir(parents=True, exist_ok=True)
        for item in items:
            kind, name = item.split(":", 1)
            if kind == "s":
                name, code = name.split("@")
                dst = logo / folder / f"symbola-{name}.svg"
                subprocess.run([str(GLYPH_TOOL), "--glyphs", str(work / "x" / "fonts-symbola" / SYMBOLA),
                                str(dst.parent), f"symbola-{name}={code}"], check=True, stderr=subprocess.DEVNULL)
                rows.append((str(dst.relative_to(DATA)), f"debian:fonts-symbola={versions['fonts-symbola']}",
                             f"{SYMBOLA}#U+{code}", "glyph outline written as an svg path",
                             "Symbola-free-for-any-use"))
                continue
            if kind in SYMBOL_FILES:
                svg = symbol_svg(work, kind, name)
                if svg is None:
                    missing.append(item)
                    continue
                stem = re.sub(r"(?<!^)(?=[A-Z])", "-", name).lower()
                dst = logo / folder / f"{'aiga' if kind == 'a' else 'nps'}-{stem}.svg"
                dst.write_text(svg, encoding="utf-8")
                rows.append((str(dst.relative_to(DATA)), f"debian:inkscape={versions['inkscape']}",
                             f"usr/share/inkscape/symbols/{SYMBOL_FILES[kind]}#{name}",
                             "symbol written as a picture of its own", "public-domain-symbol-signs"))
                continue
            src = source_file(work, kind, name)
            if not src.exists():
                missing.append(item)
                continue
            short = name.split("/")[-1].replace("_", "-")
            dst = logo / folder / f"{ {'p': 'ph', 't': 'tf', 'o': 'to', 'h': 'hi'}[kind] }-{short}.svg".replace(" ", "")
            if dst.exists():
                continue
            dst.write_text(normalise_svg(src.read_text(encoding="utf-8")), encoding="utf-8")
            package = NPM[kind]
            rows.append((str(dst.relative_to(DATA)), f"npm:{package}={versions[package]}",
                         str(src.relative_to(work / "x" / package / "package")),
                         "currentColor to #000000, invisible frame dropped", NPM_LICENCE[package]))
    (logo / "Z-Custom").mkdir(parents=True, exist_ok=True)
    if missing:
        print("missing pictures:", " ".join(missing), file=sys.stderr)

    licences = DATA / "LICENSES"
    licences.mkdir(exist_ok=True)
    for licence, (name, origin) in LICENCE_TEXTS.items():
        if origin[0] == "symbols":
            data = symbol_statement(work).encode("utf-8")
        elif origin[0] == "file":
            data = Path(origin[1]).read_bytes()
        elif origin[0] == "deb":
            data = (work / "x" / origin[1] / origin[2]).read_bytes()
        else:
            data = (work / "x" / origin[1] / "package" / origin[2]).read_bytes()
        if origin[-1].endswith(".gz") and origin[0] != "symbols":
            data = gzip.decompress(data)
        (licences / name).write_bytes(data)
    for package in DEBIAN:
        src = work / "x" / package / "usr/share/doc" / package / "copyright"
        shutil.copyfile(src, licences / f"{package}-copyright.txt")

    with open(HERE / "third-party.tsv", "w", encoding="utf-8") as out:
        out.write("# path\tsource\tfile in the source\ttransform\tlicence\n")
        for row in sorted(rows):
            out.write("\t".join(row) + "\n")
    with open(HERE / "licences.tsv", "w", encoding="utf-8") as out:
        out.write("# licence\ttext under data/LICENSES/\n")
        for licence, (name, _) in sorted(LICENCE_TEXTS.items()):
            out.write(f"{licence}\t{name}\n")


if __name__ == "__main__":
    main()
