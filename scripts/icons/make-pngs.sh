#!/usr/bin/env bash
# Redraws the PNG resources (cursors, application icon, logo) from the SVG
# icons in resources/icons with a small Qt tool built on the fly in a temporary
# folder. The output is committed; the program's build never runs this.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(mktemp -d)"
trap 'rm -rf "$build"' EXIT
cmake -S "$root/scripts/icons/make-pngs" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" >/dev/null
QT_QPA_PLATFORM=offscreen "$build/make-pngs" "$root/resources"
