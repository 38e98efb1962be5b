#!/usr/bin/env bash
# Runs the tool: installs what is missing, builds, installs Tavrin.exe with its
# language files and the scanner emulator into a Wine prefix, starts the
# resident program on an emulated scanner in a virtual desktop and saves a
# screenshot of its window and tray icon to build/win64/screenshots/run.png,
# and a picture of what the emulated scanner's panel received to panel.png.
# Pass "stop" to end the demo session.
set -eu
cd "$(dirname "$0")"
build=build/win64
if [ "${1:-}" = stop ]; then
  tools/wine/session stop $build
  exit 0
fi
tools/install-deps
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target Tavrin sti simctl panelview
tools/wine/session start $build
. $build/wine.env
program="$WINEPREFIX/drive_c/Program Files/Orlentex/Tavrin"
mkdir -p "$program"
mkdir -p "$program/Help"
cp $build/bin/Tavrin.exe lang/ResENG.ini lang/ResCHS.ini "$program/"
cp lang/help/Tavrin-c.pdf "$program/Help/"
cp $build/bin/sti.dll "$program/"
# A job list for the panel, as the companion programs would have written it;
# one the user already has is kept.
settings="$WINEPREFIX/drive_c/ProgramData/Orlentex/Tavrin"
mkdir -p "$settings"
[ -f "$settings/ScanButton.ini" ] ||
  iconv -f UTF-8 -t CP1252 tools/panelview/samples/jobs-en.ini >"$settings/ScanButton.ini"
# The emulated scanners the demo runs on: a Brisko, and a Velonix left unplugged.
tools/wine/run $build $build/bin/simctl.exe scenario "Z:$PWD/sim/example-scenario.ini" </dev/null
tools/wine/run $build 'C:\Program Files\Orlentex\Tavrin\Tavrin.exe' </dev/null >/dev/null 2>&1 &
for _ in $(seq 120); do
  DISPLAY=$DISPLAY xwininfo -root -tree 2>/dev/null | grep -q '"Tavrin Panel"' && break
  sleep 0.5
done
sleep 1
mkdir -p $build/screenshots
DISPLAY=$DISPLAY import -window root $build/screenshots/run.png
# The start-up push has reached the scanner before the window showed.
tools/wine/run $build $build/bin/panelview.exe received 'C:\ProgramData\TavrinSim\panel\brisko' \
  "Z:${PWD//\//\\}\\$build/screenshots/panel.png" </dev/null
echo "Tavrin is running on display $DISPLAY; screenshot: $build/screenshots/run.png"
echo "What the scanner's panel received: $build/screenshots/panel.png"
echo "End it with: ./run.sh stop"
