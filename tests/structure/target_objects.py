#!/usr/bin/env python3
"""Checks that the files of kernels built for a wider instruction set than
the program's (AVX2, AVX-512) share no code with the rest of the program.

Those files are compiled for their sets as a whole, so any function they
define with external linkage (an inline function of a shared header, a
template of the standard library) could be the copy the linker keeps for
every other file too, and run where the processor lacks the set. Each may
define only its entry points, which the kernel table calls where the
processor has the set.
Usage: target_objects.py NM OBJECT...   (the objects of tarvennix_simulation)
Exit status 1, each symbol named, when a file defines anything else.
"""
import os
import re
import subprocess
import sys

# The files compiled for a wider set, and the symbols each may define.
WIDER = {
    'kernels_avx2.cpp': re.compile(r'(PullAllPairsAvx2\w*|ColumnBoundsAvx2|Avx2NextCandidate|Avx2ApproximateRow|'
                                   r'Avx2PullHigherPlanets)\('),
    'kernels_avx512.cpp': re.compile(r'PullAllPairsAvx512\w*\('),
}
# What every C++ object with exceptions defines: the personality routine's
# reference, data.
ALWAYS = re.compile(r'^DW\.ref\.__gxx_personality_v0$')


def main():
    # CTest hands the library's objects over as one list, split on ';'.
    nm, objects = sys.argv[1], [o for arg in sys.argv[2:] for o in arg.split(';') if o]
    found, faults = set(), []
    for obj in objects:
        name = next((n for n in WIDER if os.path.basename(obj).startswith(n)), None)
        if name is None:
            continue
        found.add(name)
        listing = subprocess.run([nm, '-C', '--defined-only', '--extern-only', obj], check=True,
                                 capture_output=True, text=True).stdout
        for line in listing.splitlines():
            parts = line.split(None, 2)
            if len(parts) < 3:
                continue
            symbol = parts[2]
            if not (WIDER[name].match(symbol) or ALWAYS.match(symbol)):
                faults.append('%s defines %s (%s)' % (name, symbol, parts[1]))
    for name in sorted(set(WIDER) - found):
        faults.append('no object of %s among the library\'s' % name)
    for fault in faults:
        print('target_objects: ' + fault, file=sys.stderr)
    if not faults:
        print('%d files built for a wider set define only their entry points' % len(found))
    sys.exit(1 if faults else 0)


if __name__ == '__main__':
    main()
