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


class LayerCheckTest(unittest.TestCase):
    def test_each_wrong_include_is_named_with_its_line(self):
        cases = [
            ("runtime/Args.h", '#pragma once\n#include "common/ShortStr.h"\n', 2, "points up"),
            ("platform/virtual_pc/Pc.cpp", '#include "runtime/Runtime.h"\n', 1, "points up"),
            ("common/File.cpp", '\n\n#include "platform/dos/Platform.h"\n', 3, "past the seam"),
            ("platform/dos/X.cpp", '#include "platform/virtual_pc/VirtualPc.h"\n', 1, "past the seam"),
            ("tools/hide/Hide.cpp", '#include "tools/mirrix/Mirrix.h"\n', 1, "sideways"),
            ("testrigs/probes/P.cpp", '#include "tools/shredix/Shredix.h"\n', 1, "sideways"),
            ("screen/Scr.cpp", "#include <string.h>\n", 1, "system header"),
            ("base/ShortStr.h", '#include "platform/Pc.h"\n', 1, "points up"),
        ]
        for name, text, line, why in cases:
            with self.subTest(name=name):
                found = layers.check(tree({name: text}))
                self.assertEqual(len(found), 1, found)
                self.assertTrue(found[0].startswith(f"{name}:{line}: "), found[0])
                self.assertIn(why, found[0])

    def test_includes_that_point_down_pass(self):
        root = tree({
            "base/ShortStr.h": '#include "base/Types.h"\n',
            "platform/dos/Platform.cpp": '#include "platform/Platform.h"\n#include "platform/dos/Gate.h"\n',
            "platform/virtual_pc/VirtualPc.cpp": "#include <map>\n#include \"platform/Pc.h\"\n",
            "runtime/Runtime.cpp": '#include "platform/Platform.h"\n#include "base/ShortStr.h"\n',
            "screen/Scr.cpp": '#include "common/ConOut.h"\n',
            "tools/mirrix/CopyRun.cpp": '#include "tools/mirrix/Mirrix.h"\n#include "screen/Scr.h"\n',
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
