#!/usr/bin/env python3
"""The layers of the source tree, and a check that every include points down.

    base       the suite's own basic types, under everything
    platform   the seam (platform/*.h); its two implementations, platform/dos
               (the real machine) and platform/virtual_pc (the host-side PC)
    runtime    what every program starts on
    common     the modules the tools share
    screen     the text-mode screen library
    tools      one folder a tool; test probes and the installer's helper
               (release/) are programs like them

A file may include its own layer and the layers below it. Code above the seam
sees only the seam's headers, never one of its implementations, and neither
implementation includes the other. A tool includes no other tool. The DOS
side is freestanding: no system headers outside the virtual PC.

    layers.py [ROOT]

finds each include as the builds' compiler does: the preprocessor of the
host build and of the DOS build runs on every source and header and says
which file each #include opened, however it was spelled; an assembler's
.include is looked for where the assembler looks (the tree's top, the one
folder the builds give it). Prints each include that breaks a rule as
FILE:LINE, and exits 1 if any did.

    layers.py link --linker CMD [--script LD] LAYER=FILES... [--tool NAME=FILES]...

links each layer's library whole with only the layers below it (a tool with
every layer), and fails on each call the link leaves unresolved: a call up,
or sideways between tools, even one declared by hand. The layers are given
bottom up, their files joined by ",". Only the entry points the seam names
as implemented above it, the program's start, the memory routines the
compiler calls and the names the program's linker script LD defines may stay
unresolved.
"""
import concurrent.futures
import os
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile

LAYERS = ["base", "platform", "runtime", "common", "screen", "tools"]
IMPLEMENTATIONS = ["platform/dos", "platform/virtual_pc"]
# Folders of programs that stand where the tools stand.
TOOL_LEVEL = ["testrigs/probes", "release"]
CXX_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
ASM_SUFFIXES = {".S", ".s", ".inc"}
# What each build's preprocessor is told; a file behind the seam is read by
# the build it belongs to only.
BUILDS = {
    "host": (["g++", "-std=c++17", "-DVELQUOR_STRING_CHECKS"], "platform/dos"),
    "dos": (["g++", "-std=c++17", "-m16", "-ffreestanding"], "platform/virtual_pc"),
}
ASM_INCLUDE = re.compile(r'^\s*\.include\s+"([^"]+)"')
LINEMARKER = re.compile(r'^# (\d+) "((?:[^"\\]|\\.)*)"((?: \d)*)$')
MISSING = re.compile(r"^(.+?):(\d+):\d+: fatal error: (.+?): No such file or directory")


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


def problem(source: str, target, system: bool):
    """Why `source` may not include `target` (a path in the tree, or None for
    one outside it), or None."""
    if target is None:
        if implementation_of(source) == "platform/virtual_pc":
            return None
        return "a system header in freestanding code" if system else "reaches outside the source tree"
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


def in_tree(root: pathlib.Path, name: str):
    """`name` as a path of the tree, or None when it lies outside it."""
    if name.startswith("<"):
        return None
    path = pathlib.Path(os.path.normpath(root / name))
    try:
        return path.relative_to(root).as_posix()
    except ValueError:
        return None


def preprocessed_includes(root: pathlib.Path, source: str, command):
    """(includer, line, included, system) for each file the preprocessor
    opened for `source`, and the includes it could not find."""
    language = "assembler-with-cpp" if pathlib.Path(source).suffix in ASM_SUFFIXES else "c++"
    result = subprocess.run([*command, "-E", "-w", "-I", ".", "-x", language, source],
                            cwd=root, capture_output=True, text=True)
    opened, stack = [], []
    for line in result.stdout.splitlines():
        match = LINEMARKER.match(line) if line.startswith("# ") else None
        if not match:
            continue
        number, name, flags = int(match.group(1)), match.group(2), match.group(3).split()
        if "1" in flags:
            stack.append((name, "3" in flags))
        elif "2" in flags and len(stack) > 1:
            left, system = stack.pop()
            opened.append((name, number - 1, left, system))
        elif stack:
            stack[-1] = (name, "3" in flags)
        else:
            stack.append((name, False))
    missing = [(match.group(1), int(match.group(2)), match.group(3))
               for match in map(MISSING.match, result.stderr.splitlines()) if match]
    return opened, missing


def assembler_includes(root: pathlib.Path, source: str):
    """(line, name, found) for each .include, looked for as the builds'
    assembler looks: in the tree's top folder."""
    text = (root / source).read_text(errors="replace").splitlines()
    for number, line in enumerate(text, 1):
        match = ASM_INCLUDE.match(line)
        if match:
            yield number, match.group(1), (root / match.group(1)).is_file()


def sources(root: pathlib.Path):
    for path in sorted(root.rglob("*")):
        if path.suffix not in CXX_SUFFIXES | ASM_SUFFIXES or not path.is_file():
            continue
        source = path.relative_to(root).as_posix()
        if not source.startswith(("build/", "dist/", ".git/")) and layer_of(source) is not None:
            yield source


def check(root: pathlib.Path):
    root = root.resolve()
    found = {}

    def report(source, number, written, target, why):
        if source is None or layer_of(source) is None:
            return
        shown = written if target is None or written == target else f"{written} ({target})"
        found.setdefault((source, number), f"{source}:{number}: includes {shown}: {why}")

    def judge(opened, missing):
        for includer, number, included, system in opened:
            if includer.startswith("<"):
                continue
            source, target = in_tree(root, includer), in_tree(root, included)
            why = problem(source, target, system) if source else None
            if why:
                report(source, number, spelled(root, source, number) or included, target, why)
        for includer, number, name in missing:
            report(in_tree(root, includer), number, name, None, "the compiler cannot find it")

    # Each build reads its sources, then on their own the headers none of
    # them opened.
    every = list(sources(root))
    headers = [source for source in every if pathlib.Path(source).suffix in {".h", ".hpp"}]
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        for command, other_side in BUILDS.values():
            mine = [source for source in every if not source.startswith(other_side + "/")]
            seen = set()
            for opened, missing in pool.map(lambda source: preprocessed_includes(root, source, command),
                                            [source for source in mine if source not in headers and
                                             pathlib.Path(source).suffix != ".inc"]):
                judge(opened, missing)
                seen.update(in_tree(root, included) for _, _, included, _ in opened)
            rest = [source for source in mine if source in headers and source not in seen]
            for opened, missing in pool.map(lambda source: preprocessed_includes(root, source, command), rest):
                judge(opened, missing)
    for source in sources(root):
        if pathlib.Path(source).suffix not in ASM_SUFFIXES:
            continue
        for number, name, exists in assembler_includes(root, source):
            target = in_tree(root, name) if exists else None
            why = problem(source, target, False) if exists else "the assembler cannot find it in the tree's top folder"
            if why:
                report(source, number, name, target, why)
    return [found[key] for key in sorted(found)]


def spelled(root: pathlib.Path, source: str, number: int):
    """The name as the include on that line writes it."""
    try:
        line = (root / source).read_text(errors="replace").splitlines()[number - 1]
    except IndexError:
        return None
    match = re.search(r'include\s*[<"]([^">]+)[">]', line)
    return match.group(1) if match else None


SEAM = pathlib.Path(__file__).resolve().parents[1] / "platform" / "Platform.h"
# The program's start (the C library's, the DOS loader's) and what the
# compiler itself calls for block copies and clears.
OUTSIDE_CALLS = {"main", "_start", "memcpy", "memmove", "memset", "memcmp"}
UNRESOLVED = re.compile(r"^(.*?):? (?:warning: )?undefined reference to `(.+)'$")


def entry_points(seam: pathlib.Path = SEAM):
    """The functions the seam's header declares below its mark as implemented
    above it: the only calls a lower layer makes up."""
    text = seam.read_text()
    below = text[text.index("Implemented above the seam"):]
    return set(re.findall(r"^\s*(?:\[\[\w+\]\]\s*)?\w+\s+(\w+)\(", below, re.MULTILINE))


def script_names(script):
    """The names a linker script gives values to (__bss_end = .;)."""
    if not script:
        return set()
    text = re.sub(r"/\*.*?\*/", "", pathlib.Path(script).read_text(), flags=re.DOTALL)
    return set(re.findall(r"\b([A-Za-z_]\w*)\s*=[^=]", text))


def allowed(symbol: str, entries):
    name = symbol.split("(", 1)[0]
    return name in OUTSIDE_CALLS or name in entries


def whole(files):
    archives = [f for f in files if f.endswith(".a")]
    objects = [f for f in files if not f.endswith(".a")]
    return [*objects, "-Wl,--whole-archive", *archives, "-Wl,--no-whole-archive"]


def link_one(linker, name, files, below, allowed_names):
    """Each call `name`'s code leaves unresolved when linked whole with
    `below`, as (where, symbol)."""
    with tempfile.TemporaryDirectory(prefix="velquor-link-") as work:
        command = [*linker, "-o", str(pathlib.Path(work) / "linked"), *whole(files), *below,
                   "-Wl,--warn-unresolved-symbols"]
        result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"linking {name} failed:\n{result.stderr.strip()}")
    found = []
    for line in result.stderr.splitlines():
        match = UNRESOLVED.match(line.strip())
        if match and not allowed(match.group(2), allowed_names):
            found.append((match.group(1), match.group(2)))
    return found


def link_check(linker, layers, tools, script=None, seam: pathlib.Path = SEAM):
    """`layers`: (name, files) bottom up; `tools`: (name, files) side by side
    on top of them. Returns a line for each call that points up or sideways."""
    allowed_names = entry_points(seam) | script_names(script)
    jobs = []
    for index, (name, files) in enumerate(layers):
        below = [f for _, lower in reversed(layers[:index]) for f in lower]
        jobs.append((name, files, below))
    everything = [f for _, lower in reversed(layers) for f in lower]
    jobs += [(name, files, everything) for name, files in tools]
    with concurrent.futures.ThreadPoolExecutor() as pool:
        results = list(pool.map(lambda job: link_one(linker, *job, allowed_names), jobs))
    lines = []
    for (name, _, _), found in zip(jobs, results):
        for where, symbol in found:
            line = f"{where}: calls {symbol}, which is neither in its layer nor below it"
            if not any(seen.startswith(line) for seen in lines):
                lines.append(f"{line} (linking {name})")
    return lines


def parse_entry(text):
    name, _, files = text.partition("=")
    return name, [f for f in files.split(",") if f]


def link_main(arguments):
    linker, script, layers, tools = None, None, [], []
    words = iter(arguments)
    for word in words:
        if word == "--linker":
            linker = shlex.split(next(words))
        elif word == "--script":
            script = next(words)
        elif word == "--tool":
            tools.append(parse_entry(next(words)))
        else:
            layers.append(parse_entry(word))
    found = link_check(linker, layers, tools, script)
    # On the error stream, so that a build run quietly still shows them.
    for line in found:
        print(line, file=sys.stderr)
    print(f"layers: {len(found)} call(s) out of order" if found else "layers: every call points down",
          file=sys.stderr if found else sys.stdout)
    return 1 if found else 0


def main():
    if sys.argv[1:2] == ["link"]:
        return link_main(sys.argv[2:])
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[1])
    found = check(root.resolve())
    for line in found:
        print(line)
    print(f"layers: {len(found)} include(s) out of order" if found else "layers: every include points down")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
