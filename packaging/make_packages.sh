#!/usr/bin/env bash
# Makes the packages a person downloads, into dist/:
#   tarvennix-VERSION-windows-x64.zip  tarvennix.exe (stripped), README.txt,
#                                      LICENSE.txt, THIRD-PARTY-NOTICES.txt
#   tarvennix_VERSION_amd64.deb        from the install rules, by CPack
#   SHA256SUMS                         of both
#   packaging/make_packages.sh WINDOWS_BUILD WINDOWS_PREFIX
# WINDOWS_BUILD holds the cross-built tarvennix.exe (./build.sh windows), and
# WINDOWS_PREFIX the libraries it was linked with. Everything is made in a
# scratch folder and moved into dist/ only when every step has succeeded; a
# failed step is named, with the end of its log.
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

# The Debian package: a build for the prefix /usr, with the linker's
# hardening that Debian's own packages have, then CPack.
step "configure the Debian build" cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr -DTARVENNIX_TESTS=OFF "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro -Wl,-z,now"
step "build for the Debian package" cmake --build build-package -j "$(nproc)" --target tarvennix tarvennix_documents
step "make the Debian package" cpack --config build-package/CPackConfig.cmake -B "$work/cpack"
cp "$work/cpack/tarvennix_${version}_amd64.deb" "$work/out/"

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

(cd "$work/out" && sha256sum "$zip_name" "tarvennix_${version}_amd64.deb" > SHA256SUMS)
mkdir -p dist
mv -f "$work/out/$zip_name" "$work/out/tarvennix_${version}_amd64.deb" "$work/out/SHA256SUMS" dist/
echo "Made dist/$zip_name, dist/tarvennix_${version}_amd64.deb and dist/SHA256SUMS"
