#!/usr/bin/env bash
# Builds, once, what the portable Linux build links in: SFML 2.5's window,
# graphics and system modules as static libraries, from Debian's own source
# package, for amd64 (natively) or arm64 (with the aarch64 cross compiler,
# against Debian's arm64 libraries beside the amd64 ones). Prints the prefix
# they are installed in.
#   tools/linux/build_static_sfml.sh amd64|arm64
# Everything SFML itself needs (X11, Xrandr, udev, OpenGL, FreeType) stays
# the system's: the program asks for those libraries at run time.
#
# The prefix lives outside the clone, in the cache folder, under a name made
# from the versions of everything it is built from (the source, the
# compiler, this script and the toolchain file), so a change of any of them
# builds it afresh. It is built in a scratch folder and moved into place only
# when every step has succeeded, so a failed build never leaves a prefix that
# a later run trusts.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
arch=$1
. "$here/../cached_build.sh"
say() { echo "build.sh package: static SFML for $arch: $*" >&2; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

case "$arch" in
  amd64)
    compiler=g++
    toolchain=()
    ;;
  arm64)
    compiler=aarch64-linux-gnu-g++
    toolchain=(-DCMAKE_TOOLCHAIN_FILE="$here/../arm64/aarch64-linux-gnu.cmake")
    ;;
  *)
    say "no portable build for the processor '$arch' (amd64 or arm64)"
    exit 1
    ;;
esac

# Debian's source packages: deb-src entries for the suites this machine
# already uses, added once (as the Windows libraries' build does).
. "$here/../debian_sources.sh"
deb_src_entries
sfml_version=$(apt-cache showsrc libsfml | awk '/^Version:/ { print $2; exit }')
compiler_version=$("$compiler" -dumpfullversion)
key=$(printf '%s\n' "$arch" "$sfml_version" "$compiler_version" \
  "$(cat "$here/build_static_sfml.sh" "$here/../arm64/aarch64-linux-gnu.cmake" "$here/../cached_build.sh")" |
  sha256sum | cut -c1-16)
prefix="$cache/linux-$arch-$key"
cached_start "$prefix"
say "building SFML $sfml_version as static libraries (once)"

install="$scratch/prefix"
cd "$scratch"
step download-sfml apt-get source -qq libsfml
sfml_src=$(find "$scratch" -maxdepth 1 -type d -name 'libsfml-*' | head -n 1)
[ -d "$sfml_src" ] || { say "the step 'download-sfml' left no source folder"; exit 1; }

# Position-independent, as Debian builds programs; the C++ runtime stays
# the system's (a GL driver links the system's, and the program must share it).
step configure-sfml cmake -S "$sfml_src" -B "$scratch/sfml-build" "${toolchain[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$install" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
  -DBUILD_SHARED_LIBS=OFF -DSFML_BUILD_AUDIO=OFF -DSFML_BUILD_NETWORK=OFF -DSFML_BUILD_EXAMPLES=OFF \
  -DSFML_BUILD_DOC=OFF -DSFML_USE_SYSTEM_DEPS=ON -DSFML_INSTALL_PKGCONFIG_FILES=OFF
step build-sfml cmake --build "$scratch/sfml-build" -j "$(nproc)" --target install
# The licences of what the libraries hold, for the packages' notices:
# SFML's, and that of stb_image, which SFML's graphics module compiles in.
cp "$sfml_src/license.md" "$install/license.md"
sed -n '/^This software is available under 2 licenses/,/^\*\//p' "$sfml_src/extlibs/headers/stb_image/stb_image.h" |
  sed '$d' > "$install/stb_image-license.txt"
[ -s "$install/stb_image-license.txt" ] || { say "no licence text found in SFML's copy of stb_image"; exit 1; }

touch "$install/complete"
rm -rf "$prefix"
mv "$install" "$prefix"
echo "$prefix"
