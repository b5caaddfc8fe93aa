#!/usr/bin/env bash
# Builds, once, what the Windows build links: FreeType, SFML 2.5 and
# GoogleTest, static, for 64-bit Windows with MinGW-w64, from Debian's own
# source packages. Prints the prefix they are installed in.
#
# The prefix lives outside the clone, in the cache folder, under a name made
# from the versions of everything it is built from (the sources, the
# compiler, this script), so a change of any of them builds it afresh. It is
# built in a scratch folder and moved into place only when every step has
# succeeded, so a failed build never leaves a prefix that a later run trusts.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../cached_build.sh"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

say() { echo "build.sh windows: $*" >&2; }

# Debian's source packages: deb-src entries for the suites this machine
# already uses, added once.
. "$here/../debian_sources.sh"
deb_src_entries

version_of() { apt-cache showsrc "$1" | awk '/^Version:/ { print $2; exit }'; }
sfml_version=$(version_of libsfml)
freetype_version=$(version_of freetype)
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
compiler_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
key=$(printf '%s\n' "$sfml_version" "$freetype_version" "$gtest_version" "$compiler_version" \
  "$(cat "$here/build_deps.sh" "$here/mingw-w64.cmake" "$here/../cached_build.sh")" | sha256sum | cut -c1-16)
prefix="$cache/windows-$key"
cached_start "$prefix"
say "building FreeType $freetype_version, SFML $sfml_version and GoogleTest $gtest_version for Win64 (once)"

install="$scratch/prefix"
export TARVENNIX_WINDOWS_PREFIX="$install"
toolchain=(-DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$install" -DCMAKE_PREFIX_PATH="$install")
jobs=$(nproc)

cd "$scratch"
step download-sources apt-get source -qq libsfml freetype
sfml_src=$(find "$scratch" -maxdepth 1 -type d -name 'libsfml-*' | head -n 1)
freetype_src=$(find "$scratch" -maxdepth 1 -type d -name 'freetype-*' | head -n 1)
[ -d "$sfml_src" ] && [ -d "$freetype_src" ] || { say "step 'download-sources' left no source folders"; exit 1; }

step configure-freetype cmake -S "$freetype_src" -B "$scratch/freetype-build" "${toolchain[@]}" \
  -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
step build-freetype cmake --build "$scratch/freetype-build" -j "$jobs" --target install

# The import library is opengl32 in MinGW's folder; Linux file names are case
# sensitive.
sed -i 's/OpenGL32/opengl32/g' "$sfml_src/cmake/SFMLConfigDependencies.cmake.in"
step configure-sfml cmake -S "$sfml_src" -B "$scratch/sfml-build" "${toolchain[@]}" \
  -DBUILD_SHARED_LIBS=OFF -DSFML_BUILD_AUDIO=OFF -DSFML_BUILD_NETWORK=OFF -DSFML_BUILD_EXAMPLES=OFF \
  -DSFML_BUILD_DOC=OFF -DSFML_USE_STATIC_STD_LIBS=ON -DSFML_USE_SYSTEM_DEPS=ON
step build-sfml cmake --build "$scratch/sfml-build" -j "$jobs" --target install

step configure-googletest cmake -S /usr/src/googletest -B "$scratch/gtest-build" "${toolchain[@]}" \
  -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF
step build-googletest cmake --build "$scratch/gtest-build" -j "$jobs" --target install

touch "$install/complete"
rm -rf "$prefix"
mv "$install" "$prefix"
echo "$prefix"
