#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Export speed of `vellumo-cli export` against Inkscape on the reference card (bench/referencecard.cpp):
# the same card as a Vellumo project and as SVG, each exported to PNG at 600 and 1200 dpi and to PDF.
# Runs alternate (Vellumo, Inkscape, Vellumo, ...); each figure is the median of the repetitions.
#
#   bench/compare_inkscape.sh [BUILD_DIR] [REPETITIONS]
#
# BUILD_DIR defaults to ./build and must hold vellumo-cli and vellumo-make-reference-card
# (cmake --build BUILD_DIR --target vellumo-cli vellumo-make-reference-card). VELLUMO_CLI names another
# vellumo-cli to measure; VELLUMO_CLI_BEFORE adds a second one (an earlier build) to the same run.
# COMPARE_CASES picks cases (default: png600 png1200 pdf 2x1200).
# Inkscape is a comparison tool only, not needed to build or test Vellumo: without it the comparison is
# skipped and only Vellumo's figures are printed.
set -euo pipefail

build=${1:-build}
reps=${2:-7}
cli=${VELLUMO_CLI:-$build/src/apps/vellumo-cli/vellumo-cli}
maker=$build/bench/vellumo-make-reference-card
before=${VELLUMO_CLI_BEFORE:-}

for tool in "$cli" "$maker"; do
    if [ ! -x "$tool" ]; then
        echo "missing $tool: build the targets vellumo-cli and vellumo-make-reference-card first" >&2
        exit 2
    fi
done
inkscape=$(command -v inkscape || true)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$maker" "$work/card" >/dev/null 2>"$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
project=$work/card/card.prgi
project2=$work/card/card2.prgi
svg=$work/card/card.svg

# Runs a command and appends "cpu wall" (seconds to the millisecond; cpu = user + sys of the command and
# its threads and children) to a file.
measure() {
    local out=$1
    shift
    local TIMEFORMAT="%3U %3S %3R"
    { time "$@" >/dev/null 2>"$work/stderr"; } 2>"$work/time" || {
        echo "failed: $*" >&2
        cat "$work/stderr" >&2
        exit 1
    }
    awk '{ printf "%.4f %.4f\n", $1 + $2, $3 }' "$work/time" >>"$out"
}

median() { # column of a file
    sort -g -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { m = int((NR + 1) / 2); printf "%.3f", (NR % 2) ? v[m] : (v[m] + v[m + 1]) / 2 }'
}

vellumo_run() { # binary, case, output
    case $2 in
    png600) measure "$3" "$1" export "$project" -o "$work/v.png" --dpi 600 ;;
    png1200) measure "$3" "$1" export "$project" -o "$work/v.png" --dpi 1200 ;;
    pdf) measure "$3" "$1" export "$project" -o "$work/v.pdf" --dpi 600 ;;
    2x1200) measure "$3" "$1" export "$project2" -o "$work/v.png" --dpi 1200 ;;
    esac
}

inkscape_run() { # case, output
    case $1 in
    png600) measure "$2" "$inkscape" "$svg" --export-type=png --export-dpi=600 --export-filename="$work/i.png" ;;
    png1200) measure "$2" "$inkscape" "$svg" --export-type=png --export-dpi=1200 --export-filename="$work/i.png" ;;
    pdf) measure "$2" "$inkscape" "$svg" --export-type=pdf --export-filename="$work/i.pdf" ;;
    2x1200) measure "$2" sh -c '"$0" "$1" --export-type=png --export-dpi=1200 --export-filename="$2" &&
        "$0" "$1" --export-type=png --export-dpi=1200 --export-filename="$3"' \
        "$inkscape" "$svg" "$work/i.png" "$work/ir.png" ;;
    esac
}

echo "Reference card: 90 x 50 mm, $(stat -c %s "$work/card/photo.jpg") byte photo stretched as background,"
echo "12 texts (outline, gradient fill, soft shadow), rounded rectangle, ellipse, dashed arrow, logo."
echo "$reps alternating runs per case, medians. CPU = user + sys of the process: the fair figure on a"
echo "machine shared with other work; wall time also counts waiting for the processor."
if [ -z "$inkscape" ]; then
    echo "inkscape not found: comparison skipped (apt-get install inkscape to compare); Vellumo only."
else
    echo "$("$inkscape" --version 2>/dev/null | head -n1)"
    # The first start of Inkscape writes its preferences and font cache; not measured.
    "$inkscape" "$svg" --export-type=png --export-dpi=96 --export-filename="$work/warm.png" >/dev/null 2>&1 || true
fi
"$cli" export "$project" -o "$work/warm.png" --dpi 600 >/dev/null 2>&1

printf "\n%-8s %9s %9s %9s %9s %8s %8s" case v_cpu v_wall i_cpu i_wall cpu_x wall_x
[ -n "$before" ] && printf " %9s %9s" before_cpu before_wall
printf "\n"
for c in ${COMPARE_CASES:-png600 png1200 pdf 2x1200}; do
    v=$work/times-vellumo-$c i=$work/times-inkscape-$c b=$work/times-before-$c
    : >"$v"
    : >"$i"
    : >"$b"
    for _ in $(seq "$reps"); do
        vellumo_run "$cli" "$c" "$v"
        [ -n "$inkscape" ] && inkscape_run "$c" "$i"
        [ -n "$before" ] && vellumo_run "$before" "$c" "$b"
    done
    vc=$(median "$v" 1)
    vw=$(median "$v" 2)
    if [ -n "$inkscape" ]; then
        ic=$(median "$i" 1)
        iw=$(median "$i" 2)
        xc=$(awk -v a="$ic" -v b="$vc" 'BEGIN { printf "%.1f", a / b }')
        xw=$(awk -v a="$iw" -v b="$vw" 'BEGIN { printf "%.1f", a / b }')
    else
        ic=- iw=- xc=- xw=-
    fi
    printf "%-8s %9s %9s %9s %9s %8s %8s" "$c" "$vc" "$vw" "$ic" "$iw" "$xc" "$xw"
    [ -n "$before" ] && printf " %9s %9s" "$(median "$b" 1)" "$(median "$b" 2)"
    printf "\n"
done
echo
echo "Seconds; cpu_x and wall_x: how many times faster Vellumo is than Inkscape (Inkscape / Vellumo)."
echo "2x1200: the card with the same reverse, both sides to PNG at 1200 dpi (Inkscape: the SVG exported twice)."
