#!/usr/bin/env bash
# Makes the tiny media files the engine tests play. Usage: make-media.sh OUTDIR
# Files already present are kept, so repeated test runs cost nothing.
set -euo pipefail
out=${1:?usage: make-media.sh OUTDIR}
mkdir -p "$out"

# make NAME FFMPEG-ARGS...: writes NAME through a temporary file so that an interrupted run
# never leaves a half-written fixture behind. The files are made side by side: each is tiny, and
# most of the time goes into starting ffmpeg, which every test of the engine waits for.
encoders=()
make() {
  local name=$1
  shift
  [ -e "$out/$name" ] && return 0
  local tmp="$out/.tmp-$name"
  {
    ffmpeg -nostdin -hide_banner -loglevel error -y "$@" "$tmp"
    mv -f "$tmp" "$out/$name"
  } &
  encoders+=($!)
}

video="testsrc=size=320x240:rate=25:duration=1"
tone="sine=frequency=440:duration=1"

make video-sound.mp4 -f lavfi -i "$video" -f lavfi -i "$tone" \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest -f mp4
make video-silent.mp4 -f lavfi -i "$video" \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -f mp4
# Pixels 3:2 wide: shown as 480x240 (a ratio that needs no rounding).
make video-pixels-3x2.mp4 -f lavfi -i "$video,setsar=3/2" \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -f mp4
# quarters NAME SIZE: four solid quarters of SIZE each, red and green over blue and yellow: where
# each corner of the picture lands.
quarters() {
  local q="s=$2:rate=25:duration=10"
  make "$1" -f lavfi \
    -i "color=c=red:$q[a];color=c=lime:$q[b];color=c=blue:$q[c];color=c=yellow:$q[d];[a][b][c][d]xstack=inputs=4:layout=0_0|w0_0|0_h0|w0_h0[out0]" \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -f mp4
}
quarters video-quarters.mp4 160x120
# At 5:4, the shape of the test screen: in full screen the picture covers it all.
quarters video-quarters-5x4.mp4 160x128
# As wide as the test screen: the window's side borders, not the picture, go past its edges.
make video-1280x720.mp4 -f lavfi -i "color=c=gray:s=1280x720:rate=5:duration=3" \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -f mp4
# Larger than the screen, wide and tall; a few kilobytes each.
make video-3000x2000.mp4 -f lavfi -i "color=c=gray:s=3000x2000:rate=5:duration=3" \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -f mp4
make video-2000x3000.mp4 -f lavfi -i "color=c=gray:s=2000x3000:rate=5:duration=3" \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -f mp4
# A phone's clip: stored as the camera saw it (400x300), with the flag a phone writes to have it
# shown turned by a quarter (300x400). Encoded first, then flagged with the streams copied.
if [ ! -e "$out/video-turned-90.mp4" ]; then
  {
    stored="$out/.tmp-stored-turned-90.mp4"
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "testsrc=size=400x300:rate=25:duration=1" \
      -c:v libx264 -preset ultrafast -pix_fmt yuv420p -f mp4 "$stored"
    ffmpeg -nostdin -hide_banner -loglevel error -y -i "$stored" -c copy -metadata:s:v:0 rotate=90 \
      -f mp4 "$out/.tmp-video-turned-90.mp4"
    rm -f "$stored"
    mv -f "$out/.tmp-video-turned-90.mp4" "$out/video-turned-90.mp4"
  } &
  encoders+=($!)
fi
make audio-44100.mp3 -f lavfi -i "$tone:sample_rate=44100" -c:a libmp3lame -f mp3
make audio-48000.ogg -f lavfi -i "$tone:sample_rate=48000" -c:a libvorbis -f ogg

# Files that are not media at all.
[ -e "$out/empty.mp4" ] || : >"$out/empty.mp4"
[ -e "$out/text.txt" ] || printf 'これは動画ではありません。\nplain text\n' >"$out/text.txt"
mkdir -p "$out/directory.mp4"

status=0
for encoder in "${encoders[@]}"; do
  wait "$encoder" || status=1
done
exit "$status"
