#!/usr/bin/env bash
# Makes the browser's package, into dist/:
#   tarvennix-VERSION-web.zip   tarvennix-VERSION-web/ with index.html,
#                               page.js, page.css, tarvennix.js,
#                               tarvennix.wasm, README, LICENSE and
#                               THIRD-PARTY-NOTICES: a static site
# and writes SHA256SUMS anew over every package in dist/ (packaging/
# checksums.sh).
#   packaging/make_web_package.sh WEB_BUILD
# WEB_BUILD holds tarvennix.js and tarvennix.wasm (./build.sh web). The zip
# is made in a scratch folder and moved into dist/ only when every step has
# succeeded; its files are dated by the last commit, in name order, so that
# the same sources give the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
version=$(sed -n 's/^project(Tarvennix VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "build.sh web: no version in CMakeLists.txt" >&2; exit 1; }
for f in "$build/tarvennix.js" "$build/tarvennix.wasm"; do
  [ -s "$f" ] || { echo "build.sh web: $f is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stamp=$(git log -1 --format=%ct 2> /dev/null || date +%s)

name="tarvennix-$version-web"
folder="$work/$name"
mkdir -p "$folder"
cp web/index.html web/page.js web/page.css "$build/tarvennix.js" "$build/tarvennix.wasm" "$folder/"
sed "s/@PROJECT_VERSION@/$version/" packaging/web/README.in > "$folder/README"
cp LICENSE "$folder/LICENSE"
packaging/web/third_party_notices.sh "$folder/THIRD-PARTY-NOTICES"
# Nothing of the page may come from another address.
if grep -nE '(src|href)="(https?:)?//' "$folder/index.html"; then
  echo "build.sh web: index.html loads something from another address" >&2
  exit 1
fi
touch -d "@$stamp" "$folder" "$folder"/*
(cd "$work" && find "$name" | LC_ALL=C sort | zip -X -9 -q "$work/$name.zip" -@)
mkdir -p dist
mv -f "$work/$name.zip" dist/
packaging/checksums.sh
echo "Made in dist/: $name.zip SHA256SUMS"
