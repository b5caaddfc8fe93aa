#!/usr/bin/env bash
# Writes THIRD-PARTY-NOTICES.txt for the Windows zip: the licence texts of
# what the static tarvennix.exe has linked in, each from its own source.
#   third_party_notices.sh WINDOWS_PREFIX OUTPUT
# - SFML 2.5 (zlib licence): its own license.md, kept in the prefix that
#   tools/windows/build_deps.sh built it into;
# - FreeType (the FreeType License, FTL, which asks for a credit in the
#   documentation): Debian's copyright file of the same source package;
# - the MinGW-w64 C runtime and winpthreads (ZPL 2.1, MIT and BSD-style
#   licences, which ask for their notices in a binary distribution's
#   documentation): Debian's copyright file of mingw-w64;
# - libgcc and libstdc++ (GPL 3 with the GCC Runtime Library Exception, which
#   asks for nothing in a program compiled by GCC; its text is given for
#   reference): the exception, from Debian's copyright file of gcc-mingw-w64.
set -euo pipefail
prefix=$1
output=$2
for f in "$prefix/license.md" /usr/share/doc/libfreetype6/copyright /usr/share/doc/mingw-w64-x86-64-dev/copyright \
  /usr/share/doc/gcc-mingw-w64-base/copyright; do
  [ -s "$f" ] || { echo "third_party_notices.sh: $f is missing" >&2; exit 1; }
done
rule() { printf '\n%s\n%s\n\n' "================================================================================" "$1"; }
{
  echo "Tarvennix for Windows: notices of the libraries linked into tarvennix.exe"
  echo
  echo "tarvennix.exe is one static program. Besides Tarvennix's own code (MIT"
  echo "licence, LICENSE.txt) it contains the libraries below, each under its own"
  echo "licence, whose texts follow."
  echo
  echo "Portions of this software are copyright (C) 2022 The FreeType Project"
  echo "(www.freetype.org). All rights reserved."
  rule "SFML 2.5 (Simple and Fast Multimedia Library): the zlib licence"
  cat "$prefix/license.md"
  rule "FreeType: the FreeType License (FTL); Debian's record of its copyright"
  cat /usr/share/doc/libfreetype6/copyright
  rule "MinGW-w64 runtime and winpthreads; Debian's record of their copyright"
  cat /usr/share/doc/mingw-w64-x86-64-dev/copyright
  rule "libgcc and libstdc++ (GCC): GPL 3 with the GCC Runtime Library Exception"
  sed -n '/^GCC RUNTIME LIBRARY EXCEPTION/,/^requirements of the license of GCC\./p' \
    /usr/share/doc/gcc-mingw-w64-base/copyright
} > "$output"
