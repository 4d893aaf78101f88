#!/usr/bin/env python3
"""The layer check on small trees: each kind of wrong include is named with
its file and line, and a tree in order passes."""
import pathlib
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


if __name__ == "__main__":
    unittest.main()
