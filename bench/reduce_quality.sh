#!/usr/bin/env bash
# Measures gp32conv -8 --reduce against the tools people reduce pictures
# with before converting them, on photographs (python3-skimage's data) and on
# pictures it draws itself: smooth gradients, pixel art with antialiased
# edges, a sprite with soft transparent edges. Each picture is reduced to 256
# and to 16 colours without dithering by
#   gp32conv     -8 --reduce --colors N -pgp32, its index stream drawn back
#                by gp32view through the palette file;
#   pngquant     --posterize 3 --speed 1 --nofs, its palette then cut to 5
#                bits a channel;
#   ImageMagick  +dither -colors N, then cut to 5 bits;
# and the PSNR of each against the source (opaque pixels, 8-bit red, green
# and blue, 5-bit channels widened back; bench/psnr_of, to a hundredth) is
# printed in a table; gp32conv's own printed PSNR must be that figure to a
# tenth. Then a 4096 x 4096 photograph is timed: gp32conv -8 --reduce
# against gp32conv -8 on a 256-colour picture of the same size (at most
# 3 x), and against pngquant at its default speed on the same picture (at
# most 1 x), with its peak memory (the index bytes and 16 MiB).
#
#   bench/reduce_quality.sh [--quick] [--build DIR] [--scratch DIR] [--runs N]
#
#   --quick        the drawn pictures and two photographs, a 1024 x 1024
#                  picture timed once and not judged: a check of a few
#                  seconds; a peer that is not installed is left out with a
#                  note
#   --build DIR    build folder (default: build), configured and built here
#   --scratch DIR  where the pictures go (default: a new folder in /dev/shm,
#                  or in $TMPDIR when /dev/shm is missing); removed at the end
#   --runs N       timed runs per command (default 10; 1 with --quick)
#
# Exit status: 0 when the reducer is at least as good as each peer on every
# picture (and, without --quick, within its speed and memory targets), 1
# otherwise, 2 when something it needs is missing.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
quick=0
build=build
scratch_parent=
runs=

while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --build) build=$2; shift ;;
    --scratch) scratch_parent=$2; shift ;;
    --runs) runs=$2; shift ;;
    -h|--help) sed -n '2,32p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "reduce_quality.sh: unknown argument '$1' (try --help)" >&2; exit 2 ;;
  esac
  shift
done
case "$build" in /*) ;; *) build="$root/$build" ;; esac
if [ -z "$runs" ]; then
  if [ "$quick" = 1 ]; then runs=1; else runs=10; fi
fi

# --- tools -------------------------------------------------------------------
# ImageMagick 7 is `magick`, 6 is `convert`.
magick_command() {
  if command -v magick >/dev/null 2>&1; then echo magick
  elif command -v convert >/dev/null 2>&1; then echo convert
  fi
}
# The photographs of python3-skimage, wherever its Python finds them.
photo_folder() {
  local python
  for python in python3 /usr/bin/python3; do
    command -v "$python" >/dev/null 2>&1 || continue
    "$python" -c 'import os, skimage.data; print(os.path.dirname(skimage.data.__file__))' 2>/dev/null && return
  done
  return 0
}

if [ "$quick" = 0 ]; then
  # The full run judges against both peers: install what is missing.
  missing=()
  command -v pngquant >/dev/null 2>&1 || missing+=(pngquant)
  [ -n "$(magick_command)" ] || missing+=(imagemagick)
  [ -n "$(photo_folder)" ] || missing+=(python3-skimage)
  command -v hyperfine >/dev/null 2>&1 || missing+=(hyperfine)
  [ -x /usr/bin/time ] || missing+=(time)
  if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
      export DEBIAN_FRONTEND=noninteractive
      apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null 2>&1 ||
        { apt-get update >/dev/null && apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; }
    else
      echo "reduce_quality.sh: please install ${missing[*]} (Debian packages of the same names)" >&2
      exit 2
    fi
  fi
fi
magick=$(magick_command)
photos=$(photo_folder)
have_pngquant=0
command -v pngquant >/dev/null 2>&1 && have_pngquant=1
notes=()
[ "$have_pngquant" = 1 ] || notes+=("pngquant is not installed: its column is left out.")
[ -n "$magick" ] || notes+=("ImageMagick is not installed: its column, the JPEG photographs and the timed picture are left out.")
[ -n "$photos" ] || notes+=("python3-skimage is not installed: no photographs.")

echo "Building psnr_of, reduce_pictures, gp32conv and gp32view in $build ..." >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
if ! grep -q '^GP32CONV_PNG_BUILT:INTERNAL=ON$' "$build/CMakeCache.txt"; then
  echo "reduce_quality.sh: the pictures are PNG, and this build reads no PNG (GP32CONV_PNG)" >&2
  exit 2
fi
cmake --build "$build" --target psnr_of reduce_pictures gp32conv gp32view -j8 >/dev/null
psnr_of="$build/bench/psnr_of"
drawer="$build/bench/reduce_pictures"
converter="$build/gp32conv"
viewer="$build/gp32view"

if [ -z "$scratch_parent" ]; then
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch_parent=/dev/shm; else scratch_parent=${TMPDIR:-/tmp}; fi
fi
scratch=$(mktemp -d "$scratch_parent/gp32conv-reduce.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# --- pictures ------------------------------------------------------------------
echo "Making the pictures in $scratch ..." >&2
pictures=()
for kind in gradient pixelart sprite; do
  "$drawer" "$kind" "$scratch/$kind.png"
  pictures+=("$kind")
done
if [ -n "$photos" ]; then
  if [ "$quick" = 1 ]; then
    png_photos=(astronaut chelsea)
    jpeg_photos=()
  else
    png_photos=(astronaut chelsea coffee motorcycle_left)
    jpeg_photos=(rocket retina hubble_deep_field)
  fi
  for name in "${png_photos[@]}"; do
    cp "$photos/$name.png" "$scratch/$name.png"
    pictures+=("$name")
  done
  if [ -n "$magick" ]; then
    for name in "${jpeg_photos[@]}"; do
      "$magick" "$photos/$name.jpg" -type TrueColor "$scratch/$name.png"
      pictures+=("$name")
    done
  fi
fi

# The PSNR of RESULT against SOURCE, to a hundredth: the peers are judged
# beyond the tenth the converter prints.
psnr_against() {
  "$psnr_of" "$1" "$2" | awk '$1 == "psnr" && $3 == "decibels" { if ($4 == "inf") print "inf"; else printf "%.2f\n", $4 }'
}
# The same to a tenth, as the converter prints it.
tenth_against() {
  "$psnr_of" "$1" "$2" | awk '$1 == "psnr" { print $2 }'
}
# gp32conv -8 --reduce --colors N on SOURCE, drawn back as ours.png; prints
# its PSNR to a hundredth, or MISPRINTED when the figure it printed itself
# is not that one to a tenth.
reduce_with_gp32conv() {
  local source=$1 colors=$2 log width printed
  log=$("$converter" -i "$source" -o "$scratch/ours.idx" -8 --reduce --colors "$colors" -pgp32 "$scratch/ours.pal") ||
    return 1
  width=$(sed -n 's/^Loading a \([0-9]*\)x.*/\1/p' <<<"$log")
  "$viewer" --width "$width" --palette "$scratch/ours.pal" "$scratch/ours.idx" "$scratch/ours.png" || return 1
  # A picture whose colours fit is not reduced and prints no figure.
  printed=$(sed -n 's/^Reduced to [0-9]* colors (PSNR \(.*\) dB)\.$/\1/p' <<<"$log")
  if [ -n "$printed" ] && [ "$printed" != "$(tenth_against "$source" "$scratch/ours.png")" ]; then
    echo MISPRINTED
    return 0
  fi
  psnr_against "$source" "$scratch/ours.png"
}
# a >= b, "inf" above any number; "-" (no figure) never fails.
at_least() {
  awk -v a="$1" -v b="$2" 'BEGIN {
    if (b == "-") exit 0
    if (a == "inf") exit 0
    if (b == "inf") exit 1
    exit !(a + 0 >= b + 0)
  }'
}

# --- quality -------------------------------------------------------------------
failures=0
quality_rows=()
for name in "${pictures[@]}"; do
  source="$scratch/$name.png"
  for colors in 256 16; do
    echo "Reducing $name to $colors colours ..." >&2
    ours=$(reduce_with_gp32conv "$source" "$colors") || ours=FAILED
    [ -n "$ours" ] || ours=FAILED
    pq=-
    if [ "$have_pngquant" = 1 ]; then
      pngquant --posterize 3 --speed 1 --nofs --force --output "$scratch/pngquant.png" "$colors" "$source" &&
        pq=$(psnr_against "$source" "$scratch/pngquant.png") || pq=FAILED
    fi
    im=-
    if [ -n "$magick" ]; then
      "$magick" "$source" +dither -colors "$colors" "$scratch/magick.png" &&
        im=$(psnr_against "$source" "$scratch/magick.png") || im=FAILED
    fi
    verdict=ok
    if [ "$ours" = FAILED ] || [ "$pq" = FAILED ] || [ "$im" = FAILED ]; then
      verdict=FAILED
    elif [ "$ours" = MISPRINTED ]; then
      verdict="PSNR MISPRINTED"
    elif ! at_least "$ours" "$pq"; then
      verdict="BELOW pngquant"
    elif ! at_least "$ours" "$im"; then
      verdict="BELOW ImageMagick"
    fi
    [ "$verdict" = ok ] || failures=$((failures + 1))
    quality_rows+=("$(printf '%-18s %4s %9s %9s %12s  %s' "$name" "$colors" "$ours" "$pq" "$im" "$verdict")")
  done
done

# --- speed and memory ----------------------------------------------------------
peak_bytes() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null |
    awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 * 1024 }'
}
mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }

speed_rows=()
if [ -n "$magick" ] && [ -n "$photos" ] && command -v hyperfine >/dev/null 2>&1 && [ -x /usr/bin/time ]; then
  if [ "$quick" = 1 ]; then side=1024; else side=4096; fi
  half=$((side / 2))
  echo "Making a ${side} x ${side} photograph ..." >&2
  # Four photographs, each stretched over a quarter.
  "$magick" \( "$photos/astronaut.png" "$photos/coffee.png" -resize "${half}x${half}!" +append \) \
    \( "$photos/chelsea.png" "$photos/motorcycle_left.png" -resize "${half}x${half}!" +append \) \
    -append -type TrueColor "$scratch/photo.png"
  "$magick" "$scratch/photo.png" -type TrueColor "BMP3:$scratch/photo.bmp"
  "$magick" "$scratch/photo.png" +dither -colors 256 -type TrueColor "BMP3:$scratch/photo256.bmp"

  # name | reducer's input | peer's name | peer's command | ratio target
  timings=(
    "against -8|photo.bmp|gp32conv -8|'$converter' -i '$scratch/photo256.bmp' -o '$scratch/peer.idx' -8|3.0"
  )
  if [ "$have_pngquant" = 1 ]; then
    timings+=("against pngquant|photo.png|pngquant|pngquant --force --output '$scratch/peer.png' 256 '$scratch/photo.png'|1.0")
  fi
  for entry in "${timings[@]}"; do
    IFS='|' read -r name input peer peer_command target <<<"$entry"
    echo "Timing the reduction $name ..." >&2
    if ! hyperfine --style none --warmup "$([ "$quick" = 1 ] && echo 0 || echo 2)" --runs "$runs" \
      --export-csv "$scratch/timing.csv" \
      -n reduce "'$converter' -i '$scratch/$input' -o '$scratch/reduced.idx' -8 --reduce --quiet" \
      -n peer "$peer_command" >"$scratch/hyperfine.log" 2>&1; then
      sed 's/^/    /' "$scratch/hyperfine.log" >&2
      failures=$((failures + 1))
      speed_rows+=("$(printf '%-18s %-12s %10s %10s %7s %6s %9s %9s  %s' "$name" "$peer" - - - "$target" - - FAILED)")
      continue
    fi
    # CSV columns: command,mean,stddev,median,...
    ours_s=$(awk -F, '$1 == "reduce" { print $4 }' "$scratch/timing.csv")
    peer_s=$(awk -F, '$1 == "peer" { print $4 }' "$scratch/timing.csv")
    ratio=$(awk -v a="$ours_s" -v b="$peer_s" 'BEGIN { printf "%.2f", a / b }')
    rss=$(peak_bytes "$converter" -i "$scratch/$input" -o "$scratch/reduced.idx" -8 --reduce --quiet)
    # The PNG reader holds the decoded picture; the bitmap's rows are read
    # a block at a time and only the index bytes are held.
    case "$input" in
      *.bmp) limit=$((side * side + 16 * 1048576)) ;;
      *) limit=$((side * side * 4 + 16 * 1048576)) ;;
    esac
    verdict=ok
    [ "$(stat -c %s "$scratch/reduced.idx")" = $((side * side)) ] || verdict="WRONG SIZE"
    [ "$rss" -le "$limit" ] || verdict=MEMORY
    if [ "$quick" = 0 ] && [ "$verdict" = ok ]; then
      awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r <= t) }' || verdict=SLOW
    fi
    [ "$verdict" = ok ] || failures=$((failures + 1))
    speed_rows+=("$(printf '%-18s %-12s %10.4f %10.4f %7s %6s %9s %9s  %s' "$name" "$peer" "$ours_s" "$peer_s" \
      "$ratio" "$target" "$(mib "$rss")" "$(mib "$limit")" "$verdict")")
  done
else
  notes+=("The timed picture needs ImageMagick, python3-skimage, hyperfine and /usr/bin/time: left out.")
fi

# --- report --------------------------------------------------------------------
echo
echo "PSNR in dB against the source, without dithering (gp32conv: -8 --reduce --colors N):"
printf '%-18s %4s %9s %9s %12s  %s\n' picture N gp32conv pngquant ImageMagick verdict
for row in "${quality_rows[@]}"; do echo "$row"; done
if [ ${#speed_rows[@]} -gt 0 ]; then
  echo
  echo "The ${side} x ${side} photograph reduced to 256 colours by gp32conv -8 --reduce (read, reduced, written),"
  echo "medians of $runs run(s), side by side with the peer:"
  printf '%-18s %-12s %10s %10s %7s %6s %9s %9s  %s\n' case peer reduce_s peer_s ratio target peak_MiB limit_MiB verdict
  for row in "${speed_rows[@]}"; do echo "$row"; done
fi
for note in "${notes[@]}"; do echo "Note: $note"; done
echo
if [ "$failures" -gt 0 ]; then
  echo "$failures case(s) missed a target."
  exit 1
fi
if [ "$quick" = 1 ]; then
  echo "Quick mode: at least as good as each peer present on every picture; speed is not judged."
else
  echo "Every case within its targets."
fi
