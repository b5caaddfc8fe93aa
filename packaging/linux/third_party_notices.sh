#!/usr/bin/env bash
# Writes THIRD-PARTY-NOTICES for the portable Linux build: the licence texts
# of what its tarvennix has linked in, each from its own source.
#   third_party_notices.sh STATIC_SFML_PREFIX OUTPUT
# - SFML 2.5 (zlib licence): its own license.md, kept in the prefix that
#   tools/linux/build_static_sfml.sh built it into;
# - stb_image, which SFML's graphics module compiles in (MIT or public
#   domain): the text from its header, kept beside it.
# The C and C++ runtimes, X11, OpenGL and udev are the system's own, asked
# for at run time, and nothing of them is in the program (but for GCC's
# start-up code, under the GCC Runtime Library Exception, which asks for
# nothing).
set -euo pipefail
prefix=$1
output=$2
for f in "$prefix/license.md" "$prefix/stb_image-license.txt"; do
  [ -s "$f" ] || { echo "third_party_notices.sh: $f is missing" >&2; exit 1; }
done
rule() { printf '\n%s\n%s\n\n' "================================================================================" "$1"; }
{
  echo "Tarvennix for Linux: notices of the libraries linked into tarvennix"
  echo
  echo "Besides Tarvennix's own code (MIT licence, LICENSE) the program contains"
  echo "the libraries below, each under its own licence, whose texts follow."
  rule "SFML 2.5 (Simple and Fast Multimedia Library): the zlib licence"
  cat "$prefix/license.md"
  rule "stb_image and stb_image_write (Sean Barrett), within SFML's graphics module"
  cat "$prefix/stb_image-license.txt"
} > "$output"
