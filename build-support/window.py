#!/usr/bin/env python3
"""The DOSBox window that `./velquor` opens: dist/ as drive V: ahead of
DOSBox's own Z:\\ on the PATH, so that the suite's tools and DOSBox's MOUNT,
IMGMOUNT and the rest are all found, the current directory as C:, and the
welcome shown once. On a machine without a sound card DOSBox says nothing
of the sound it cannot make.

    python3 build-support/window.py DIST CWD     opens the window
"""
import os
import pathlib
import re
import subprocess
import sys
import textwrap

from toollist import PROGRAMS

DOSBOX = os.environ.get("VELQUOR_DOSBOX", "dosbox")
NAMES = [program[:-4] for program in PROGRAMS]
WELCOME = tuple(textwrap.wrap(f"Velquor's tools are on the PATH: {NAMES[0]} (help on them all), "
                              f"{', '.join(NAMES[1:-1])} and {NAMES[-1]}.", 79)) + (
    "Drive C: is your current directory: SHREDIX and HIDE work on its real files.",)
# What DOSBox and the sound library print when there is no sound to make.
SOUND_NOISE = re.compile(r"^(ALSA lib |ALSA:|MIXER:Can't open audio|MIDI:Opened device:none)")


def autoexec(dist, cwd):
    """The window's set-up as DOSBox command lines. Each starts with @, so
    that DOSBox shows none of them as it runs them; DOSBox 0.74 hangs when
    given 12 lines or more in all, so the caller's lines are few."""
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


def sound_card():
    return any(pathlib.Path("/proc/asound").glob("card[0-9]*"))


def run(words, env, out):
    """DOSBox as the window runs it, its console lines to `out` (a text
    stream); without a sound card, less its sound noise. Its status."""
    quiet = not sound_card()
    if quiet:
        env = dict(env, SDL_AUDIODRIVER=env.get("SDL_AUDIODRIVER", "dummy"))
    process = subprocess.Popen(words, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True, errors="replace")
    for line in process.stdout:
        if not (quiet and SOUND_NOISE.match(line)):
            out.write(line)
            out.flush()
    return process.wait()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(run(command(sys.argv[1], sys.argv[2]), os.environ, sys.stdout))
