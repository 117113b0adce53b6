#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test the program.
# Usage: tools/install-deps.sh [run|test|bench|all]   (default: run)
# Recommends stay out: libmpv's would pull in a video-site downloader the program never uses.
set -euo pipefail
what=${1:-run}

run_pkgs=(build-essential cmake pkg-config qt6-base-dev libmpv-dev libxcb1-dev libgl-dev
  libgl1-mesa-dri fonts-ipafont-gothic)
# dbus-x11 as most desktops have it: the suite runs on its own session bus, so libdbus never
# autolaunches one through it.
test_pkgs=(xvfb xauth x11-utils xdotool openbox imagemagick ffmpeg desktop-file-utils appstream clang-format
  dpkg-dev dbus-daemon dbus-x11 at-spi2-core python3-pyatspi weston qt6-wayland playerctl libxss-dev)
# gio, gapplication and a file manager open files in the program as the desktop does (tst_open,
# tst_package); tst_realdrop drags from the same file manager, as a person does.
test_pkgs+=(libglib2.0-bin pcmanfm-qt)
# The engine's own command-line player draws the reference a turned phone clip is compared with.
test_pkgs+=(mpv)
# A run heard through a private sound server (tst_sound).
test_pkgs+=(pulseaudio pulseaudio-utils)
# The benchmark also reads X directly (libxcb1-dev); perf is for finding where time goes; a
# private sound server (pulseaudio, parec) records the joins between files of a run.
bench_pkgs=(mpv xvfb xauth x11-utils openbox ffmpeg libxcb1-dev linux-perf pulseaudio pulseaudio-utils)

case "$what" in
  run) pkgs=("${run_pkgs[@]}") ;;
  test) pkgs=("${run_pkgs[@]}" "${test_pkgs[@]}") ;;
  bench) pkgs=("${run_pkgs[@]}" "${bench_pkgs[@]}") ;;
  all) pkgs=("${run_pkgs[@]}" "${test_pkgs[@]}" "${bench_pkgs[@]}") ;;
  *) echo "usage: $0 [run|test|bench|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
