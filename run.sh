#!/usr/bin/env bash
# Runs the tool: installs what is missing, builds, installs Tavrin.exe with its
# language files and the scanner emulator into a Wine prefix, starts the
# resident program on an emulated scanner in a virtual desktop and saves a
# screenshot of its window and tray icon to build/win64/screenshots/run.png,
# and a picture of what the emulated scanner's panel received to panel.png.
# Like the package, it registers Tavrin with the emulated still-image service;
# a stand-in capture program (tools/recorder) is the job file's program, and
# one press of the emulated scanner's button 1 shows what it is started with.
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
cmake --build --preset win64 --target Tavrin TavrinSetupHelper sti simctl panelview recorder
tools/wine/session start $build
. $build/wine.env
program="$WINEPREFIX/drive_c/Program Files/Orlentex/Tavrin"
mkdir -p "$program"
mkdir -p "$program/Help"
cp $build/bin/Tavrin.exe $build/bin/TavrinSetupHelper.exe lang/ResENG.ini lang/ResCHS.ini "$program/"
cp lang/help/Tavrin-c.pdf "$program/Help/"
cp $build/bin/sti.dll "$program/"
# A job list for the panel, as the companion programs would have written it;
# one the user already has is kept.
settings="$WINEPREFIX/drive_c/ProgramData/Orlentex/Tavrin"
mkdir -p "$settings"
[ -f "$settings/ScanButton.ini" ] ||
  iconv -f UTF-8 -t CP1252 tools/panelview/samples/jobs-en.ini >"$settings/ScanButton.ini"
# The stand-in capture program, which logs each command line it gets to
# recorder.log beside it; the job file names it as the program to start.
capture="$WINEPREFIX/drive_c/Program Files/Capture Demo"
mkdir -p "$capture"
cp $build/bin/recorder.exe "$capture/capture.exe"
rm -f "$capture/recorder.log"
unset TAVRIN_RECORDER_LOG
python3 - "$settings/ScanButton.ini" 'C:\Program Files\Capture Demo\capture.exe' <<'PY'
import re, sys
path, program = sys.argv[1], sys.argv[2]
text = open(path, encoding="cp1252").read()
line = "Path=" + program
section = re.search(r"^\[Application\][^\[]*", text, re.M)
if not section:
    text = "[Application]\r\n" + line + "\r\n" + text
elif re.search(r"^Path=.*$", section.group(0), re.M):
    body = re.sub(r"^Path=.*$", lambda _: line, section.group(0), count=1, flags=re.M)
    text = text[:section.start()] + body + text[section.end():]
else:
    text = text[:section.end()] + line + "\r\n" + text[section.end():]
open(path, "w", encoding="cp1252", newline="").write(text)
PY
# The emulated scanners the demo runs on: a Brisko, and a Velonix left unplugged.
# A reset first: subscriptions left by an earlier run name process ids that
# this run's programs may get again.
tools/wine/run $build $build/bin/simctl.exe reset </dev/null
tools/wine/run $build $build/bin/simctl.exe scenario "Z:$PWD/sim/example-scenario.ini" </dev/null
# Registered as the package registers it, so that a button starts Tavrin.
tools/wine/run $build 'C:\Program Files\Orlentex\Tavrin\TavrinSetupHelper.exe' register </dev/null
tools/wine/run $build 'C:\Program Files\Orlentex\Tavrin\Tavrin.exe' </dev/null >/dev/null 2>&1 &
for _ in $(seq 120); do
  DISPLAY=$DISPLAY xwininfo -root -tree 2>/dev/null | grep -q '"Tavrin Panel"' && break
  sleep 0.5
done
sleep 1
mkdir -p $build/screenshots
DISPLAY=$DISPLAY import -window root $build/screenshots/run.png
# The start-up push has reached the scanner before the window showed; the
# emulator keeps its files in memory while programs use it.
tools/wine/run $build $build/bin/simctl.exe flush </dev/null
tools/wine/run $build $build/bin/panelview.exe received 'C:\ProgramData\TavrinSim\panel\brisko' \
  "Z:${PWD//\//\\}\\$build/screenshots/panel.png" </dev/null
# From here on it runs as after a logon: hidden, with its icon in the
# notification area (a press while the settings window is open is refused).
# The package's helper ends it the program's own way.
tools/wine/run $build 'C:\Program Files\Orlentex\Tavrin\TavrinSetupHelper.exe' stop </dev/null
hidden_starts() { cat "$settings/Tavrin.log" 2>/dev/null | grep -c 'start: .*run mode hidden' || true; }
before=$(hidden_starts)
tools/wine/run $build 'C:\Program Files\Orlentex\Tavrin\Tavrin.exe' /HideUI </dev/null >/dev/null 2>&1 &
for _ in $(seq 120); do
  [ "$(hidden_starts)" -gt "$before" ] && break
  sleep 0.5
done
# One press of button 1: the service starts Tavrin for the event, which hands
# it to the resident program, which starts the capture program.
tools/wine/run $build $build/bin/simctl.exe press Brisko Button1 --wait </dev/null
for _ in $(seq 40); do
  [ -s "$capture/recorder.log" ] && break
  sleep 0.5
done
if [ -s "$capture/recorder.log" ]; then
  echo "Button 1 pressed; the capture program was started as:"
  cut -f4 "$capture/recorder.log" | tr -d '\r' | sed 's/^/  /'
else
  echo "Button 1 pressed, but no capture program was started; see $settings/Tavrin.log" >&2
fi
echo "Tavrin is running hidden on display $DISPLAY; its window: $build/screenshots/run.png"
echo "What the scanner's panel received: $build/screenshots/panel.png"
echo "Its decisions: $settings/Tavrin.log"
echo "Press again, plug and unplug: see \"Trying it\" in README.md"
echo "End it with: ./run.sh stop"
