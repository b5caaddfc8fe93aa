#!/usr/bin/env bash
# Checks the packages in dist/ as a person meets them:
#   packaging/test_packages.sh NATIVE_BUILD
# - the .deb: lintian finds no error; the desktop entry validates; installed
#   with apt-get, /usr/games/tarvennix passes the end-to-end tests (answers on
#   standard input, its window with discs, the close button, "n", status 0)
#   and its man page renders; purged, no file it installed is left;
# - the zip: its checksum and the .deb's hold; unpacked into an empty folder
#   it holds the four files, README.txt has CR LF line ends, the version
#   resource reads the project's version, and that tarvennix.exe passes the
#   end-to-end tests under Wine.
# NATIVE_BUILD holds the end-to-end tests (program_tests). Ends with one line
# "package: N passed, N failed". Every wait is bounded.
set -euo pipefail
cd "$(dirname "$0")/.."
native=$(realpath "$1")
version=$(sed -n 's/^project(Tarvennix VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
deb="tarvennix_${version}_amd64.deb"
zip="tarvennix-${version}-windows-x64.zip"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. tests/support/suites.sh

# One check that is not a GoogleTest program: counted like a test.
check() {
  local name=$1
  shift
  echo "== $name"
  if "$@"; then
    suite_passed=$((suite_passed + 1))
  else
    echo "package check failed: $name" >&2
    suite_failed=$((suite_failed + 1))
  fi
}

checksums() { (cd dist && sha256sum -c SHA256SUMS); }
lint() { lintian --fail-on error --display-level '>=pedantic' "dist/$deb" 2>&1 | grep -v 'running with root privileges'; return "${PIPESTATUS[0]}"; }
desktop_entry() {
  dpkg-deb -x "dist/$deb" "$work/deb"
  desktop-file-validate "$work/deb/usr/share/applications/tarvennix.desktop"
}
install_deb() {
  DEBIAN_FRONTEND=noninteractive timeout 300 $sudo apt-get install -y -qq "./dist/$deb" > "$work/install.log" 2>&1 ||
    { tail -n 20 "$work/install.log"; return 1; }
  dpkg -L tarvennix > "$work/installed"
  echo "installed:"
  sed 's/^/  /' "$work/installed"
  [ -x /usr/games/tarvennix ]
}
man_page() { man -l /usr/share/man/man6/tarvennix.6.gz 2> /dev/null | grep -q 'TARVENNIX(6)'; }
purge_deb() {
  DEBIAN_FRONTEND=noninteractive timeout 300 $sudo apt-get purge -y -qq tarvennix > "$work/purge.log" 2>&1 ||
    { tail -n 20 "$work/purge.log"; return 1; }
  local left=0 path
  while read -r path; do
    # The folders that other packages share (/usr, /usr/share, ...) stay.
    if [ -f "$path" ] || [ -L "$path" ] || { [ -d "$path" ] && [[ "$path" == */tarvennix ]]; }; then
      echo "left after the purge: $path"
      left=1
    fi
  done < "$work/installed"
  [ "$left" -eq 0 ]
}
unpack_zip() {
  mkdir "$work/zip"
  (cd "$work/zip" && unzip -q "$OLDPWD/dist/$zip")
  [ "$(cd "$work/zip" && ls | sort | tr '\n' ' ')" = "LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt tarvennix.exe " ]
}
readme_crlf() {
  local f
  for f in README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    if grep -q $'[^\r]$\|^$' "$work/zip/$f"; then
      echo "$f has a line that does not end in CR LF"
      return 1
    fi
  done
}
version_resource() {
  local found
  found=$(python3 packaging/windows/version_resource.py "$work/zip/tarvennix.exe")
  echo "version resource: $found"
  [ "$found" = "$version.0" ]
}

check "checksums" checksums
check "lintian" lint
check "desktop entry" desktop_entry
check "apt-get install" install_deb
check "man page" man_page
TARVENNIX_PROGRAM_EXE=/usr/games/tarvennix suite installed_program 900 tests/support/with_xvfb.sh \
  "$native/tests/program_tests" --gtest_brief=1 \
  --gtest_filter='ProgramTest.TwoRunsAsAUserMeetsThem:ProgramTest.AnyAnswer*:ProgramTest.EndOfInput*:ProgramWithoutDisplay.*'
check "apt-get purge" purge_deb
check "zip unpacked" unpack_zip
check "CR LF line ends" readme_crlf
check "version resource" version_resource
check "the zip's tarvennix.exe under Wine" \
  tests/support/with_xvfb.sh tools/windows/test_under_wine.sh build-windows "$native" "$work/zip/tarvennix.exe"
suites_end package
