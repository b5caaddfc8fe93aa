#!/usr/bin/env bash
# Makes, once, a root file system of a Debian release as a user's machine has
# it, for trying the packages there; prints the path of its tarball.
#   tools/linux/make_root.sh SUITE PACKAGE,PACKAGE,...
# The root is Debian's minimal one for amd64 (mmdebstrap's apt variant) plus
# the packages named, from the Debian archive this machine's own packages
# come from, and the release's security updates from this machine's security
# archive, when it has one. TARVENNIX_DEBIAN_MIRROR, when set, names the
# archive instead (a Debian mirror's URI), and the root comes from it alone.
# The tarball lives in the cache folder under a name made from the suite,
# the packages, the archives and this script, and is moved into place only
# when mmdebstrap has succeeded.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
suite=$1
include=$2
. "$here/../cached_build.sh"
say() { echo "build.sh test-package: $*" >&2; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# The repositories apt reads from its sources (sources.list and
# sources.list.d, one-line and deb822 files alike), as "URI LABEL" in apt's
# order, the label being that of the repository's Release file: "Debian" for
# the archive, "Debian-Security" for the security archive. apt knows the
# labels only once it has fetched the lists.
repositories() {
  apt-get indextargets --format '$(REPO_URI) $(LABEL)' 'Identifier: Packages' | awk '!seen[$0]++'
}
# The first repository labelled $1 exactly.
labelled() { awk -v label="$1" '{ uri = $1; sub(/^[^ ]* /, ""); if ($0 == label) { print uri; exit } }'; }
mirrors=()
if [ -n "${TARVENNIX_DEBIAN_MIRROR:-}" ]; then
  mirrors=("$TARVENNIX_DEBIAN_MIRROR")
else
  known=$(repositories)
  if [ -z "$(labelled Debian <<< "$known")" ]; then
    $sudo apt-get -o DPkg::Lock::Timeout=300 update -qq >&2
    known=$(repositories)
  fi
  archive=$(labelled Debian <<< "$known")
  security=$(labelled Debian-Security <<< "$known")
  if [ -z "$archive" ]; then
    say "no Debian archive among this machine's apt sources; set TARVENNIX_DEBIAN_MIRROR to a Debian mirror's URI"
    exit 1
  fi
  mirrors=("deb $archive $suite main")
  # From bullseye on, a release's security updates are the suite
  # SUITE-security of the security archive.
  [ -z "$security" ] || mirrors+=("deb $security $suite-security main")
fi
key=$(printf '%s\n' "$suite" "$include" "${mirrors[@]}" "$(cat "$here/make_root.sh" "$here/../cached_build.sh")" |
  sha256sum | cut -c1-16)
root="$cache/root-$suite-amd64-$key.tar"
cached_start "$root"
say "making a Debian $suite root with $include from ${mirrors[*]} (once)"
step "make the Debian $suite root" timeout 900 mmdebstrap --variant=apt --architectures=amd64 \
  --include="$include" "$suite" "$scratch/root.tar" "${mirrors[@]}"
mv "$scratch/root.tar" "$root"
echo "$root"
