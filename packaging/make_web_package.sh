#!/usr/bin/env bash
# Makes the browser's packages, into dist/:
#   tarvennix-VERSION.html      the whole program in one page (the wasm
#                               inside, script and style inline): a person
#                               downloads it and opens it by double-click
#   tarvennix-VERSION-web.zip   tarvennix-VERSION-web/, a static site for
#                               hosting: index.html (the same page, naming
#                               its manifest), manifest.webmanifest,
#                               service-worker.js, icon-192.png,
#                               icon-512.png, README, LICENSE and
#                               THIRD-PARTY-NOTICES
# and writes SHA256SUMS anew over every package in dist/ (packaging/
# checksums.sh).
#   packaging/make_web_package.sh WEB_BUILD PLAIN_WEB_BUILD
# WEB_BUILD holds tarvennix.js built with WebAssembly's SIMD, PLAIN_WEB_BUILD
# the same built without it (./build.sh web); the page holds both and runs
# the one the browser can. The packages are made in a scratch folder and
# moved into dist/ only when every step has succeeded; the zip's files are
# dated by the last commit, in name order, so that the same sources give the
# same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
simd=$1
plain=$2
version=$(sed -n 's/^project(Tarvennix VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "build.sh web: no version in CMakeLists.txt" >&2; exit 1; }
for f in "$simd/tarvennix.js" "$plain/tarvennix.js"; do
  [ -s "$f" ] || { echo "build.sh web: $f is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stamp=$(git log -1 --format=%ct 2> /dev/null || date +%s)

# The build without SIMD must be one: a browser that lacks SIMD refuses
# a module with a single SIMD instruction.
python3 - "$plain/tarvennix.js" "$work/plain.wasm" << 'PY'
import base64, re, sys
script = open(sys.argv[1]).read()
found = re.search(r'data:application/octet-stream;base64,([A-Za-z0-9+/=]+)', script)
if not found:
    sys.exit('build.sh web: no wasm inside %s' % sys.argv[1])
open(sys.argv[2], 'wb').write(base64.b64decode(found.group(1)))
PY
if ! wasm-opt --mvp-features --enable-sign-ext --enable-mutable-globals "$work/plain.wasm" -o /dev/null \
  2> "$work/plain.log"; then
  echo "build.sh web: the build without SIMD is not valid WebAssembly without SIMD:" >&2
  head -n 5 "$work/plain.log" >&2
  exit 1
fi

name="tarvennix-$version-web"
folder="$work/$name"
mkdir -p "$folder"
sed "s/@PROJECT_VERSION@/$version/" packaging/web/README.in > "$folder/README"
cp LICENSE "$folder/LICENSE"
packaging/web/third_party_notices.sh "$folder/THIRD-PARTY-NOTICES"
{
  echo "Tarvennix $version"
  echo
  cat LICENSE
  echo
  cat "$folder/THIRD-PARTY-NOTICES"
} > "$work/notices"
page="tarvennix-$version.html"
python3 packaging/web/make_page.py "$simd/tarvennix.js" "$plain/tarvennix.js" "$work/notices" "$work/$page"
python3 packaging/web/make_page.py --site "$simd/tarvennix.js" "$plain/tarvennix.js" "$work/notices" \
  "$folder/index.html"
cp src/editions/web/page/manifest.webmanifest "$folder/"
python3 packaging/web/make_icons.py "$folder"
# The worker's cache is named by the version and the site's files, so
# that any change to them is a new worker.
cache="$version-$(cat "$folder/index.html" "$folder/manifest.webmanifest" "$folder"/icon-*.png | sha256sum |
  cut -c 1-16)"
sed "s/@CACHE@/$cache/" src/editions/web/page/service-worker.js > "$folder/service-worker.js"
# Nothing of the pages may come from another address.
for f in "$work/$page" "$folder/index.html"; do
  if grep -noE '(src|href)="(https?:)?//[^"]*' "$f"; then
    echo "build.sh web: $(basename "$f") loads something from another address" >&2
    exit 1
  fi
done
touch -d "@$stamp" "$folder" "$folder"/* "$work/$page"
(cd "$work" && find "$name" | LC_ALL=C sort | zip -X -9 -q "$work/$name.zip" -@)
mkdir -p dist
mv -f "$work/$name.zip" "$work/$page" dist/
packaging/checksums.sh
echo "Made in dist/: $page $name.zip SHA256SUMS"
