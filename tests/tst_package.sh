#!/usr/bin/env bash
# Builds the Debian package from the build tree, checks what it declares and ships, unpacks it
# into a scratch root and starts the installed program once.
# Usage: tst_package.sh <build dir> <scratch dir>
set -euo pipefail
build=$1
scratch=$2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch"
cpack --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack"; }
debs=("$scratch"/varnopi_0.01_*.deb)
[ -f "${debs[0]}" ] || fail "no varnopi_0.01_<arch>.deb in $scratch"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = varnopi ] || fail "Package: $(field Package)"
[ "$(field Version)" = 0.01 ] || fail "Version: $(field Version)"
[ "$(field Section)" = video ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"

# Package names without versions, one alternative group a line.
names() { field "$1" | tr ',' '\n' | sed 's/ *([^)]*)//g; s/^ *//; s/ *$//'; }
depends=$(names Depends)
for needed in libc6 libmpv2 libqt6gui6 libqt6widgets6 libglib2.0-bin \
    'fonts-ipafont-gothic | fonts-japanese-gothic'; do
    grep -qxF -- "$needed" <<<"$depends" || fail "Depends lacks '$needed': $depends"
done
[ "$(names Recommends)" = qt6-wayland ] || fail "Recommends: $(field Recommends)"
# Helpers the program never runs, whoever else recommends them.
declared=$(for f in Depends Recommends Suggests; do names "$f"; done | tr '|' '\n' | sed 's/^ *//; s/ *$//')
for helper in yt-dlp youtube-dl mpv; do
    grep -qxF -- "$helper" <<<"$declared" && fail "the package asks for $helper"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"
id=io.github.varnopi.Varnopi
desktop=$root/usr/share/applications/$id.desktop
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
service=$root/usr/share/dbus-1/services/$id.service
for f in usr/bin/varnopi usr/share/icons/hicolor/32x32/apps/varnopi.png; do
    [ -f "$root/$f" ] || fail "$f not in the package"
done
desktop-file-validate "$desktop" || fail "desktop entry"
appstreamcli validate --no-net "$metainfo" || fail "metainfo"
key() { sed -n "s/^$1=//p" "$2"; }
# Started by the session bus, which gives no arguments; launchers without D-Bus activation end in
# the same open through gapplication. Nothing hands the program arguments of its own.
[ "$(key DBusActivatable "$desktop")" = true ] || fail "the desktop entry is not D-Bus activatable"
[ "$(key Exec "$desktop")" = "gapplication launch $id %U" ] || fail "Exec=: $(key Exec "$desktop")"
[ -f "$service" ] || fail "no session bus service for $id"
[ "$(key Name "$service")" = "$id" ] || fail "service Name=: $(key Name "$service")"
[ "$(key Exec "$service")" = /usr/bin/varnopi ] || fail "service Exec=: $(key Exec "$service")"
[ "$(key Icon "$desktop")" = varnopi ] || fail "Icon= is not the installed icon"
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "AppStream launches another desktop entry"
# Each kind of file the engine plays, and each playlist the program reads, is offered, by the type
# the shared MIME database gives it.
types=$(key MimeType "$desktop" | tr ';' '\n')
samples=$scratch/samples
mkdir -p "$samples"
for ext in mp4 mkv webm mov avi mpg ogv 3gp flv wmv mp3 flac ogg oga opus m4a wav aac wma; do
    printf '\001\002\003\004' >"$samples/a.$ext" # no magic: typed by its name
done
# An .m3u and an .m3u8 are typed by their first lines too: a stream's are another type.
printf '#EXTM3U\n/a.mp3\n' >"$samples/files.m3u"
printf '#EXTM3U\n/a.mp3\n' >"$samples/files.m3u8"
printf '#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow.m3u8\n' >"$samples/stream.m3u8"
printf '[playlist]\nFile1=/a.mp3\n' >"$samples/files.pls"
for sample in "$samples"/*; do
    type=$(gio info -a standard::content-type "$sample" | sed -n 's/^ *standard::content-type: //p')
    grep -qxF -- "$type" <<<"$types" || fail "${sample##*/} ($type) is not in MimeType="
    grep -qF "<mediatype>$type</mediatype>" "$metainfo" || fail "AppStream does not provide $type"
done
# Nothing may lead back into the build tree.
dynamic=$(readelf -d "$root/usr/bin/varnopi")
grep -E 'RPATH|RUNPATH' <<<"$dynamic" && fail "installed program has a run path"
# The engine is a module of its own, where the program looks for it, loaded only for a player:
# the program itself needs no libmpv.
engine=$(find "$root/usr/lib" -path '*/varnopi/libvarnopi-engine.so' -type f)
[ -n "$engine" ] || fail "no usr/lib/.../varnopi/libvarnopi-engine.so in the package"
module=$(readelf -d "$engine")
grep -E 'RPATH|RUNPATH' <<<"$module" && fail "the engine module has a run path"
grep -q 'NEEDED.*libmpv' <<<"$module" || fail "the engine module does not need libmpv"
grep -q 'NEEDED.*libmpv' <<<"$dynamic" && fail "the program itself loads libmpv at start"
grep -qx 'libmpv.so.2' "$engine.deps" || fail "no list of the engine's libraries beside it"

# The installed program, started as a user would, must come up and stay up. Offscreen: the
# point is the installed binary and its libraries, not the window system. Without a session bus
# (a bare X session): it runs all the same, without its services to the desktop.
log=$scratch/varnopi.log
DBUS_SESSION_BUS_ADDRESS=unix:path=$scratch/no-bus QT_QPA_PLATFORM=offscreen \
    "$root/usr/bin/varnopi" >"$log" 2>&1 &
pid=$!
sleep 1
if ! kill -0 "$pid" 2>/dev/null; then
    status=0
    wait "$pid" || status=$?
    cat "$log" >&2
    fail "installed program ended within a second (status $status)"
fi
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq $((128 + 15)) ] || { cat "$log" >&2; fail "ended with status $status, not by SIGTERM"; }
echo "PASS: $(basename "$deb")"
