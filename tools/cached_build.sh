# Sourced by the scripts that build, once, what a build or a test needs and
# keep it in the cache folder (tools/windows/build_deps.sh,
# tools/linux/build_static_sfml.sh, tools/linux/make_root.sh). Each thing
# lives under a name made from the versions of everything it is made from,
# is made in a scratch folder, and is moved into place only when every step
# has succeeded, so a failed build never leaves a thing that a later run
# trusts. The sourcing script sets say (a function that writes a line to
# standard error with its own prefix) and then calls:
#   cached_start PATH   PATH already made: prints it and exits; otherwise
#                       sets scratch to a new scratch folder, removed at exit
#   step NAME CMD...    runs CMD with its output in a log; on failure names
#                       the step, shows the end of its log and exits
cache=${TARVENNIX_CACHE:-${XDG_CACHE_HOME:-${HOME:-/var/tmp}/.cache}/tarvennix}

cached_start() {
  if [ -e "$1/complete" ] || [ -f "$1" ]; then
    echo "$1"
    exit 0
  fi
  mkdir -p "$cache"
  scratch=$(mktemp -d "$cache/building-XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
}

step() {
  local name=$1
  shift
  if ! "$@" > "$scratch/$name.log" 2>&1; then
    say "the step '$name' failed; the end of its log:"
    tail -n 25 "$scratch/$name.log" >&2
    exit 1
  fi
}
