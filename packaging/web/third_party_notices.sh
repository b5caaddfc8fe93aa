#!/usr/bin/env bash
# Writes THIRD-PARTY-NOTICES for the browser's edition: the licence texts of
# what emscripten compiles into the page's program (tarvennix.js, its wasm
# inside) beside
# Tarvennix's own code, taken from Debian's emscripten package.
#   third_party_notices.sh OUTPUT
# - emscripten's runtime (its JavaScript and its system library code): MIT;
# - musl, emscripten's C library: MIT, its own COPYRIGHT file;
# - libc++ and libc++abi, the C++ library, and compiler-rt: the Apache
#   License 2.0 with the LLVM exception;
# - dlmalloc, the allocator: public domain.
set -euo pipefail
output=$1
copyright=/usr/share/doc/emscripten/copyright
musl=/usr/share/emscripten/system/lib/libc/musl/COPYRIGHT
apache=/usr/share/common-licenses/Apache-2.0
for f in "$copyright" "$musl" "$apache"; do
  [ -s "$f" ] || { echo "third_party_notices.sh: $f is missing" >&2; exit 1; }
done
# The text of a licence that Debian's copyright file states once, in a
# paragraph of its own ("License: NAME" alone, then the text, indented).
licence() {
  awk -v name="License: $1" '
    $0 == name && previous == "" { grab = 1; text = ""; previous = $0; next }
    grab && /^ / { line = substr($0, 2); if (line == ".") line = ""; text = text line "\n"; previous = $0; next }
    grab { grab = 0; found = text }
    { previous = $0 }
    END { if (grab) found = text; printf "%s", found }' "$copyright"
}
# The LLVM exception as the copyright file gives it with libc++.
llvm_exception() {
  awk '$0 == "License: Apache-2.0 with LLVM exception" { grab = 1; next }
    grab && /^ / { line = substr($0, 2); if (line == ".") line = ""; print line; next }
    grab { exit }' "$copyright"
}
expat=$(licence Expat)
exception=$(llvm_exception)
[ -n "$expat" ] && [ -n "$exception" ] || { echo "third_party_notices.sh: no licence text in $copyright" >&2; exit 1; }
rule() { printf '\n%s\n%s\n\n' "================================================================================" "$1"; }
{
  echo "Tarvennix in the browser: notices of what is compiled into its page's"
  echo "program"
  echo
  echo "Besides Tarvennix's own code (MIT licence, LICENSE) the program contains"
  echo "the code below, compiled in by emscripten $(cat /usr/share/emscripten/emscripten-version.txt | tr -d '"'),"
  echo "each under its own licence, whose texts follow."
  rule "emscripten's runtime (Copyright 2010-2022 The Emscripten Authors): the MIT licence"
  printf '%s\n' "$expat"
  rule "musl, the C library"
  cat "$musl"
  rule "libc++, libc++abi and compiler-rt (the LLVM Project): the Apache License 2.0 with LLVM exceptions"
  cat "$apache"
  echo
  echo "---- LLVM Exceptions to the Apache 2.0 License ----"
  echo
  printf '%s\n' "$exception"
  rule "dlmalloc (Doug Lea), the memory allocator"
  echo "Released to the public domain, as explained at"
  echo "http://creativecommons.org/publicdomain/zero/1.0/"
} > "$output"
