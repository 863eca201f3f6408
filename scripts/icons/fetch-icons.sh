#!/usr/bin/env bash
# Copies the program's line icons and the icon set's licence from one pinned
# release of the Lucide icon set (npm package lucide-static) into resources/.
# Run it again after changing the version or the table below, then rebuild the
# PNG images with scripts/icons/make-pngs.sh. Nothing is installed: the package
# is unpacked into a temporary folder that is removed afterwards.
set -euo pipefail

version=1.87.0
# SHA-512 of the package tarball (the registry's "integrity" value in hex).
sha512=3ea067fda5efd4c40b135f07a913bd881cda1fb9de8647b462ef41d49b3f3c5bf4a5e9dabf68fb2dcc87afb95fdf4b2c07570d8d6d773a4b989857cec181a3fa

root="$(cd "$(dirname "$0")/../.." && pwd)"
icons="$root/resources/icons"
licences="$root/resources/Licences"

# Resource name (":/<name>", below resources/icons as <name>.svg) and the
# Lucide icon it is copied from. A name that ends in "Fill" after a base name
# (RectangleFill, not the Fill tool itself) is the line icon with its shapes
# filled.
table='
AddDoc               image-plus
AnimPlay             square-play
AnimStop             square-stop
Arrow/Centre         circle-dot
Arrow/E              arrow-right
Arrow/N              arrow-up
Arrow/NE             arrow-up-right
Arrow/NW             arrow-up-left
Arrow/S              arrow-down
Arrow/SE             arrow-down-right
Arrow/SW             arrow-down-left
Arrow/W              arrow-left
Circle               circle
Copy                 copy
Crop                 crop
Cut                  scissors
Darken               moon
Draw                 paintbrush
Erase                eraser
ExpandToFit          expand
Fill                 paint-bucket
Flip                 flip-vertical
Gradient             blend
Grid                 grid-3x3
LayerObjects         boxes
LayerSprites         ghost
LayerTiles           layout-grid
Lighten              sun
Line                 slash
Media/End            skip-forward
Media/Loop           repeat
Media/Pause          pause
Media/PingPong       arrow-right-left
Media/Play           play
Media/Start          skip-back
Media/Stop           circle-stop
Mirror               flip-horizontal
NewIcon              plus
OpenIcon             image-down
Paint                pencil
Palette              palette
Paste                clipboard-paste
Picker               pipette
PlaceAnim            stamp
PlaceSprite          person-standing
Rectangle            rectangle-horizontal
RectangleFill        rectangle-horizontal
Resize               scaling
RotateCCW            rotate-ccw
RotateCW             rotate-cw
SaveIcon             image-up
Select               square-dashed
Settings             settings
ToggleViewport       scan
Trashcan             trash-2
ZoomIn               zoom-in
ZoomOut              zoom-out
tb-close-document    file-x
tb-exit-application  log-out
tb-new-file          file-plus
tb-open-file         folder-open
tb-save-file         save
tb-save-file-as      save-pen
'

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "lucide-static@$version" >/dev/null)
tarball="$work/lucide-static-$version.tgz"
if [ "$(sha512sum "$tarball" | cut -d' ' -f1)" != "$sha512" ]; then
    echo "lucide-static $version does not match the pinned checksum" >&2
    exit 1
fi
tar -xzf "$tarball" -C "$work"
source="$work/package/icons"

# Start from an empty icon folder so a renamed resource leaves nothing behind.
rm -rf "$icons"
mkdir -p "$icons" "$licences"

count=0
while read -r name lucide; do
    [ -n "$name" ] || continue
    if [ ! -f "$source/$lucide.svg" ]; then
        echo "lucide-static $version has no icon \"$lucide\" (for $name)" >&2
        exit 1
    fi
    target="$icons/$name.svg"
    mkdir -p "$(dirname "$target")"
    case "$name" in
    ?*Fill)
        # Fill every shape with the stroke colour.
        sed -E 's#<(rect|circle|ellipse|polygon|path)([ >])#<\1 fill="currentColor"\2#' \
            "$source/$lucide.svg" >"$target"
        ;;
    *)
        cp "$source/$lucide.svg" "$target"
        ;;
    esac
    count=$((count + 1))
done <<<"$table"

cp "$work/package/LICENSE" "$licences/Lucide.txt"

echo "Copied $count icons and the licence of lucide-static $version into resources/"
