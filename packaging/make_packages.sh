#!/usr/bin/env bash
# Makes the packages a person downloads, into dist/:
#   tarvennix-VERSION-windows-x64.zip        tarvennix.exe (stripped), README.txt,
#                                            LICENSE.txt, THIRD-PARTY-NOTICES.txt
#   tarvennix_VERSION_amd64.deb              the portable build for x86-64, from
#   tarvennix_VERSION_arm64.deb              the install rules, by CPack; and
#                                            for aarch64
#   tarvennix-VERSION-linux-x86_64.tar.gz    tarvennix-VERSION/ with tarvennix,
#   tarvennix-VERSION-linux-aarch64.tar.gz   README, LICENSE, THIRD-PARTY-NOTICES,
#                                            the menu entry tarvennix.desktop and
#                                            its icon tarvennix.svg
#   SHA256SUMS                               of all of them, and of the web
#                                            zip when dist/ holds it
#   packaging/make_packages.sh WINDOWS_BUILD WINDOWS_PREFIX
# WINDOWS_BUILD holds the cross-built tarvennix.exe (./build.sh windows), and
# WINDOWS_PREFIX the libraries it was linked with. The portable Linux builds
# (build-portable-amd64 and build-portable-arm64, each with its tarvennix-sim
# for the tests) link SFML in statically (tools/linux/build_static_sfml.sh)
# and take everything else from the system. Everything is made in a scratch
# folder and moved into dist/ only when every step has succeeded; a failed
# step is named, with the end of its log, and dist/ stays as it was.
set -euo pipefail
cd "$(dirname "$0")/.."
windows=$1
prefix=$2
version=$(sed -n 's/^project(Tarvennix VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "build.sh package: no version in CMakeLists.txt" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/out"

step() {
  local name=$1
  shift
  if ! "$@" > "$work/$name.log" 2>&1; then
    echo "build.sh package: the step '$name' failed; the end of its log:" >&2
    tail -n 25 "$work/$name.log" >&2
    exit 1
  fi
}
crlf() { sed 's/\r*$/\r/' "$1" > "$2"; }
# The newest symbol version of glibc (GLIBC) or of the C++ runtime (GLIBCXX)
# a binary asks for, such as 2.34.
newest() { objdump -T "$1" | grep -o "$2_[0-9.]*" | sed "s/$2_//" | sort -uV | tail -n 1; }
# Files in an archive owned by root, dated by the last commit, in name order,
# so that the same sources give the same bytes.
stamp=$(git log -1 --format=%ct 2> /dev/null || date +%s)

# The portable builds, their .deb (the prefix /usr, the linker's hardening
# that Debian's own packages have) and their tarball.
portable() {
  local arch=$1 processor=$2 strip=$3
  local build="build-portable-$arch"
  # A failed static build names its own step and shows its log.
  TARVENNIX_SFML_PREFIX=$(tools/linux/build_static_sfml.sh "$arch")
  export TARVENNIX_SFML_PREFIX
  step "configure the portable $arch build" cmake --preset "portable-$arch"
  step "build the portable $arch build" cmake --build "$build" -j "$(nproc)" \
    --target tarvennix tarvennix-sim tarvennix_documents
  step "make the $arch Debian package" cpack --config "$build/CPackConfig.cmake" -B "$work/cpack-$arch"
  cp "$work/cpack-$arch/tarvennix_${version}_$arch.deb" "$work/out/"

  local folder="$work/tar-$arch/tarvennix-$version" glibc glibcxx
  mkdir -p "$folder"
  step "strip the $arch tarvennix" "$strip" -o "$folder/tarvennix" "$build/tarvennix"
  glibc=$(newest "$folder/tarvennix" GLIBC)
  glibcxx=$(newest "$folder/tarvennix" GLIBCXX)
  sed -e "s/@PROJECT_VERSION@/$version/g" -e "s/@PROCESSOR@/$processor/g" -e "s/@GLIBC_VERSION@/$glibc/g" \
    -e "s/@GLIBCXX_VERSION@/$glibcxx/g" packaging/linux/README.in > "$folder/README"
  cp LICENSE "$folder/LICENSE"
  cp packaging/tarvennix.desktop packaging/tarvennix.svg "$folder/"
  step "gather the $arch third-party notices" packaging/linux/third_party_notices.sh "$TARVENNIX_SFML_PREFIX" \
    "$folder/THIRD-PARTY-NOTICES"
  step "make the $arch tarball" tar -C "$work/tar-$arch" --sort=name --owner=0 --group=0 --numeric-owner \
    --mtime="@$stamp" -czf "$work/out/tarvennix-$version-linux-$processor.tar.gz" "tarvennix-$version"
}
portable amd64 x86_64 strip
portable arm64 aarch64 aarch64-linux-gnu-strip

# The Windows zip.
zipdir="$work/zip"
mkdir -p "$zipdir"
step "strip tarvennix.exe" x86_64-w64-mingw32-strip -o "$zipdir/tarvennix.exe" "$windows/tarvennix.exe"
sed "s/@PROJECT_VERSION@/$version/" packaging/windows/README.txt > "$work/README.txt"
crlf "$work/README.txt" "$zipdir/README.txt"
crlf LICENSE "$zipdir/LICENSE.txt"
step "gather the third-party notices" packaging/windows/third_party_notices.sh "$prefix" "$work/notices.txt"
crlf "$work/notices.txt" "$zipdir/THIRD-PARTY-NOTICES.txt"
zip_name="tarvennix-${version}-windows-x64.zip"
step "make the Windows zip" sh -c "cd '$zipdir' && zip -X -9 -q '$work/out/$zip_name' tarvennix.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt"

files=("$zip_name" "tarvennix_${version}_amd64.deb" "tarvennix_${version}_arm64.deb"
  "tarvennix-$version-linux-x86_64.tar.gz" "tarvennix-$version-linux-aarch64.tar.gz")
mkdir -p dist
for f in "${files[@]}"; do mv -f "$work/out/$f" dist/; done
# Over these and the web zip, when dist/ holds it.
packaging/checksums.sh
echo "Made in dist/: ${files[*]} SHA256SUMS"
