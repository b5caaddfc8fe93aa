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
. "$here/../cached_build.sh"
say() { echo "build.sh test-package: $*" >&2; }
key=$(printf '%s\n' "$suite" "$include" "$mirror" "$(cat "$here/make_root.sh" "$here/../cached_build.sh")" |
  sha256sum | cut -c1-16)
root="$cache/root-$suite-amd64-$key.tar"
cached_start "$root"
say "making a Debian $suite root with $include (once)"
step "make the Debian $suite root" timeout 900 mmdebstrap --variant=apt --architectures=amd64 \
  --include="$include" "$suite" "$scratch/root.tar" "$mirror"
mv "$scratch/root.tar" "$root"
echo "$root"
