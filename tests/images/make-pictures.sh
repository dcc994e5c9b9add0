#!/bin/bash
# Makes the decoder tests' pictures with independent tools, and beside each NAME the picture
# as an independent decoder reads it, NAME.ppm (binary PPM, maxval 255; an animated GIF's
# frames one after another). Lists the pictures in pictures.txt, one "KIND NAME BITS" a line:
# BITS is how many high bits of each channel the picture holds (5 for 16-bit pixels, whose
# widening to 8 bits differs between decoders).
#   make-pictures.sh OUT SAMPLES
# OUT/status: "ready" when done, else "failed: why". Runs once per OUT: a second run waits
# for the first and finds its pictures.
set -u
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
OUT=$1
SAMPLES=$2

# Started from under Wine: the test runner's pipe must not stay open in this script.
exec </dev/null >/dev/null 2>&1
for fd in /proc/$$/fd/*; do
    fd=${fd##*/}
    [ "$fd" -gt 2 ] 2>/dev/null && eval "exec $fd>&-" 2>/dev/null
done

mkdir -p "$OUT"
exec 9>"$OUT.lock"
flock 9
[ "$(cat "$OUT/status" 2>/dev/null)" = ready ] && exit 0

# pictures of an older script go
for old in "${OUT%/*}"/*; do
    [ "${old%.lock}" = "$OUT" ] || rm -rf "$old"
done
WORK=$OUT/work
rm -rf "$WORK" "$OUT/pictures.txt" "$OUT/status"
mkdir -p "$WORK"
cd "$OUT" || exit 1
IM=convert-im6.q16

fail() {
    printf 'failed: %s\n' "$1" > status.tmp && mv status.tmp status
    exit 1
}

# add KIND NAME REFERENCE-COMMAND...: the command reads NAME and writes any PNM
add() {
    local kind=$1 name=$2 frame
    shift 2
    [ -s "$name" ] || fail "$name was not made"
    "$@" < "$name" > "$WORK/ref" 2>/dev/null || fail "the reference decoder refused $name"
    rm -rf "$WORK/frames" && mkdir "$WORK/frames"
    pamsplit -padname=3 "$WORK/ref" "$WORK/frames/%d" 2>/dev/null || fail "no reference for $name"
    : > "$name.ppm"
    for frame in "$WORK"/frames/*; do
        pamdepth 255 "$frame" 2>/dev/null | ppmtoppm >> "$name.ppm" 2>/dev/null || fail "no reference for $name"
    done
    echo "$kind $name ${BITS:-8}" >> pictures.txt
}

# --- source pictures
$IM rose: -resize 123x77! "$WORK/rose.ppm" || fail "ImageMagick cannot make pictures"
$IM logo: -resize 320x240! "$WORK/logo.ppm"
$IM rose: -resize 40x26! "$WORK/small.ppm"
# quantised through 8-bit files, so that colour tables hold 8-bit values exactly
$IM rose: -resize 97x61! -colors 200 "$WORK/rose200.ppm"
$IM "$WORK/small.ppm" -colors 16 "$WORK/small16.ppm"

# --- JPEG: cjpeg in its modes; references by djpeg, which ends with 2 after a warning
djpeg_pnm() { djpeg -pnm; local rc=$?; [ $rc = 0 ] || [ $rc = 2 ]; }
jpeg() { local name=$1; shift; cjpeg "$@" > "$name" || fail "cjpeg $*"; add jpeg "$name" djpeg_pnm; }
jpeg jpeg-baseline.jpg -quality 85 "$WORK/rose.ppm"
jpeg jpeg-progressive.jpg -progressive "$WORK/rose.ppm"
jpeg jpeg-grayscale.jpg -grayscale "$WORK/rose.ppm"
jpeg jpeg-grayscale-progressive.jpg -grayscale -progressive "$WORK/logo.ppm"
jpeg jpeg-restart-rows.jpg -restart 1 "$WORK/rose.ppm"
jpeg jpeg-restart-blocks.jpg -restart 3B -progressive "$WORK/rose.ppm"
jpeg jpeg-sample-1x1.jpg -sample 1x1 "$WORK/rose.ppm"
jpeg jpeg-sample-2x1.jpg -sample 2x1 "$WORK/rose.ppm"
jpeg jpeg-sample-1x2.jpg -sample 1x2 -optimize "$WORK/rose.ppm"
jpeg jpeg-large.jpg -quality 95 "$WORK/logo.ppm"
jpeg jpeg-large-progressive.jpg -quality 95 -progressive "$WORK/logo.ppm"
jpeg jpeg-arithmetic.jpg -arithmetic "$WORK/rose.ppm"
jpeg jpeg-tiny.jpg -quality 50 "$WORK/small.ppm"
# a comment segment far longer than a chunk, skipped while it arrives
head -c 60000 /dev/zero | tr '\0' 'c' > "$WORK/comment.txt"
wrjpgcom -cfile "$WORK/comment.txt" jpeg-baseline.jpg > jpeg-long-comment.jpg && add jpeg jpeg-long-comment.jpg djpeg_pnm
# cut short: the rows so far, the rest as the library fills it
head -c $(($(stat -c %s jpeg-large.jpg) * 6 / 10)) jpeg-large.jpg > jpeg-cut.jpg && add jpeg jpeg-cut.jpg djpeg_pnm
head -c $(($(stat -c %s jpeg-large-progressive.jpg) / 2)) jpeg-large-progressive.jpg > jpeg-progressive-cut.jpg &&
    add jpeg jpeg-progressive-cut.jpg djpeg_pnm
# refused by both decoders: not listed
$IM "$WORK/small.ppm" -colorspace CMYK jpeg-cmyk.jpg || fail "no CMYK picture"
cp "$SAMPLES/jpeg/testorig12.jpg" jpeg-12-bit.jpg || fail "sample testorig12.jpg is missing"
for f in "$SAMPLES"/jpeg/testorig.jpg "$SAMPLES"/jpeg/testimgint.jpg "$SAMPLES"/jpeg/testimgari.jpg; do
    [ -f "$f" ] || fail "sample $f is missing: run the set-up"
    cp "$f" "jpeg-sample-${f##*/}" && add jpeg "jpeg-sample-${f##*/}" djpeg_pnm
done

# --- GIF: ImageMagick and netpbm; references by giftopnm
gif() { local name=$1; shift; "$@" > "$name" || fail "$*"; add gif "$name" giftopnm -image=all; }
gif gif-rose.gif $IM "$WORK/rose.ppm" gif:-
gif gif-interlaced.gif $IM "$WORK/rose.ppm" -interlace GIF gif:-
gif gif-transparent.gif $IM "$WORK/rose200.ppm" -transparent '#FFFFFF' -fuzz 10% gif:-
gif gif-animated.gif $IM -delay 10 -page +0+0 "$WORK/rose.ppm" -page +5+7 "$WORK/small.ppm" \
    -page +0+0 \( "$WORK/small.ppm" -colors 4 \) gif:-
gif gif-netpbm.gif pamtogif "$WORK/rose200.ppm"
gif gif-netpbm-interlaced.gif pamtogif -interlace "$WORK/rose200.ppm"
gif gif-two-colours.gif pamtogif < <($IM "$WORK/rose.ppm" -monochrome ppm:-)
for h in 1 2 3 4 5 9; do
    gif "gif-interlaced-h$h.gif" $IM "$WORK/rose.ppm" -resize "7x$h!" -interlace GIF gif:-
done
gif gif-width-1.gif $IM "$WORK/rose.ppm" -resize '1x9!' gif:-
for f in "$SAMPLES"/gif/*.gif; do
    [ -f "$f" ] || fail "samples in $SAMPLES/gif are missing: run the set-up"
    cp "$f" "gif-sample-${f##*/}" && add gif "gif-sample-${f##*/}" giftopnm -image=all
done

# --- BMP: netpbm and ImageMagick at every depth; references by bmptopnm
bmp() { local name=$1; shift; "$@" > "$name" || fail "$*"; add bmp "$name" bmptopnm; }
for bpp in 1 4 8 24; do
    bmp "bmp-netpbm-$bpp.bmp" ppmtobmp -bpp $bpp < <($IM "$WORK/rose.ppm" -colors $((bpp < 24 ? 1 << bpp : 256)) ppm:-)
done
# 2 bits: no common writer makes them; a four-colour picture's 4-bit rows repacked
ppmtobmp -bpp 4 < <($IM "$WORK/rose.ppm" -resize '7x4!' -colors 4 ppm:-) > "$WORK/four.bmp" || fail "ppmtobmp -bpp 4"
python3 - "$WORK/four.bmp" > bmp-2-bit.bmp <<'PY' || fail "no 2-bit picture"
import struct, sys
d = open(sys.argv[1], 'rb').read()
offset, = struct.unpack_from('<I', d, 10)
size, w, h, _, bits, compression = struct.unpack_from('<IiiHHI', d, 14)
assert bits == 4 and compression == 0 and h > 0
inRow, outRow = (4 * w + 31) // 32 * 4, (2 * w + 31) // 32 * 4
rows = b''
for y in range(h):
    r = d[offset + y * inRow:]
    out = bytearray(outRow)
    for x in range(w):
        index = r[x // 2] >> (4 - 4 * (x % 2)) & 15
        assert index < 4
        out[x // 4] |= index << (6 - 2 * (x % 4))
    rows += out
table = d[14 + size:14 + size + 16]
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 2, 0, len(rows), 2835, 2835, 0, 0)
start = 14 + len(info) + len(table)
sys.stdout.buffer.write(b'BM' + struct.pack('<IHHI', start + len(rows), 0, 0, start) + info + table + rows)
PY
add bmp bmp-2-bit.bmp bmptopnm
bmp bmp-magick-24.bmp $IM "$WORK/rose.ppm" BMP3:-
bmp bmp-magick-8.bmp $IM "$WORK/rose200.ppm" -type palette -compress None BMP3:-
bmp bmp-magick-4.bmp $IM "$WORK/small.ppm" -colors 9 -type palette -compress None BMP3:-
bmp bmp-width-3.bmp $IM "$WORK/rose.ppm" -resize '3x5!' BMP3:-
# ImageMagick writes 16 and 32 bits with a long header and masks of the plain layout; as
# plain (uncompressed) files they read the same
for bpp in 16 32; do
    if [ $bpp = 16 ]; then
        $IM "$WORK/rose.ppm" -define bmp:subtype=RGB555 "BMP:$WORK/v5.bmp"
    else
        $IM "$WORK/rose.ppm" -alpha set "BMP:$WORK/v5.bmp"
    fi
    cp "$WORK/v5.bmp" "bmp-v5-$bpp.bmp"
    printf '\0\0\0\0' | dd of="bmp-v5-$bpp.bmp" bs=1 seek=30 conv=notrunc status=none
    BITS=$([ $bpp = 16 ] && echo 5 || echo 8) add bmp "bmp-v5-$bpp.bmp" bmptopnm
done
# top-down: the rows of a flipped picture, its height negated
$IM "$WORK/rose.ppm" -flip BMP3:bmp-top-down.bmp
python3 - bmp-top-down.bmp <<'PY'
import struct, sys
d = bytearray(open(sys.argv[1], 'rb').read())
struct.pack_into('<i', d, 22, -struct.unpack_from('<i', d, 22)[0])
open(sys.argv[1], 'wb').write(d)
PY
add bmp bmp-top-down.bmp bmptopnm
for f in "$SAMPLES"/jpeg/*.bmp; do
    cp "$f" "bmp-sample-${f##*/}" && add bmp "bmp-sample-${f##*/}" bmptopnm
done

# --- PICT: ImageMagick and netpbm write, ImageMagick reads
pict() { local name=$1; shift; "$@" > "$name" || fail "$*"; add pict "$name" $IM pict:- ppm:-; }
pict pict-magick-direct.pict $IM "$WORK/rose.ppm" pict:-
pict pict-magick-indexed.pict $IM "$WORK/rose200.ppm" -type palette pict:-
pict pict-magick-small.pict $IM "$WORK/small16.ppm" -type palette pict:-
pict pict-netpbm.pict ppmtopict < <($IM "$WORK/rose200.ppm" ppm:-)
pict pict-netpbm-narrow.pict ppmtopict < <($IM "$WORK/rose.ppm" -resize '9x4!' -colors 3 ppm:-)
pict pict-magick-jpeg.pict $IM "$WORK/rose.ppm" -compress JPEG pict:-

rm -rf "$WORK"
printf 'ready\n' > status.tmp && mv status.tmp status
