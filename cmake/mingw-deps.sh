#!/usr/bin/env bash
# Builds the libraries of the Windows programs' PNG support for MinGW-w64,
# statically, into PREFIX, from Debian's packages only:
#   cmake/mingw-deps.sh PREFIX
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#     -DCMAKE_PREFIX_PATH=PREFIX -DGP32CONV_PNG=ON
# zlib is Debian's own MinGW-w64 build (libz-mingw-w64-dev): its static
# library and headers are installed into PREFIX, without its DLL, so that
# nothing there can be linked dynamically. libspng is built from Debian's
# source package of this release with the options of Debian's own build
# (Meson, no processor-specific code), so that the Windows programs read and
# write PNG with the same code as the Linux ones and give the same bytes.
# What is missing is installed with apt-get (as root), and a deb-src entry is
# added beside the deb ones when apt knows no source package. A second run
# with the same script, compiler and zlib does nothing but say so.
set -euo pipefail

if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 PREFIX" >&2
  exit 2
fi
mkdir -p "$1"
prefix=$(realpath "$1")
stamp=$prefix/gp32conv-mingw-deps.stamp
# PREFIX is this script's alone: a rebuild empties it.
if [ ! -f "$stamp" ] && [ -n "$(ls -A "$prefix")" ]; then
  echo "mingw-deps: $prefix holds files of something else: give a new or empty folder" >&2
  exit 1
fi
triplet=x86_64-w64-mingw32
mingw_root=/usr/$triplet

say() { echo "mingw-deps: $*"; }
fail() {
  echo "mingw-deps: $*" >&2
  exit 1
}

# What is missing, by the package that brings it.
need=()
command -v "$triplet-gcc-posix" >/dev/null 2>&1 || need+=(gcc-mingw-w64-x86-64-posix)
command -v "$triplet-g++-posix" >/dev/null 2>&1 || need+=(g++-mingw-w64-x86-64-posix)
[ -f "$mingw_root/lib/libz.a" ] || need+=(libz-mingw-w64-dev)
command -v dpkg-source >/dev/null 2>&1 || need+=(dpkg-dev)  # apt-get source unpacks with it
command -v xz >/dev/null 2>&1 || need+=(xz-utils)
command -v meson >/dev/null 2>&1 || need+=(meson)
command -v ninja >/dev/null 2>&1 || need+=(ninja-build)
command -v pkg-config >/dev/null 2>&1 || need+=(pkg-config)
command -v cmake >/dev/null 2>&1 || need+=(cmake)
updated=no
apt_update() {
  [ "$(id -u)" -eq 0 ] || fail "apt-get needs root: run this script as root, or do as root: $*"
  [ "$updated" = yes ] && return 0
  DEBIAN_FRONTEND=noninteractive apt-get update -q -o DPkg::Lock::Timeout=300 >/dev/null
  updated=yes
}
if [ ${#need[@]} -gt 0 ]; then
  apt_update "apt-get install ${need[*]}"
  say "installing ${need[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=300 --no-install-recommends "${need[@]}" >/dev/null
fi

# The stamp names what PREFIX was built from: this script, the compiler and
# Debian's zlib. The same three again leave PREFIX as it is.
zlib_version=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)
compiler_version=$("$triplet-gcc-posix" -dumpversion)
recipe=$(sha256sum "${BASH_SOURCE[0]}" | cut -d' ' -f1)
wanted="recipe $recipe; $triplet-gcc-posix $compiler_version; libz-mingw-w64-dev $zlib_version"
if [ -f "$stamp" ] && [ "$(sed -n 1p "$stamp")" = "$wanted" ] &&
  [ -f "$prefix/lib/libz.a" ] && [ -f "$prefix/lib/libspng.a" ] && [ -f "$prefix/lib/pkgconfig/spng.pc" ]; then
  say "$prefix already holds $(sed -n 2p "$stamp"): nothing to do"
  exit 0
fi
find "$prefix" -mindepth 1 -delete
# Marks the folder as this script's before anything is built, so that a run
# that fails halfway leaves one that the next run takes back.
echo "unfinished" >"$stamp"
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$prefix/src"

# zlib: Debian's static build, with a pkg-config file of its new place.
cp "$mingw_root/include/zlib.h" "$mingw_root/include/zconf.h" "$prefix/include/"
cp "$mingw_root/lib/libz.a" "$prefix/lib/"
zlib_upstream=$(sed -n 's/^Version: *//p' "$mingw_root/lib/pkgconfig/zlib.pc")
cat >"$prefix/lib/pkgconfig/zlib.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: zlib
Description: zlib compression library (Debian's MinGW-w64 build, static)
Version: $zlib_upstream
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
EOF

# libspng's source package. Without a deb-src entry, one is made of each
# deb entry of this release (the same archive, suites and keys), in a file
# of its own.
has_source() { apt-cache showsrc libspng 2>/dev/null | grep -q '^Package: libspng$'; }
if ! has_source; then
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || fail "no release name in /etc/os-release to find Debian's deb entries by"
  sources=/etc/apt/sources.list.d/gp32conv-deb-src.sources
  apt_update "add a deb-src entry of the deb ones to /etc/apt/sources.list.d, then apt-get update"
  if [ ! -f "$sources" ]; then
    shopt -s nullglob
    deb822=(/etc/apt/sources.list.d/*.sources)
    shopt -u nullglob
    # Stanzas of the deb822 files whose types are deb alone and whose suites
    # are this release's; then one-line deb entries of it.
    awk -v codename="$codename" '
      function flush() {
        if (stanza != "" && types == "deb" && release && !disabled) {
          sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src", stanza)
          sub(/^\n/, "", stanza)
          printf "%s\n\n", stanza
        }
        stanza = ""; types = ""; release = 0; disabled = 0
      }
      FNR == 1 { flush() }
      /^[ \t]*$/ { flush(); next }
      /^#/ { next }
      {
        stanza = stanza (stanza == "" ? "" : "\n") $0
        if (tolower($1) == "types:") { types = $2; for (i = 3; i <= NF; i++) types = types " " $i }
        if (tolower($1) == "suites:") for (i = 2; i <= NF; i++) if ($i ~ "^" codename "(-|$)") release = 1
        if (tolower($1) == "enabled:" && tolower($2) == "no") disabled = 1
      }
      END { flush() }
    ' "${deb822[@]}" /dev/null >"$sources.new"
    if [ -f /etc/apt/sources.list ]; then
      awk -v codename="$codename" '
        $1 == "deb" {
          suite = ($2 ~ /^\[/) ? "" : $3
          for (i = 2; i <= NF; i++) if ($i ~ /\]$/) { suite = $(i + 2); break }
          if (suite ~ "^" codename "(-|$)") { $1 = "deb-src"; print }
        }
      ' /etc/apt/sources.list >"$sources.list.new"
      if [ -s "$sources.list.new" ]; then
        mv "$sources.list.new" /etc/apt/sources.list.d/gp32conv-deb-src.list
      else
        rm -f "$sources.list.new"
      fi
    fi
    if [ -s "$sources.new" ]; then mv "$sources.new" "$sources"; else rm -f "$sources.new"; fi
    say "added deb-src entries beside the deb ones of $codename"
  fi
  updated=no
  apt_update "apt-get update"
  has_source || fail "apt knows no source package libspng, even with deb-src entries beside the deb ones"
fi

log=$prefix/src/build.log
run_logged() {
  "$@" >>"$log" 2>&1 || {
    tail -n 40 "$log" >&2
    fail "failed: $* (the whole log is in $log)"
  }
}
cd "$prefix/src"
# As root, apt hands the download to an unprivileged user, who may not write
# here; the files are checked against the signed source index either way.
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(-o APT::Sandbox::User=root)
run_logged apt-get source -q "${sandbox[@]}" libspng
source_dir=$(find . -mindepth 1 -maxdepth 1 -type d -name 'libspng-*' | head -n 1)
[ -n "$source_dir" ] || fail "apt-get source libspng unpacked no libspng-* folder"
spng_version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)

cat >cross.ini <<EOF
[binaries]
c = '$triplet-gcc-posix'
ar = '$triplet-ar'
strip = '$triplet-strip'
windres = '$triplet-windres'
pkg-config = 'pkg-config'

[properties]
pkg_config_libdir = '$prefix/lib/pkgconfig'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
# Debian's options (enable_opt off), a static library against the static
# zlib above, and nothing fetched: zlib must be the one found here.
run_logged meson setup build-spng "$source_dir" --cross-file cross.ini --prefix "$prefix" --libdir lib \
  --buildtype release --wrap-mode nodownload -Ddefault_library=static -Dstatic_zlib=true \
  -Denable_opt=false -Ddev_build=false -Dbuild_examples=false
run_logged meson compile -C build-spng -j 8
run_logged meson install -C build-spng --no-rebuild
[ -f "$prefix/lib/libspng.a" ] && [ -f "$prefix/lib/pkgconfig/spng.pc" ] ||
  fail "libspng's build installed no lib/libspng.a and lib/pkgconfig/spng.pc"

built="zlib $zlib_version and libspng $spng_version (static, for $triplet)"
printf '%s\n%s\n' "$wanted" "$built" >"$stamp"
say "built $built into $prefix"
