#!/usr/bin/env bash
# Times gp32conv against a floor for the same work, both in the same
# hyperfine runs so that the two figures are measured side by side: on
# large pictures, `cat` of a bitmap, the I/O floor of the machine, or for a
# PNG `png_floor`, libspng alone decoding it into one buffer; on a 320 x 240
# screen, `cp` of the bitmap, since a picture that small costs what starting
# a program costs; for a 16-bit PNG, also gp32conv on the same picture at 8
# bits; and for a folder of assets converted by make, the same Makefile with
# `cp` as its recipe. Prints a table with the ratio and the peak memory of
# both.
#
#   bench/run.sh [--quick] [--build DIR] [--scratch DIR] [--runs N] [--jobs N]
#
#   --quick        small pictures and few runs: a smoke test of a few seconds;
#                  checks the outputs and memory but judges no speed target
#   --build DIR    build folder (default: build), configured and built here
#   --scratch DIR  where the pictures go (default: a new folder in /dev/shm,
#                  or in $TMPDIR when /dev/shm is missing); removed at the end
#   --runs N       timed runs per command (default 15; 3 with --quick); the
#                  320 x 240 cases, a few milliseconds each, take 20 times as many
#   --jobs N       make's jobs for the folder of assets (default: the number
#                  of processors, at most 8)
#
# Exit status: 0 when every case is within its targets, 1 otherwise.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
quick=0
build=build
scratch_parent=
runs=
jobs=

while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --build) build=$2; shift ;;
    --scratch) scratch_parent=$2; shift ;;
    --runs) runs=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    -h|--help) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown argument '$1' (try --help)" >&2; exit 2 ;;
  esac
  shift
done
case "$build" in /*) ;; *) build="$root/$build" ;; esac
if [ -z "$runs" ]; then
  if [ "$quick" = 1 ]; then runs=3; else runs=15; fi
fi
small_runs=$((runs * 20))
if [ -z "$jobs" ]; then
  jobs=$(nproc 2>/dev/null || echo 2)
  [ "$jobs" -le 8 ] || jobs=8
fi

# --- tools -------------------------------------------------------------------
missing=()
command -v hyperfine >/dev/null 2>&1 || missing+=(hyperfine)
[ -x /usr/bin/time ] || missing+=(time)
command -v make >/dev/null 2>&1 || missing+=(make)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null 2>&1 ||
      { apt-get update >/dev/null && apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; }
  else
    echo "run.sh: please install ${missing[*]} (Debian packages of the same names)" >&2
    exit 2
  fi
fi

echo "Building gp32conv and make_bench_input in $build ..." >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
# The PNG cases need a build with libspng (GP32CONV_PNG).
png=0
grep -q '^GP32CONV_PNG_BUILT:INTERNAL=ON$' "$build/CMakeCache.txt" && png=1
targets=(gp32conv make_bench_input)
[ "$png" = 1 ] && targets+=(png_floor)
cmake --build "$build" --target "${targets[@]}" -j >/dev/null
converter="$build/gp32conv"
maker="$build/bench/make_bench_input"
png_floor="$build/bench/png_floor"

if [ -z "$scratch_parent" ]; then
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch_parent=/dev/shm; else scratch_parent=${TMPDIR:-/tmp}; fi
fi
scratch=$(mktemp -d "$scratch_parent/gp32conv-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# --- inputs --------------------------------------------------------------------
if [ "$quick" = 1 ]; then
  huge=1024; big=512; side=256; odd_w=255; odd_h=257; pair=256; sprites=20; screens=2
else
  huge=16384; big=8192; side=4096; odd_w=4095; odd_h=4097; pair=1024; sprites=500; screens=20
fi
echo "Making the pictures in $scratch ..." >&2
"$maker" 24 "$huge" "$huge" "$scratch/rgb24-huge.bmp"
"$maker" 24 "$big" "$big" "$scratch/rgb24-big.bmp"
"$maker" 24 "$side" "$side" "$scratch/rgb24.bmp"
"$maker" 32 "$side" "$side" "$scratch/rgba32.bmp"
"$maker" 8noise "$side" "$side" "$scratch/noise8.bmp"
"$maker" 8runs "$side" "$side" "$scratch/runs8.bmp"
"$maker" 24 "$odd_w" "$odd_h" "$scratch/rgb24-odd.bmp"
"$maker" 24pal200 "$side" "$side" "$scratch/pal200.bmp"
# A screen of the GP32 as a bitmap and as a PNG: the same flat art.
"$maker" screen 320 240 "$scratch/screen.bmp"
if [ "$png" = 1 ]; then
  "$maker" png24 "$side" "$side" "$scratch/rgb.png"
  "$maker" png8 "$side" "$side" "$scratch/palette.png"
  "$maker" pngscreen 320 240 "$scratch/screen.png"
  "$maker" png24 320 240 "$scratch/photo.png"
  "$maker" png48 "$side" "$side" "$scratch/rgb48.png"
  "$maker" png48 "$pair" "$pair" "$scratch/pair48.png"
  "$maker" png48high "$pair" "$pair" "$scratch/pair24.png"
fi

# name | input | options | width | height | bytes per pixel | ratio target
#   ("-": shown, not judged)
#   | memory: "flat" (rows read a block at a time: 16 MiB whatever the size) or
#     "buffer" (a turn or a decoded picture holds it: its pixel buffer + 8 MiB)
#   | index bytes per pixel held beside it (a palette built by -8) | floor
#   | the floor's input, when it is not the case's own
# The floor is cat unless named: png (png_floor; the memory limit is then the
# floor's own peak + 8 MiB), cp (of the floor's input), or 8bit (gp32conv on
# the floor's input, the same picture at 8 bits). The cp and 8bit floors run
# without a shell (hyperfine -N): a shell would cost more than the work.
built_palette="$scratch/pal200.pal"
cases=(
  "raw-24-${huge}x${huge}|rgb24-huge.bmp||$huge|$huge|3|1.3|flat|0"
  "raw-24-${big}x${big}|rgb24-big.bmp||$big|$big|3|1.3|flat|0"
  "raw-32-${side}x${side}|rgba32.bmp||$side|$side|4|1.3|flat|0"
  "raw-24-${odd_w}x${odd_h}|rgb24-odd.bmp||$odd_w|$odd_h|3|1.3|flat|0"
  "rotate-24-${side}x${side}|rgb24.bmp|-fL|$side|$side|3|2.0|buffer|0"
  "csource-24-${side}x${side}|rgb24.bmp|-t pic|$side|$side|3|3.5|flat|0"
  "rle-8noise-${side}x${side}|noise8.bmp|-8 -r|$side|$side|1|1.9|flat|0"
  "rle-8runs-${side}x${side}|runs8.bmp|-8 -r|$side|$side|1|2.0|flat|0"
  "palettize-24-${side}x${side}|pal200.bmp|-8 -r -pgp32 $built_palette|$side|$side|3|3.0|flat|1"
)
cases+=("small-bmp-320x240|screen.bmp||320|240|3|1.1|flat|0|cp")
if [ "$png" = 1 ]; then
  cases+=(
    "png-rgb-${side}x${side}|rgb.png||$side|$side|3|1.3|buffer|0|png"
    "png-palette-${side}x${side}|palette.png||$side|$side|1|1.3|buffer|0|png"
    "small-png-320x240|screen.png||320|240|3|1.3|buffer|0|cp|screen.bmp"
    "small-photo-png-320x240|photo.png||320|240|3|-|buffer|0|cp|screen.bmp"
    "png-rgb16-${side}x${side}|rgb48.png||$side|$side|3|1.3|buffer|0|png"
    "png-rgb16-vs-8-${pair}x${pair}|pair48.png||$pair|$pair|3|2.0|buffer|0|8bit|pair24.png"
  )
else
  echo "This build reads no PNG (GP32CONV_PNG): the PNG cases are left out." >&2
fi

peak_bytes() {
  # shellcheck disable=SC2068
  /usr/bin/time -v "$@" 2>&1 >/dev/null |
    awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 * 1024 }'
}

mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }

# --- runs ----------------------------------------------------------------------
failures=0
rows=()
row() {
  printf '%-26s %-7s %9s %9s %7s %6s %9s %9s %9s %12s  %s' "$@"
}

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# time_pair NAME ROUNDS RUNS HYPERFINE-OPTIONS... -- CONVERTER-COMMAND FLOOR-NAME FLOOR-COMMAND
# Times both commands in ROUNDS hyperfine runs of RUNS runs each, every
# other round floor first, so that a change in the machine's load meets both
# alike. Sets conv_s and floor_s (the medians of the rounds' medians) and
# ratio (the median of the rounds' ratios); false when a command failed.
time_pair() {
  local name=$1 rounds=$2 round_runs=$3
  shift 3
  local options=()
  while [ "$1" != -- ]; do options+=("$1"); shift; done
  shift
  local conv_command=$1 floor_name=$2 floor_command=$3 round csv convs=() floors=() ratios=() c f
  for ((round = 0; round < rounds; round++)); do
    csv="$scratch/$name.$round.csv"
    local pair=(-n gp32conv "$conv_command" -n "$floor_name" "$floor_command")
    [ $((round % 2)) = 0 ] || pair=(-n "$floor_name" "$floor_command" -n gp32conv "$conv_command")
    hyperfine --style none "${options[@]}" --warmup 2 --runs "$round_runs" --export-csv "$csv" "${pair[@]}" \
      >"$scratch/hyperfine.log" 2>&1 || return 1
    # CSV columns: command,mean,stddev,median,...
    c=$(awk -F, '$1 == "gp32conv" { print $4 }' "$csv")
    f=$(awk -F, -v n="$floor_name" '$1 == n { print $4 }' "$csv")
    convs+=("$c")
    floors+=("$f")
    ratios+=("$(awk -v a="$c" -v b="$f" 'BEGIN { print a / b }')")
  done
  conv_s=$(median "${convs[@]}")
  floor_s=$(median "${floors[@]}")
  ratio=$(printf '%.2f' "$(median "${ratios[@]}")")
}

for entry in "${cases[@]}"; do
  IFS='|' read -r name input options width height bpp target memory held floor floor_input <<<"$entry"
  floor=${floor:-cat}
  in="$scratch/$input"
  out="$scratch/out.$name"
  floor_in="$scratch/${floor_input:-$input}"
  rounds=1
  case_runs=$runs
  shell=()
  case "$floor" in
    png)
      floor_command="'$png_floor' '$in'"
      floor_run=("$png_floor" "$in")
      ;;
    cp)
      floor_command="cp '$floor_in' '$scratch/cp.out'"
      floor_run=(cp "$floor_in" "$scratch/cp.out")
      rounds=5
      case_runs=$((small_runs / rounds))
      shell=(-N)
      ;;
    8bit)
      floor_command="'$converter' -i '$floor_in' -o '$scratch/out8.gp32' $options"
      # shellcheck disable=SC2206
      floor_run=("$converter" -i "$floor_in" -o "$scratch/out8.gp32" $options)
      rounds=3
      shell=(-N)
      ;;
    *)
      floor_command="cat '$in' > '$scratch/cat.out'"
      floor_run=(cat "$in")
      ;;
  esac
  echo "Timing $name ..." >&2
  # $options is split on purpose: it holds separate arguments.
  # shellcheck disable=SC2086
  if ! time_pair "$name" "$rounds" "$case_runs" "${shell[@]}" -- "'$converter' -i '$in' -o '$out' $options" \
    "$floor" "$floor_command"; then
    sed 's/^/    /' "$scratch/hyperfine.log" >&2
    failures=$((failures + 1))
    rows+=("$(row "$name" "$floor" - - - "$target" - - - - FAILED)")
    continue
  fi

  # shellcheck disable=SC2086
  rss=$(peak_bytes "$converter" -i "$in" -o "$out" $options)
  floor_rss=$(peak_bytes "${floor_run[@]}")
  written=$(stat -c %s "$out")
  if [ "$floor" = png ]; then
    limit=$((floor_rss + 8 * 1048576))
  elif [ "$memory" = buffer ]; then
    limit=$((width * height * bpp + width * height * held + 8 * 1048576))
  else
    limit=$((width * height * held + 16 * 1048576))
  fi

  verdict=ok
  case "$name" in
    raw-*|rotate-*|png-*|small-*) [ "$written" = $((2 * width * height)) ] || verdict="WRONG SIZE" ;;
    palettize-*) { [ "$written" -gt 0 ] && [ "$(stat -c %s "$built_palette")" = 512 ]; } || verdict="NO PALETTE" ;;
    *) [ "$written" -gt 0 ] || verdict="EMPTY OUTPUT" ;;
  esac
  [ "$rss" -le "$limit" ] || verdict="MEMORY"
  if [ "$quick" = 0 ] && [ "$verdict" = ok ] && [ "$target" != - ]; then
    awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r <= t) }' || verdict="SLOW"
  fi
  [ "$target" != - ] || [ "$verdict" != ok ] || verdict="(shown)"
  case "$verdict" in ok|"(shown)") ;; *) failures=$((failures + 1)) ;; esac
  rows+=("$(row "$name" "$floor" "$(printf '%.4f' "$conv_s")" "$(printf '%.4f' "$floor_s")" \
    "$ratio" "$target" "$(mib "$rss")" "$(mib "$floor_rss")" "$(mib "$limit")" "$written" "$verdict")")
done

# --- a folder of assets through make --------------------------------------------
# Sprites of 32 x 32 (PNG, in a build that reads them) and screens of 320 x
# 240 (bitmaps), converted by the README's pattern rule with make -j, against
# the same Makefile with cp as its recipe and, for the table only, with
# ImageMagick writing each picture's raw bytes.
assets="$scratch/assets"
mkdir -p "$assets/gfx"
echo "Making a folder of $sprites sprites and $screens screens ..." >&2
sprite_count=0
if [ "$png" = 1 ]; then
  for ((i = 1; i <= sprites; i++)); do
    "$maker" pngsprite 32 32 "$assets/gfx/sprite-$i.png"
  done
  sprite_count=$sprites
fi
for ((i = 1; i <= screens; i++)); do
  cp "$scratch/screen.bmp" "$assets/gfx/screen-$i.bmp"
done
cat >"$assets/Makefile" <<'MAKEFILE'
.DELETE_ON_ERROR:

PICTURES := $(wildcard gfx/*.bmp) $(wildcard gfx/*.png)

all: $(addsuffix .gp32,$(basename $(PICTURES)))

# Raw GP32 picture.
%.gp32: %.bmp
	$(RECIPE)

%.gp32: %.png
	$(RECIPE)
MAKEFILE
# -B: every target again on every run. The recipes hold no quotes, so that
# make runs each as it stands, without a shell, whichever it is.
make_run() { echo "make -s -B -j$jobs -C '$assets' \"RECIPE=$1\""; }
folder_name="folder-make-j$jobs"
recipes=(-n gp32conv "$(make_run "$converter -i \$< -o \$@")" -n make-cp "$(make_run 'cp $< $@')")
imagemagick=
if command -v convert >/dev/null 2>&1; then
  imagemagick=$(command -v convert)
  recipes+=(-n imagemagick "$(make_run "$imagemagick \$< -depth 8 RGB:\$@")")
fi
echo "Timing $folder_name ..." >&2
if hyperfine --style none -N --warmup 1 --runs "$runs" --export-csv "$scratch/folder.csv" "${recipes[@]}" \
  >"$scratch/hyperfine.log" 2>&1; then
  conv_s=$(awk -F, '$1 == "gp32conv" { print $4 }' "$scratch/folder.csv")
  floor_s=$(awk -F, '$1 == "make-cp" { print $4 }' "$scratch/folder.csv")
  ratio=$(awk -v a="$conv_s" -v b="$floor_s" 'BEGIN { printf "%.2f", a / b }')
  # The last run was ImageMagick's, or cp's: the converter's outputs once more.
  make -s -B -j"$jobs" -C "$assets" "RECIPE=$converter -i \$< -o \$@" >/dev/null
  written=$(cat "$assets"/gfx/*.gp32 | wc -c)
  verdict=ok
  [ "$written" = $((sprite_count * 2 * 32 * 32 + screens * 2 * 320 * 240)) ] || verdict="WRONG SIZE"
  if [ "$quick" = 0 ] && [ "$verdict" = ok ]; then
    awk -v r="$ratio" 'BEGIN { exit !(r <= 1.3) }' || verdict="SLOW"
  fi
  [ "$verdict" = ok ] || failures=$((failures + 1))
  rows+=("$(row "$folder_name" make-cp "$(printf '%.4f' "$conv_s")" "$(printf '%.4f' "$floor_s")" "$ratio" 1.3 - - - \
    "$written" "$verdict")")
  if [ -n "$imagemagick" ]; then
    magick_s=$(awk -F, '$1 == "imagemagick" { print $4 }' "$scratch/folder.csv")
    rows+=("$(row "folder-imagemagick" make-cp "$(printf '%.4f' "$magick_s")" "$(printf '%.4f' "$floor_s")" \
      "$(awk -v a="$magick_s" -v b="$floor_s" 'BEGIN { printf "%.2f", a / b }')" - - - - - "(shown)")")
  fi
else
  sed 's/^/    /' "$scratch/hyperfine.log" >&2
  failures=$((failures + 1))
  rows+=("$(row "$folder_name" make-cp - - - 1.3 - - - - FAILED)")
fi

echo
row case floor gp32conv_s floor_s ratio target peak_MiB floor_MiB limit_MiB bytes_out verdict
echo
for row in "${rows[@]}"; do echo "$row"; done
echo
echo "Medians of $runs runs each; ratio = gp32conv / floor from the same hyperfine run. The 320 x 240 cases: 5"
echo "rounds of $((small_runs / 5)) runs, against 8 bits 3 rounds, each round's floor first every other time:"
echo "the medians of the rounds' medians and of their ratios. The folder: $sprite_count sprites and $screens screens"
echo "through make -j$jobs."
if [ "$failures" -gt 0 ]; then
  echo "$failures case(s) missed a target."
  exit 1
fi
if [ "$quick" = 1 ]; then
  echo "Quick mode: every case wrote its output within its memory limit; speed is not judged on small pictures."
else
  echo "Every case within its targets."
fi
