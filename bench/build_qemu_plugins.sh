#!/usr/bin/env bash
# Builds, once, qemu's instruction-count plugins (tests/plugin/insn.c and
# bb.c) from Debian's own source package of the qemu-user installed here, and
# prints the folder that holds them (libinsn.so, libbb.so). A plugin must be
# built from the same qemu as the one that loads it, so the folder is named
# by that version (and by this script and the compiler), in the cache folder
# (tools/cached_build.sh). When the configured suites give no source
# packages, deb-src entries for them are added for the download only, and
# taken away again afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tools/cached_build.sh"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt=(apt-get -o DPkg::Lock::Timeout=300)

say() { echo "count_instructions: $*" >&2; }

version=$(dpkg-query -W -f='${source:Version}' qemu-user 2> /dev/null) ||
  { say "qemu-user is not installed"; exit 1; }
key=$(printf '%s\n' "$version" "$(gcc -dumpfullversion)" "$(cat "$here/build_qemu_plugins.sh")" | sha256sum |
  cut -c1-8)
dest="$cache/qemu-plugins-${version#*:}-$key"
cached_start "$dest"
say "building qemu $version's instruction-count plugins (once)"

# Debian's source of exactly this version; deb-src entries only while it is
# fetched, when the machine has none.
list=/etc/apt/sources.list.d/tarvennix-count-deb-src
sources_added=""
remove_sources() {
  if [ -n "$sources_added" ]; then
    $sudo rm -f "$list.list" "$list.sources"
    $sudo "${apt[@]}" update -qq || true
  fi
  rm -rf "$scratch"
}
trap remove_sources EXIT
source_known() { apt-cache showsrc qemu 2> /dev/null | grep -x "Version: $version" > /dev/null; }
if ! source_known; then
  say "adding deb-src entries for the suites in use, until qemu's source is fetched"
  sources_added=yes
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f"
  done | $sudo tee "$list.list" > /dev/null
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    case "$f" in *tarvennix-*) continue ;; esac
    sed 's/^Types: deb$/Types: deb-src/' "$f"
    echo
  done | $sudo tee "$list.sources" > /dev/null
  $sudo "${apt[@]}" update -qq
  source_known || { say "Debian's suites here do not have qemu $version's source"; exit 1; }
fi

cd "$scratch"
step download-source apt-get source -qq "qemu=$version"
src=$(find "$scratch" -maxdepth 1 -type d -name 'qemu-*' | head -n 1)
[ -f "$src/tests/plugin/insn.c" ] && [ -f "$src/include/qemu/qemu-plugin.h" ] ||
  { say "qemu's source has no tests/plugin/insn.c or include/qemu/qemu-plugin.h"; exit 1; }
mkdir "$scratch/plugins"
for plugin in insn bb; do
  # shellcheck disable=SC2046
  step "build-$plugin" gcc -shared -fPIC -O2 $(pkg-config --cflags glib-2.0) -I"$src/include/qemu" \
    -o "$scratch/plugins/lib$plugin.so" "$src/tests/plugin/$plugin.c" $(pkg-config --libs glib-2.0)
done
touch "$scratch/plugins/complete"
rm -rf "$dest"
mv "$scratch/plugins" "$dest"
echo "$dest"
