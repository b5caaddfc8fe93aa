#!/usr/bin/env bash
# Makes, once, a root file system of a Debian release as a user's machine has
# it, for trying the packages there; prints the path of its tarball.
#   tools/linux/make_root.sh SUITE PACKAGE,PACKAGE,...
# The root is Debian's minimal one for amd64 (mmdebstrap's apt variant) plus
# the packages named, from Debian's own registry. The tarball lives in the
# cache folder under a name made from the suite, the packages and this
# script, and is moved into place only when mmdebstrap has succeeded.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
suite=$1
include=$2
mirror=${TARVENNIX_DEBIAN_MIRROR:-http://deb.debian.org/debian}
cache=${TARVENNIX_CACHE:-${XDG_CACHE_HOME:-${HOME:-/var/tmp}/.cache}/tarvennix}
say() { echo "build.sh test-package: $*" >&2; }
key=$(printf '%s\n' "$suite" "$include" "$mirror" "$(cat "$here/make_root.sh")" | sha256sum | cut -c1-16)
root="$cache/root-$suite-amd64-$key.tar"
if [ -s "$root" ]; then
  echo "$root"
  exit 0
fi
mkdir -p "$cache"
scratch=$(mktemp -d "$cache/building-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
say "making a Debian $suite root with $include (once)"
if ! timeout 900 mmdebstrap --variant=apt --architectures=amd64 --include="$include" "$suite" "$scratch/root.tar" \
  "$mirror" > "$scratch/mmdebstrap.log" 2>&1; then
  say "the step 'make the Debian $suite root' failed; the end of its log:"
  tail -n 25 "$scratch/mmdebstrap.log" >&2
  exit 1
fi
mv "$scratch/root.tar" "$root"
echo "$root"
