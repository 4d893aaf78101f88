#!/usr/bin/env python3
"""The DOSBox window that `./velquor` opens: dist/ as drive V: ahead of
DOSBox's own Z:\\ on the PATH, so that the suite's tools and DOSBox's MOUNT,
IMGMOUNT and the rest are all found, the current directory as C:, and the
welcome shown once.

    python3 build-support/window.py DIST CWD     opens the window
"""
import os
import sys
import textwrap

from toollist import PROGRAMS

DOSBOX = os.environ.get("VELQUOR_DOSBOX", "dosbox")
NAMES = [program[:-4] for program in PROGRAMS]
WELCOME = tuple(textwrap.wrap(f"Velquor's tools are on the PATH: {NAMES[0]} (help on them all), "
                              f"{', '.join(NAMES[1:-1])} and {NAMES[-1]}.", 79))


def autoexec(dist, cwd):
    """The window's set-up as DOSBox command lines. Each starts with @, so
    that DOSBox shows none of them as it runs them; DOSBox 0.74 takes at most
    12 of them."""
    return ["@echo off",
            f'mount v "{os.path.abspath(dist)}" >NUL',
            "path V:\\;Z:\\",
            f'mount c "{os.path.abspath(cwd)}" >NUL',
            "c:",
            *(f"echo {line}" for line in WELCOME),
            "@echo on"]


def command(dist, cwd, before=(), after=()):
    """DOSBox's command line: the set-up, with a caller's own lines around it."""
    words = [DOSBOX]
    for line in [*before, *autoexec(dist, cwd), *after]:
        words += ["-c", line]
    return words


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    words = command(sys.argv[1], sys.argv[2])
    os.execvp(words[0], words)
