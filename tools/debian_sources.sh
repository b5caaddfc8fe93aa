# Sourced by the scripts that build from Debian's source packages
# (tools/windows/build_deps.sh, tools/linux/build_static_sfml.sh), so that
# each works alone on a fresh machine. The sourcing script sets say (a
# function that writes a line to standard error with its own prefix) and
# sudo ("sudo" when not root), then calls:
#   deb_src_entries   when apt knows no source package of SFML, adds deb-src
#                     entries for the suites this machine already uses (a
#                     deb-src copy of each deb entry, one-line and deb822
#                     alike, in files of their own, tarvennix-deb-src.list
#                     and .sources, in apt's sources.list.d) and fetches the
#                     lists; exits when apt still knows none
# Where the sources are is apt's own setting (apt-config), so APT_CONFIG can
# point all of it elsewhere.
sources_known() { apt-cache showsrc libsfml 2> /dev/null | grep -q '^Version:'; }

deb_src_entries() {
  sources_known && return 0
  say "adding deb-src entries for the suites in use"
  local list parts f ours
  eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
  ours="${parts%/}/tarvennix-deb-src"
  for f in "$list" "${parts%/}"/*.list; do
    [ -f "$f" ] || continue
    case "$f" in *tarvennix-deb-src*) continue ;; esac
    sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f"
  done | $sudo tee "$ours.list" > /dev/null
  for f in "${parts%/}"/*.sources; do
    [ -f "$f" ] || continue
    case "$f" in *tarvennix-deb-src*) continue ;; esac
    sed 's/^Types: deb$/Types: deb-src/' "$f"
    echo
  done | $sudo tee "$ours.sources" > /dev/null
  $sudo apt-get -o DPkg::Lock::Timeout=300 update -qq >&2
  sources_known || { say "no source package of SFML is to be had from the configured suites"; exit 1; }
}
