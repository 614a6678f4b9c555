#!/usr/bin/env bash
# Installs the build into a scratch prefix, takes the build tree's data out of reach, and starts
# the installed simulator and game from there: what is installed must stand on its own.
set -euo pipefail
build=$1
work=$(mktemp -d)
prefix=$work/prefix
restore() {
  [ -e "$build/data.aside" ] && mv "$build/data.aside" "$build/data"
  rm -rf "$work"
}
trap restore EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in games/parklot games/parklot_sim share/parklot/areas/area1.json share/parklot/build_settings.json \
         share/applications/parklot.desktop share/icons/hicolor/scalable/apps/parklot.svg \
         share/man/man6/parklot.6.gz share/man/man6/parklot_sim.6.gz; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

mv "$build/data" "$build/data.aside"
# Mesa and fontconfig keep allocations until exit; memory errors are still caught.
export ASAN_OPTIONS=detect_leaks=0
# No session bus to start: the bus library would fork a child to start one, which can hang.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/parklot-test-bus

"$prefix/games/parklot" --version | grep -qx 'parklot [0-9.]*' || { echo "no version from parklot"; exit 1; }
last=$("$prefix/games/parklot_sim" --seconds 60 --seed 2 | tail -n 1)
case "$last" in end\ *) ;; *) echo "the installed simulator did not play: $last"; exit 1 ;; esac

xvfb-run -a -s "-screen 0 640x1024x24" "$prefix/games/parklot" --data-dir "$work/save" \
  --screenshot "$work/shot.png" --frames 5
[ -s "$work/shot.png" ] || { echo "the installed game drew nothing"; exit 1; }

# With the data gone from both places, the game says where it looked.
mv "$prefix/share/parklot" "$prefix/share/parklot.gone"
if out=$("$prefix/games/parklot_sim" --seconds 10 2>&1); then echo "played without data"; exit 1; fi
echo "$out" | grep -q "share/parklot" || { echo "the folders tried are not named: $out"; exit 1; }
echo "installed game and simulator start from $prefix"
