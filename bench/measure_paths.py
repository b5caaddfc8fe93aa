#!/usr/bin/python3
"""The real run's physics a frame on named kernel paths of one native build,
each against the baseline path, in one run:

  /usr/bin/python3 bench/measure_paths.py BUILD [PATH...] [--rounds=N] [--against=OTHER_BUILD]

The table and frames are bench/measure_web.py's (the real run, seeds 3 and
7, 300 frames of 3 ms, strewn by BUILD's driver); BUILD/tarvennix-sim steps
it with --kernels=PATH for the baseline and each PATH (by default every path
the build lists), each timed with and without the frames so that start-up,
reading and writing drop out, the paths taking turns ROUNDS (default 11)
times. Prints the medians and their ratios to the baseline's; the outputs
are compared too (the same bytes). With --against, each PATH also runs on
OTHER_BUILD's tarvennix-sim in the same turns (the same source before a
change, say), its ratio to the same path of BUILD printed beside it.
"""
import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measure_web import FRAMES, step_input, timed  # noqa: E402


def main():
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    rounds = int(next((a.split('=')[1] for a in sys.argv[1:] if a.startswith('--rounds=')), 11))
    against = next((os.path.abspath(a.split('=', 1)[1]) for a in sys.argv[1:] if a.startswith('--against=')), None)
    build = os.path.abspath(args[0])
    sim = os.path.join(build, 'tarvennix-sim')
    paths = args[1:] or subprocess.run([sim, 'kernels'], check=True, capture_output=True,
                                       text=True).stdout.split()
    paths = ['baseline'] + [p for p in paths if p != 'baseline']
    runs = [(p, sim, p) for p in paths]
    if against:
        other = os.path.join(against, 'tarvennix-sim')
        runs += [(p + ' @' + os.path.basename(against), other, p) for p in paths]
    print('physics a frame of the real run on %s (300 frames of 3 ms, medians of %d interleaved rounds):' % (
        build, rounds))
    for seed in (3, 7):
        empty, full = step_input(build, seed)
        times = {label: [] for label, _, _ in runs}
        outputs = {}
        for r in range(rounds):
            for label, driver, p in (runs if r % 2 == 0 else list(reversed(runs))):
                command = [driver, 'step', '--kernels=' + p]
                base, _ = timed(command, empty)
                total, out = timed(command, full)
                times[label].append((total - base) / FRAMES * 1000.0)
                outputs[label] = out
        baseline = statistics.median(times['baseline'])
        print('  seed %d (outputs %s):' % (seed, 'the same bytes' if len(set(outputs.values())) == 1 else 'DIFFERENT'))
        for label, _, p in runs:
            ms = statistics.median(times[label])
            line = '    %-36s %7.3f ms  (%.3f x the baseline)' % (label, ms, ms / baseline)
            if label != p:
                line += '  (%.3f x %s here)' % (ms / statistics.median(times[p]), p)
            print(line)


if __name__ == '__main__':
    main()
