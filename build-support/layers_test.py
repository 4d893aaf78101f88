#!/usr/bin/env python3
"""The layer check on small trees: each kind of wrong include is named with
its file and line, each call up or sideways fails the layer links, and a
tree in order passes."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import layers  # noqa: E402


def tree(files):
    root = pathlib.Path(tempfile.mkdtemp(prefix="velquor-layers-"))
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return root


# The headers a case may name, so that each include opens a real file.
HEADERS = {
    "base/Types.h": "#pragma once\n",
    "platform/Pc.h": "#pragma once\n",
    "platform/Platform.h": '#pragma once\n#include "base/Types.h"\n',
    "platform/dos/Gate.h": "#pragma once\n",
    "platform/dos/pc.inc": "\t.set INT_DOS, 0x21\n",
    "platform/virtual_pc/VirtualPc.h": "#pragma once\n",
    "runtime/Runtime.h": "#pragma once\n",
    "common/ConOut.h": "#pragma once\n",
    "screen/Scr.h": "#pragma once\n",
    "screen/colours.inc": "\t.set BLUE, 1\n",
    "tools/mirrix/Mirrix.h": "#pragma once\n",
    "tools/shredix/Shredix.h": "#pragma once\n",
}


class LayerCheckTest(unittest.TestCase):
    def test_each_wrong_include_is_named_with_its_line(self):
        cases = [
            ({"runtime/Args.h": '#pragma once\n#include "common/ConOut.h"\n'}, "runtime/Args.h:2", "points up"),
            ({"platform/virtual_pc/Pc.cpp": '#include "runtime/Runtime.h"\n'}, "platform/virtual_pc/Pc.cpp:1",
             "points up"),
            ({"common/File.cpp": '\n\n#include "platform/dos/Gate.h"\n'}, "common/File.cpp:3", "past the seam"),
            ({"platform/dos/X.cpp": '#include "platform/virtual_pc/VirtualPc.h"\n'}, "platform/dos/X.cpp:1",
             "past the seam"),
            ({"tools/hide/Hide.cpp": '#include "tools/mirrix/Mirrix.h"\n'}, "tools/hide/Hide.cpp:1", "sideways"),
            ({"testrigs/probes/P.cpp": '#include "tools/shredix/Shredix.h"\n'}, "testrigs/probes/P.cpp:1",
             "sideways"),
            ({"screen/Scr.cpp": "#include <string.h>\n"}, "screen/Scr.cpp:1", "system header"),
            ({"base/ShortStr.h": '#include "platform/Pc.h"\n'}, "base/ShortStr.h:1", "points up"),
            # Spelled relative to the file, found where the compiler finds it.
            ({"common/Box.cpp": '#include "../screen/Scr.h"\n'}, "common/Box.cpp:1", "points up"),
            ({"tools/hide/Hide.cpp": '#include "../mirrix/Mirrix.h"\n'}, "tools/hide/Hide.cpp:1", "sideways"),
            ({"common/Gate.cpp": '#include "../platform/dos/Gate.h"\n'}, "common/Gate.cpp:1", "past the seam"),
            ({"common/Deep.cpp": '#define SCREEN "screen/Scr.h"\n#include SCREEN\n'}, "common/Deep.cpp:2",
             "points up"),
            # Named where it is written, not in each file that includes it.
            ({"common/Wrap.h": '#pragma once\n#include "screen/Scr.h"\n', "common/Use.cpp": '#include "common/Wrap.h"\n'},
             "common/Wrap.h:2", "points up"),
            ({"common/Box.cc": '#include "screen/Scr.h"\n'}, "common/Box.cc:1", "points up"),
            ({"common/Box.hpp": '#pragma once\n#include "screen/Scr.h"\n'}, "common/Box.hpp:2", "points up"),
            ({"platform/dos/Video.S": '\t.code16\n\t.include "screen/colours.inc"\n'}, "platform/dos/Video.S:2",
             "points up"),
            ({"platform/dos/Start.S": '#include "screen/Scr.h"\n'}, "platform/dos/Start.S:1", "points up"),
            ({"common/Lost.cpp": '#include "screen/Gone.h"\n'}, "common/Lost.cpp:1", "cannot find"),
        ]
        for files, where, why in cases:
            with self.subTest(where=where):
                found = layers.check(tree({**HEADERS, **files}))
                self.assertEqual(len(found), 1, found)
                self.assertTrue(found[0].startswith(f"{where}: includes "), found[0])
                self.assertIn(why, found[0])

    def test_includes_that_point_down_pass(self):
        root = tree({
            **HEADERS,
            "base/ShortStr.h": '#include "base/Types.h"\n',
            "platform/dos/Platform.cpp": '#include "platform/Platform.h"\n#include "platform/dos/Gate.h"\n',
            "platform/dos/Start.S": '#include "platform/Pc.h"\n\t.include "platform/dos/pc.inc"\n',
            "platform/virtual_pc/VirtualPc.cpp": "#include <map>\n#include \"platform/Pc.h\"\n",
            "runtime/Runtime.cpp": '#include "platform/Platform.h"\n#include "../base/Types.h"\n',
            "screen/Scr.cpp": '#include "common/ConOut.h"\n',
            "tools/mirrix/CopyRun.cpp": '#include "Mirrix.h"\n#include "screen/Scr.h"\n',
            "testrigs/host/MirrixTest.cpp": '#include <gtest/gtest.h>\n#include "tools/mirrix/Mirrix.h"\n',
        })
        self.assertEqual(layers.check(root), [])


SEAM = """// Implemented above the seam, called by the platform.
void ProgramMain();
extern "C" {
[[noreturn]] void RuntimeMain();
}
"""
# A small program in layers, every call pointing down or to an entry point
# the seam names; each case adds one file to it.
IN_ORDER = {
    "base/Text.cpp": "int TextLength(const char* text) { int n = 0; while (text[n]) ++n; return n; }\n",
    "platform/Pc.cpp": "int TextLength(const char*);\nint PcWrite(const char* text) { return TextLength(text); }\n",
    "runtime/Run.cpp": ("int PcWrite(const char*);\nvoid ProgramMain();\n"
                        "extern \"C\" void RuntimeMain() { PcWrite(\"go\"); ProgramMain(); for (;;) {} }\n"),
    "common/Out.cpp": "int PcWrite(const char*);\nvoid OutLine(const char* text) { PcWrite(text); }\n",
    "screen/Scr.cpp": "void OutLine(const char*);\nvoid ScrTitle(const char* text) { OutLine(text); }\n",
    "tools/hide/Hide.cpp": "void ScrTitle(const char*);\nvoid ProgramMain() { ScrTitle(\"HIDE\"); }\n",
    "tools/mirrix/Mirrix.cpp": "void OutLine(const char*);\nvoid MirrixCopy() { OutLine(\"copied\"); }\n",
}
LAYERS = ["base", "platform", "runtime", "common", "screen"]
TOOLS = ["tools/hide", "tools/mirrix"]


def link_layers(files):
    """Compiles the tree a library a layer and a tool, and runs the layer links."""
    root = tree({**IN_ORDER, **files, "platform/Platform.h": SEAM})

    def library(folder):
        objects = []
        for source in sorted((root / folder).glob("*.cpp")):
            objects.append(str(source.with_suffix(".o")))
            subprocess.run(["g++", "-g", "-c", str(source), "-o", objects[-1]], check=True)
        archive = root / (folder.replace("/", "_") + ".a")
        subprocess.run(["ar", "rcs", str(archive), *objects], check=True)
        return [str(archive)]

    return layers.link_check(["g++"], [(name, library(name)) for name in LAYERS],
                             [(name, library(name)) for name in TOOLS], seam=root / "platform/Platform.h")


class LayerLinkTest(unittest.TestCase):
    def test_a_tree_in_order_links(self):
        self.assertEqual(link_layers({}), [])

    def test_each_call_up_or_sideways_fails_with_its_line(self):
        cases = [
            # Declared by hand, with no include to give it away.
            ("common/Up.cpp", "void ScrTitle(const char*);\n\nvoid Boxed() { ScrTitle(\"x\"); }\n",
             "common/Up.cpp:3", "ScrTitle"),
            ("base/Up.cpp", "int PcWrite(const char*);\nint Early() { return PcWrite(\"x\"); }\n",
             "base/Up.cpp:2", "PcWrite"),
            ("platform/Up.cpp", "void OutLine(const char*);\nvoid Note() { OutLine(\"x\"); }\n",
             "platform/Up.cpp:2", "OutLine"),
            ("tools/hide/Side.cpp", "void MirrixCopy();\nvoid Both() { MirrixCopy(); }\n",
             "tools/hide/Side.cpp:2", "MirrixCopy"),
        ]
        for name, text, where, symbol in cases:
            with self.subTest(name=name):
                found = link_layers({name: text})
                self.assertTrue(found, "the link passed")
                self.assertIn(where, found[0])
                self.assertIn(f"calls {symbol}(", found[0])
                self.assertTrue(all(symbol in line for line in found), found)


if __name__ == "__main__":
    unittest.main()
