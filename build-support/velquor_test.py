#!/usr/bin/env python3
"""`./velquor` as a newcomer meets it, headless: the script itself for its
entry points, and its functions (the script sourced, the build left out
where dist/ is already built) for the package check and `run`."""
import os
import pathlib
import subprocess
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent
SCRIPT = ROOT / "velquor"
DIST = pathlib.Path(os.environ.get("VELQUOR_DIST_DIR", ROOT / "dist"))
# A user's PATH on Debian: no sbin folders in it.
USER_PATH = "/usr/local/bin:/usr/bin:/bin"


def script(*args):
    return subprocess.run([str(SCRIPT), *args], capture_output=True, text=True, timeout=60)


def functions(lines, as_user=True, cwd=None):
    """Bash lines run after the script is sourced; as a user without root
    (`id -u` answers 1000), with dist/ taken as built."""
    prelude = [f"source {SCRIPT}", f"dist={DIST}", "build_dos() { :; }"]
    if as_user:
        prelude.append("id() { echo 1000; }")
    return subprocess.run(["bash", "-c", "\n".join(prelude + lines)], capture_output=True, text=True,
                          env=dict(os.environ, PATH=USER_PATH), cwd=cwd, timeout=120)


class EntryPoints(unittest.TestCase):
    def test_help_exits_0_and_an_unknown_command_exits_2_both_with_the_usage(self):
        for args, status in ((["--help"], 0), (["-h"], 0), (["help"], 0), (["bogus"], 2)):
            with self.subTest(args=args):
                done = script(*args)
                self.assertEqual(done.returncode, status)
                self.assertIn("./velquor run TOOL", done.stdout)
                self.assertIn("./velquor release", done.stdout)


class Packages(unittest.TestCase):
    def test_tools_in_the_sbin_folders_are_found_and_only_missing_packages_named(self):
        found = functions(["ensure_packages mkfs.fat:dosfstools python3:python3"])
        self.assertEqual((found.returncode, found.stdout), (0, ""), found.stderr)
        missing = functions(["ensure_packages mkfs.fat:dosfstools velquor-no-such-program:velquor-no-such-package"])
        self.assertEqual(missing.returncode, 1)
        self.assertIn("sudo apt-get install -y velquor-no-such-package", missing.stdout)
        self.assertNotIn("dosfstools", missing.stdout)


class Run(unittest.TestCase):
    def test_a_name_that_is_no_tool_exits_2_naming_the_tools(self):
        done = functions(["ensure_packages() { :; }", "cmd_run NOSUCH /X"])
        self.assertEqual(done.returncode, 2)
        self.assertIn("NOSUCH is not one of the tools:", done.stdout)
        self.assertIn(" MIRRIX ", done.stdout)


if __name__ == "__main__":
    unittest.main()
