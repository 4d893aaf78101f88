#!/usr/bin/env python3
"""The layers of the source tree, and a check that every include points down.

    base       the suite's own basic types, under everything
    platform   the seam (platform/*.h); its two implementations, platform/dos
               (the real machine) and platform/virtual_pc (the host-side PC)
    runtime    what every program starts on
    common     the modules the tools share
    screen     the text-mode screen library
    tools      one folder a tool; test probes are programs like them

A file may include its own layer and the layers below it. Code above the seam
sees only the seam's headers, never one of its implementations, and neither
implementation includes the other. A tool includes no other tool. The DOS
side is freestanding: no system headers outside the virtual PC.

Prints each include that breaks a rule as FILE:LINE, and exits 1 if any did.
"""
import pathlib
import re
import sys

LAYERS = ["base", "platform", "runtime", "common", "screen", "tools"]
IMPLEMENTATIONS = ["platform/dos", "platform/virtual_pc"]
# Folders of programs that stand where the tools stand.
TOOL_LEVEL = ["testrigs/probes"]
SOURCE_SUFFIXES = {".h", ".cpp", ".S", ".inc"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def layer_of(path: str):
    for folder in TOOL_LEVEL:
        if path.startswith(folder + "/"):
            return "tools"
    top = path.split("/", 1)[0]
    return top if top in LAYERS else None


def implementation_of(path: str):
    for folder in IMPLEMENTATIONS:
        if path.startswith(folder + "/"):
            return folder
    return None


def tool_of(path: str):
    parts = path.split("/")
    if parts[0] == "tools" and len(parts) > 2:
        return "/".join(parts[:2])
    for folder in TOOL_LEVEL:
        if path.startswith(folder + "/"):
            return folder
    return None


def problem(source: str, kind: str, target: str):
    """Why `source` may not include `target`, or None."""
    if kind == "<":
        if layer_of(source) and implementation_of(source) != "platform/virtual_pc":
            return "a system header in freestanding code"
        return None
    source_layer, target_layer = layer_of(source), layer_of(target)
    if source_layer is None or target_layer is None:
        return None
    if LAYERS.index(target_layer) > LAYERS.index(source_layer):
        return f"points up, from {source_layer} to {target_layer}"
    target_implementation = implementation_of(target)
    if target_implementation and implementation_of(source) != target_implementation:
        return f"reaches into {target_implementation} past the seam"
    target_tool = tool_of(target)
    if target_tool and tool_of(source) != target_tool:
        return f"points sideways into {target_tool}"
    return None


def check(root: pathlib.Path):
    found = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        source = path.relative_to(root).as_posix()
        if source.startswith(("build/", "dist/", ".git/")) or layer_of(source) is None:
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            why = problem(source, match.group(1), match.group(2))
            if why:
                found.append(f"{source}:{number}: includes {match.group(2)}: {why}")
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[1])
    found = check(root.resolve())
    for line in found:
        print(line)
    print(f"layers: {len(found)} include(s) out of order" if found else "layers: every include points down")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
