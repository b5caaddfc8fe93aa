#!/usr/bin/env python3
"""Checks the shape of src/ as its includes draw it.

Each folder of src/ is a node; a file's #include "folder/file.h" of another
folder is an edge from its own folder. The check fails (exit status 1, each
fault named on standard error) when
- a folder of the simulation or of the plain geometry includes anything of
  the display or of an edition (the physics builds and is tested with no
  display library, and a change to a window never recompiles it);
- the folders include each other round a loop of any length (two folders
  that include each other are one module in two places).
Usage: folder_includes.py SOURCE_DIR
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# Folders that must reach nothing of a display: the key, and what it may not
# include (folder prefixes).
NO_DISPLAY = {'simulation': ('display', 'editions'), 'geometry': ('display', 'editions', 'simulation', 'run')}


def folder_graph(src):
    edges = {}
    for root, _, files in os.walk(src):
        here = os.path.relpath(root, src)
        for name in files:
            if not name.endswith(('.h', '.cpp')):
                continue
            with open(os.path.join(root, name), encoding='utf-8') as f:
                text = f.read()
            for included in INCLUDE.findall(text):
                there = os.path.dirname(included)
                if not there or there == here:
                    continue
                edges.setdefault(here, {}).setdefault(there, []).append('%s/%s includes "%s"' % (here, name, included))
    return edges


def cycles(edges):
    """Each loop of folders once, as the list of its folders."""
    found, state, path = [], {}, []

    def visit(node):
        state[node] = 'open'
        path.append(node)
        for nxt in sorted(edges.get(node, {})):
            if state.get(nxt) == 'open':
                found.append(path[path.index(nxt):] + [nxt])
            elif nxt not in state:
                visit(nxt)
        path.pop()
        state[node] = 'done'

    for node in sorted(edges):
        if node not in state:
            visit(node)
    return found


def faults(src):
    edges = folder_graph(src)
    out = []
    for folder, banned in NO_DISPLAY.items():
        for there, why in sorted(edges.get(folder, {}).items()):
            if there.split('/')[0] in banned:
                out.append('%s reaches %s: %s' % (folder, there, '; '.join(why)))
    for loop in cycles(edges):
        steps = ['%s -> %s (%s)' % (a, b, edges[a][b][0]) for a, b in zip(loop, loop[1:])]
        out.append('folders include each other: ' + ', '.join(steps))
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: folder_includes.py SOURCE_DIR')
    found = faults(os.path.join(sys.argv[1], 'src'))
    for line in found:
        print('folder_includes: ' + line, file=sys.stderr)
    if not found:
        edges = folder_graph(os.path.join(sys.argv[1], 'src'))
        for folder in sorted(edges):
            print('%s -> %s' % (folder, ', '.join(sorted(edges[folder]))))
    sys.exit(1 if found else 0)


if __name__ == '__main__':
    main()
