#!/usr/bin/env bash
# Writes dist/SHA256SUMS over every package of this version that dist/
# holds: the Windows zip, the two .deb files, the two Linux tarballs
# (packaging/make_packages.sh), the web zip and the browser edition's one
# page (packaging/make_web_package.sh), whichever of them have been made,
# so that the file covers them all whichever was made last.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(Tarvennix VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "checksums.sh: no version in CMakeLists.txt" >&2; exit 1; }
cd dist
files=()
for f in "tarvennix-$version-windows-x64.zip" "tarvennix_${version}_amd64.deb" "tarvennix_${version}_arm64.deb" \
  "tarvennix-$version-linux-x86_64.tar.gz" "tarvennix-$version-linux-aarch64.tar.gz" "tarvennix-$version-web.zip" \
  "tarvennix-$version.html"; do
  [ -f "$f" ] && files+=("$f")
done
[ ${#files[@]} -gt 0 ] || { echo "checksums.sh: no package in dist/" >&2; exit 1; }
sha256sum "${files[@]}" > SHA256SUMS.new
mv -f SHA256SUMS.new SHA256SUMS
