#!/usr/bin/env bash
# Checks the packages in dist/ as a person meets them:
#   packaging/test_packages.sh NATIVE_BUILD
# - every package's checksum holds;
# - the portable binaries (x86-64 and aarch64, from the tarballs and the
#   .deb files): no libsfml and no library beyond glibc, the C++ runtime, X11,
#   Xrandr, udev and GL asked for, no symbol newer than GLIBC_2.35 or
#   GLIBCXX_3.4.30 (Ubuntu 22.04's), and the README names the glibc they ask
#   for; their tarvennix-sim steps the driver's cross-build tables byte for
#   byte as this build does;
# - both .deb files: lintian finds no error; the desktop entry validates;
# - the tarball's menu entry and icon, put in place by its README's commands
#   in an empty home folder: the entry validates, names the icon, and starts
#   the unpacked program;
# - on this machine (Debian 12): the amd64 .deb installed with apt-get, its
#   /usr/games/tarvennix end to end (answers on standard input, its window
#   with discs, the close button, "n", status 0) and its man page; purged,
#   no file it installed is left; then the same for the arm64 .deb beside
#   Debian's arm64 libraries, and the aarch64 tarball's tarvennix, end to
#   end under qemu;
# - in a Debian 13 root without SFML (tools/linux/make_root.sh): the x86-64
#   tarball's tarvennix end to end, run in place, writing no file (only
#   Mesa its shader cache), and with one of its libraries gone the loader's
#   line alone; the amd64 .deb installed there with
#   apt-get, /usr/games/tarvennix end to end, purged without a trace;
# - in a Debian 11 root, whose glibc is too old: the loader's lines alone;
# - the zip: unpacked into an empty folder it holds the four files,
#   README.txt has CR LF line ends, the version resource reads the project's
#   version, the icon has its 16, 32, 48 and 256 pixel images (the largest a
#   PNG), each decoding to the picture, and that tarvennix.exe passes the
#   end-to-end tests under Wine.
# NATIVE_BUILD holds the end-to-end and driver tests (program_tests,
# driver_tests). The programs in a root run there with chroot, the host's
# X socket folder, /proc and /dev bound in. Ends with one line "package: N
# passed, N failed". Every wait is bounded.
set -euo pipefail
cd "$(dirname "$0")/.."
native=$(realpath "$1")
version=$(sed -n 's/^project(Tarvennix VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
zip="tarvennix-${version}-windows-x64.zip"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt=(apt-get -o DPkg::Lock::Timeout=300)
work=$(mktemp -d)
mounts=()
cleanup() {
  local m
  for m in "${mounts[@]}"; do $sudo umount -l "$m" 2> /dev/null || true; done
  # Never into a folder that is still bound from the host.
  $sudo rm -rf --one-file-system "$work"
}
trap cleanup EXIT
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
# The end-to-end tests of the program at $2 (a path or a wrapper script).
end_to_end() {
  local name=$1 program=$2 filter=$3
  TARVENNIX_PROGRAM_EXE="$program" suite "$name" 900 tests/support/with_xvfb.sh "$native/tests/program_tests" \
    --gtest_brief=1 --gtest_filter="$filter"
}
everyday='ProgramTest.TwoRunsAsAUserMeetsThem:ProgramTest.AnyAnswer*:ProgramTest.EndOfInput*:ProgramWithoutDisplay.*'
emulated='ProgramTest.TwoRunsAsAUserMeetsThem:ProgramTest.EndOfInput*'

checksums() { (cd dist && sha256sum -c SHA256SUMS); }

# The portable binaries, unpacked from the packages.
for processor in x86_64 aarch64; do
  mkdir -p "$work/tar-$processor"
  tar -C "$work/tar-$processor" -xzf "dist/tarvennix-$version-linux-$processor.tar.gz"
done
for arch in amd64 arm64; do dpkg-deb -x "dist/tarvennix_${version}_$arch.deb" "$work/deb-$arch"; done
newest() { objdump -T "$1" | grep -o "$2_[0-9.]*" | sed "s/$2_//" | sort -uV | tail -n 1; }
at_most() { [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -n 1)" = "$2" ]; }
portable_binary() {
  local binary=$1 needed glibc glibcxx lib
  needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
  glibc=$(newest "$binary" GLIBC)
  glibcxx=$(newest "$binary" GLIBCXX)
  echo "$binary: needs $needed; GLIBC_$glibc, GLIBCXX_$glibcxx"
  for lib in $needed; do
    case "$lib" in
      libc.so.6 | libm.so.6 | libstdc++.so.6 | libgcc_s.so.1 | libGL.so.1 | libX11.so.6 | libXrandr.so.2 | libudev.so.1) ;;
      *) echo "  $lib is not one every Linux desktop has"; return 1 ;;
    esac
  done
  at_most "$glibc" 2.35 || { echo "  glibc $glibc is newer than Ubuntu 22.04's 2.35"; return 1; }
  at_most "$glibcxx" 3.4.30 || { echo "  GLIBCXX $glibcxx is newer than Ubuntu 22.04's 3.4.30"; return 1; }
}
tarball() {
  local processor=$1 folder="$work/tar-$1/tarvennix-$version" glibc
  [ "$(cd "$folder/.." && find . | sort | tr '\n' ' ')" = ". ./tarvennix-$version ./tarvennix-$version/LICENSE ./tarvennix-$version/README ./tarvennix-$version/THIRD-PARTY-NOTICES ./tarvennix-$version/tarvennix ./tarvennix-$version/tarvennix.desktop ./tarvennix-$version/tarvennix.svg " ] ||
    { echo "the $processor tarball holds: $(cd "$folder/.." && find . | sort | tr '\n' ' ')"; return 1; }
  portable_binary "$folder/tarvennix" || return 1
  glibc=$(newest "$folder/tarvennix" GLIBC)
  grep -q "with glibc $glibc or later" "$folder/README" || { echo "README does not say glibc $glibc"; return 1; }
  ! grep -n '@[A-Z_]*@' "$folder/README" || { echo "README has a blank left unfilled"; return 1; }
  grep -q "SFML 2.5" "$folder/THIRD-PARTY-NOTICES"
}
lint() {
  lintian --fail-on error --display-level '>=pedantic' "dist/tarvennix_${version}_$1.deb" 2>&1 |
    grep -v 'running with root privileges'
  return "${PIPESTATUS[0]}"
}
desktop_entry() { desktop-file-validate "$work/deb-amd64/usr/share/applications/tarvennix.desktop"; }
# The tarball's menu entry and icon put in place as its README says: the
# commands of its section on the menu, typed in the unpacked folder (here at
# a path with a blank in it) with an empty home folder. What they write must
# validate, its icon be the folder's, and its Exec= line start the folder's
# program (run here without a display: its one line and status 1).
menu_entry() {
  local home="$work/home" folder="$work/unpacked here/tarvennix-$version" entry program status=0
  mkdir -p "$home" "$(dirname "$folder")"
  cp -r "$work/tar-x86_64/tarvennix-$version" "$folder"
  sed -n '/^Adding it to the menu/,/^Licences/p' "$folder/README" | sed -n 's/^  //p' > "$work/menu.sh"
  echo "the README's commands:"
  sed 's/^/  /' "$work/menu.sh"
  [ "$(wc -l < "$work/menu.sh")" -eq 3 ] || return 1
  (cd "$folder" && HOME="$home" sh -e "$work/menu.sh") || return 1
  entry="$home/.local/share/applications/tarvennix.desktop"
  echo "written: $(find "$home" -type f | sed "s|^$home/||" | sort | tr '\n' ' ')"
  desktop-file-validate "$entry" || return 1
  grep -qx 'Icon=tarvennix' "$entry" || return 1
  cmp "$folder/tarvennix.svg" "$home/.local/share/icons/hicolor/scalable/apps/tarvennix.svg" || return 1
  # Unquoted as a launcher does; the path holds nothing to unescape.
  program=$(sed -n 's/^Exec="\(.*\)"$/\1/p' "$entry")
  echo "Exec starts: $program"
  [ "$program" = "$folder/tarvennix" ] || return 1
  env -u DISPLAY "$program" < /dev/null > "$work/out" 2> "$work/err" || status=$?
  [ "$status" -eq 1 ] && [ ! -s "$work/out" ] &&
    [ "$(cat "$work/err")" = "tarvennix: cannot open the X display (is DISPLAY set?)" ]
}

# Installing with apt-get, on this machine or in a root ("$root" set), and
# purging, checking that nothing it installed is left.
in_root() { if [ -n "${root:-}" ]; then $sudo chroot "$root" "$@"; else $sudo "$@"; fi; }
install_deb() {
  local deb=$1 package=$2
  if [ -n "${root:-}" ]; then
    cp "$deb" "$root/tmp/"
    deb="/tmp/$(basename "$deb")"
  fi
  in_root timeout 300 env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq "$deb" > "$work/install.log" 2>&1 ||
    { tail -n 20 "$work/install.log"; return 1; }
  in_root dpkg -L "$package" > "$work/installed"
  echo "installed:"
  sed 's/^/  /' "$work/installed"
  [ -x "${root:-}/usr/games/tarvennix" ]
}
purge_deb() {
  in_root timeout 300 env DEBIAN_FRONTEND=noninteractive "${apt[@]}" purge -y -qq "$1" > "$work/purge.log" 2>&1 ||
    { tail -n 20 "$work/purge.log"; return 1; }
  local left=0 path
  while read -r path; do
    # The folders that other packages share (/usr, /usr/share, ...) stay.
    path="${root:-}$path"
    if [ -f "$path" ] || [ -L "$path" ] || { [ -d "$path" ] && [[ "$path" == */tarvennix ]]; }; then
      echo "left after the purge: $path"
      left=1
    fi
  done < "$work/installed"
  [ "$left" -eq 0 ]
}
man_page() { man -l /usr/share/man/man6/tarvennix.6.gz 2> /dev/null | grep -q 'TARVENNIX(6)'; }

# A root of a Debian release, unpacked from its cached tarball into
# $work/root-SUITE, with the X socket folder, /proc and /dev bound in: sets
# root to its folder.
unpack_root() {
  local suite=$1 packages=$2 tarball
  tarball=$(tools/linux/make_root.sh "$suite" "$packages") || return 1
  root="$work/root-$suite"
  mkdir -p "$root"
  $sudo tar -C "$root" -xf "$tarball" || return 1
  mkdir -p "$root/tmp/.X11-unix"
  $sudo mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" && mounts=("$root/tmp/.X11-unix" "${mounts[@]}")
  $sudo mount -t proc proc "$root/proc" && mounts=("$root/proc" "${mounts[@]}")
  $sudo mount --bind /dev "$root/dev" && mounts=("$root/dev" "${mounts[@]}")
}
# A program of the root, started from the host: a script the end-to-end
# tests take as the program under test.
wrapper() {
  local root=$1 program=$2 script="$work/run-in-$(basename "$1")-$(basename "$2")"
  printf '#!/bin/sh\nexec %s chroot %s %s "$@"\n' "$sudo" "$root" "$program" > "$script"
  chmod +x "$script"
  echo "$script"
}
# The loader's refusal: on standard error only its own lines, one for each
# library or version it lacks ("PROGRAM: LIBRARY: version `V' not found
# (required by PROGRAM)", "error while loading shared libraries: ..."), one
# of them naming what is expected; nothing on standard output; a failed
# status.
loader_refuses() {
  local root=$1 program=$2 expected=$3 status=0
  $sudo chroot "$root" "$program" < /dev/null > "$work/out" 2> "$work/err" || status=$?
  echo "status $status; standard error:"
  sed 's/^/  /' "$work/err"
  [ "$status" -ne 0 ] && [ ! -s "$work/out" ] && [ -s "$work/err" ] && grep -q "$expected" "$work/err" &&
    ! grep -v "^$program: .*: version \`[A-Z_0-9.]*' not found (required by $program)\$\|^$program: error while loading shared libraries: [^ ]*: cannot open shared object file: No such file or directory\$" "$work/err"
}
# What the program's runs wrote in the root since $root/tmp/.started: only
# the system's Mesa writes, its shader cache in the home folder's .cache (as
# the README and the man page say); the program itself writes no file.
only_shader_cache() {
  local written others
  written=$($sudo find "$root" -xdev \( -path "$root/proc" -o -path "$root/dev" -o -path "$root/tmp/.X11-unix" \) \
    -prune -o -newer "$root/tmp/.started" -print | sed "s|^$root||")
  echo "written in the root: $(tr '\n' ' ' <<< "$written" | cut -c1-300)"
  others=$(awk -v home="${HOME:-/root}" '$0 != home && $0 != home "/.cache" &&
    index($0, home "/.cache/mesa_shader_cache") != 1' <<< "$written")
  [ -z "$others" ] || { echo "written beside Mesa's shader cache:"; sed 's/^/  /' <<< "$others"; return 1; }
}
missing_library() {
  local lib="$1/usr/lib/x86_64-linux-gnu/libXrandr.so.2" result=0
  $sudo mv "$lib" "$lib.gone"
  loader_refuses "$1" "$2" "libXrandr.so.2: cannot open shared object file" || result=1
  $sudo mv "$lib.gone" "$lib"
  return "$result"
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
icon() {
  local found
  found=$(python3 packaging/windows/icon_images.py "$work/zip/tarvennix.exe" | tr '\n' ' ') || return 1
  echo "icon images: $found"
  [ "$found" = "16 bmp 32 bmp 48 bmp 256 png " ]
}
version_resource() {
  local found
  found=$(python3 packaging/windows/version_resource.py "$work/zip/tarvennix.exe")
  echo "version resource: $found"
  [ "$found" = "$version.0" ]
}

check "checksums" checksums
for processor in x86_64 aarch64; do check "the $processor tarball" tarball "$processor"; done
for arch in amd64 arm64; do check "the $arch .deb's program" portable_binary "$work/deb-$arch/usr/games/tarvennix"; done
TARVENNIX_SIM_EXE=build-portable-amd64/tarvennix-sim suite portable_sim.x86_64 900 "$native/tests/driver_tests" \
  --gtest_brief=1 --gtest_filter='CrossBuild.TheOtherBuilds*'
TARVENNIX_SIM_EXE=build-portable-arm64/tarvennix-sim suite portable_sim.aarch64 900 "$native/tests/driver_tests" \
  --gtest_brief=1 --gtest_filter='CrossBuild.TheOtherBuilds*'
for arch in amd64 arm64; do check "lintian, $arch" lint "$arch"; done
check "desktop entry" desktop_entry
check "the tarball's menu entry, as its README adds it" menu_entry

# This machine: Debian 12.
check "apt-get install, amd64" install_deb "./dist/tarvennix_${version}_amd64.deb" tarvennix
check "man page" man_page
end_to_end installed_program /usr/games/tarvennix "$everyday"
check "apt-get purge, amd64" purge_deb tarvennix
export GALLIUM_DRIVER=softpipe  # the one Mesa driver that runs under qemu
check "apt-get install, arm64" install_deb "./dist/tarvennix_${version}_arm64.deb" tarvennix:arm64
end_to_end installed_program.arm64 /usr/games/tarvennix "$emulated"
check "apt-get purge, arm64" purge_deb tarvennix:arm64
end_to_end tarball.aarch64 "$work/tar-aarch64/tarvennix-$version/tarvennix" "$emulated"
unset GALLIUM_DRIVER

# Debian 13, as a desktop has it, without SFML.
if unpack_root trixie libgl1,libgl1-mesa-dri,libx11-6,libxrandr2,libudev1,libstdc++6; then
  $sudo cp -r "$work/tar-x86_64/tarvennix-$version" "$root/opt/"
  $sudo touch "$root/tmp/.started"
  end_to_end debian13.tarball "$(wrapper "$root" "/opt/tarvennix-$version/tarvennix")" "$everyday"
  check "Debian 13, no file written but Mesa's shader cache" only_shader_cache
  check "Debian 13, a library gone" missing_library "$root" "/opt/tarvennix-$version/tarvennix"
  check "Debian 13, apt-get install" install_deb "./dist/tarvennix_${version}_amd64.deb" tarvennix
  end_to_end debian13.installed_program "$(wrapper "$root" /usr/games/tarvennix)" "$everyday"
  check "Debian 13, apt-get purge" purge_deb tarvennix
else
  check "a Debian 13 root" false
fi
# Debian 11: its glibc, 2.31, is too old.
if unpack_root bullseye libgl1,libx11-6,libxrandr2,libudev1,libstdc++6; then
  $sudo cp -r "$work/tar-x86_64/tarvennix-$version" "$root/opt/"
  check "Debian 11, the loader's line" loader_refuses "$root" "/opt/tarvennix-$version/tarvennix" \
    "version .GLIBC_2.3[0-9]' not found"
else
  check "a Debian 11 root" false
fi
root=""

check "zip unpacked" unpack_zip
check "CR LF line ends" readme_crlf
check "version resource" version_resource
check "icon" icon
check "the zip's tarvennix.exe under Wine" \
  tests/support/with_xvfb.sh tools/windows/test_under_wine.sh build-windows "$native" "$work/zip/tarvennix.exe"
suites_end package
