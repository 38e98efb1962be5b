#!/usr/bin/env bash
# contact_sheets.sh BUILD_DIR: draws the panel image store for model types 11,
# 13 and 20 in English and Simplified Chinese, sample lines in Japanese,
# Korean, Cyrillic and Turkish, and what an emulated scanner received from a
# push of the English (model type 11) and Chinese (model type 20) job lists,
# into BUILD_DIR/artifacts/panel/*.png.
# Needs the build's Wine session (tools/wine/session start BUILD_DIR).
set -eu
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
samples=$source/tools/panelview/samples
out=$build/artifacts/panel
work=$out/inputs
mkdir -p "$out" "$work"
run=$source/tools/wine/run
viewer=$build/bin/panelview.exe

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Runs the viewer with a locale that only Wine knows; the shell of the Wine
# wrapper warns that this machine has no such locale.
viewer_in() { # locale arguments...
  local locale=$1
  shift
  LC_ALL=$locale "$run" "$build" "$viewer" "$@" 2> >(grep -v 'setlocale: LC_ALL' >&2)
}

# Inputs in the code page of the process that reads them.
iconv -f UTF-8 -t CP1252 "$samples/jobs-en.ini" >"$work/jobs-en.ini"
iconv -f UTF-8 -t GBK "$samples/jobs-zh.ini" >"$work/jobs-zh.ini"
cp "$source/lang/ResENG.ini" "$source/lang/ResCHS.ini" "$work/"

sheet() { # locale language jobs model name
  viewer_in "$1" store "$(windows_path "$work/$2")" "$4" \
    "$(windows_path "$work/$3")" "$(windows_path "$out/$5.png")"
}
for model in 11 13 20; do
  sheet en_US.UTF-8 ResENG.ini jobs-en.ini $model store-en-model$model
  sheet zh_CN.UTF-8 ResCHS.ini jobs-zh.ini $model store-zh-model$model
done

# Pushed to an emulated scanner of our own, then drawn from its panel memory.
sim=$work/sim
rm -rf "$sim"
mkdir -p "$sim"
TAVRIN_SIM_DIR=$(windows_path "$sim")
export TAVRIN_SIM_DIR
"$run" "$build" "$build/bin/simctl.exe" scenario "$(windows_path "$source/sim/example-scenario.ini")"
received() { # locale language jobs model name
  viewer_in "$1" push "$(windows_path "$work/$2")" "$4" "$(windows_path "$work/$3")"
  viewer_in "$1" received "$(windows_path "$sim/panel/brisko")" "$(windows_path "$out/$5.png")"
}
received en_US.UTF-8 ResENG.ini jobs-en.ini 11 received-en-model11
received zh_CN.UTF-8 ResCHS.ini jobs-zh.ini 20 received-zh-model20
"$run" "$build" "$build/bin/simctl.exe" reset >/dev/null

parts=()
for entry in ja:ja_JP:CP932 ko:ko_KR:CP949 ru:ru_RU:CP1251 tr:tr_TR:CP1254; do
  IFS=: read -r name locale codepage <<<"$entry"
  iconv -f UTF-8 -t "$codepage" "$samples/lines-$name.txt" >"$work/lines-$name.txt"
  viewer_in "$locale.UTF-8" lines "$(windows_path "$work/lines-$name.txt")" \
    "$(windows_path "$out/lines-$name.png")"
  parts+=("$out/lines-$name.png")
done
convert "${parts[@]}" -append "$out/lines-ja-ko-ru-tr.png"

# Decoding every pixel checks the viewer's PNG encoder too.
for png in "$out"/*.png; do
  convert "$png" -format '%k colours\n' info: >/dev/null
done
echo "contact sheets in $out"
