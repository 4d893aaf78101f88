#!/usr/bin/env python3
"""`./velquor` as a newcomer meets it, headless: the script itself for its
entry points, and its functions (the script sourced, the build left out
where dist/ is already built) for the package check and `run`."""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "testrigs" / "e2e"))
import dosbox  # noqa: E402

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
                self.assertIn("./velquor run [--keys KEYS] TOOL", done.stdout)
                self.assertIn("./velquor release", done.stdout)


class Packages(unittest.TestCase):
    def test_tools_in_the_sbin_folders_are_found_and_only_missing_packages_named(self):
        found = functions(["ensure_packages mkfs.fat:dosfstools python3:python3"])
        self.assertEqual((found.returncode, found.stdout), (0, ""), found.stderr)
        missing = functions(["ensure_packages mkfs.fat:dosfstools velquor-no-such-program:velquor-no-such-package"])
        self.assertEqual(missing.returncode, 1)
        self.assertIn("sudo apt-get install -y velquor-no-such-package", missing.stdout)
        self.assertNotIn("dosfstools", missing.stdout)


class Progress(unittest.TestCase):
    def test_test_prints_a_line_as_each_tier_finishes_and_one_for_all_the_unit_tests(self):
        ctest = "\n".join([
            "      Start 12: e2e_vpc",
            "  1/4 Test  #7: ScrTest.Delays ..........   Passed    0.05 sec",
            "  2/4 Test #12: e2e_vpc .................   Passed   14.55 sec",
            "  3/4 Test  #8: ScrTest.Boxes ...........***Failed    0.10 sec",
            "  4/4 Test #13: e2e_freedos .............   Skipped   0.20 sec",
            "The following tests FAILED:"])
        shown = subprocess.run(["bash", "-c", f"source {SCRIPT}; show_progress 2"], input=ctest,
                               capture_output=True, text=True, timeout=30).stdout
        self.assertEqual(shown.splitlines(), ["velquor test: e2e_vpc passed (14.55 s)",
                                              "velquor test: host unit tests: 1 of 2 passed",
                                              "velquor test: e2e_freedos skipped (0.20 s)"])


class Run(unittest.TestCase):
    def test_a_name_that_is_no_tool_exits_2_naming_the_tools(self):
        done = functions(["ensure_packages() { :; }", "cmd_run NOSUCH /X"])
        self.assertEqual(done.returncode, 2)
        self.assertIn("NOSUCH is not one of the tools:", done.stdout)
        self.assertIn(" MIRRIX ", done.stdout)


# What a tool says when its arguments did not reach it as typed.
TROUBLE = re.compile(r"not found|No files matching|No matching|Invalid|Illegal command|Syntax:")


@unittest.skipUnless(dosbox.available(), "no DOSBox")
class RunOnDosbox(unittest.TestCase):
    def test_a_tool_waiting_for_a_key_is_named_within_seconds_with_its_screen_and_keys_given_reach_it(self):
        started = time.monotonic()
        waiting = functions(["ensure_packages() { :; }", "cmd_run VQGUIDE MIRRIX"])
        self.assertLess(time.monotonic() - started, 30)
        self.assertEqual(waiting.returncode, 124, waiting.stderr)
        self.assertIn("VQGUIDE has not ended and no keys were given: it waits for a key", waiting.stderr)
        self.assertIn("./velquor run --keys '<Esc>' VQGUIDE MIRRIX", waiting.stderr)
        shown = waiting.stdout.splitlines()
        self.assertIn("--- the screen as VQGUIDE waits ---", shown)
        self.assertTrue([row for row in shown if "Copy files that are missing or older" in row], shown)
        paged = functions(["ensure_packages() { :; }", "cmd_run --keys '<PgDn>' VQGUIDE MIRRIX"])
        self.assertEqual(paged.returncode, 124, paged.stderr)
        self.assertIn("VQGUIDE has not ended after the keys given", paged.stderr)
        self.assertNotEqual(paged.stdout, waiting.stdout, "the next page as it waits again")
        keyed = functions(["ensure_packages() { :; }", "cmd_run --keys '<Esc>' rigscan /P"])
        self.assertEqual(keyed.returncode, 0, keyed.stderr)
        self.assertEqual(keyed.stdout.splitlines()[-1], "Press any key or mouse button to continue...")

    def test_the_readmes_run_examples_work_pasted_into_bash(self):
        examples = re.findall(r"^    (\./velquor run .*)$", (ROOT / "README.md").read_text(), re.MULTILINE)
        self.assertGreaterEqual(len(examples), 5, "the README shows run")
        with tempfile.TemporaryDirectory(prefix="velquor-readme-") as work:
            work = pathlib.Path(work)
            # The repository's folder as the examples meet it, with the script
            # taking dist/ as built.
            for name in ("README.md", "LICENSE"):
                shutil.copyfile(ROOT / name, work / name)
            (work / "docs").mkdir()
            (work / "velquor").write_text(f"source {SCRIPT}\ndist={DIST}\nbuild_dos() {{ :; }}\n"
                                          "ensure_packages() { :; }\n[[ $1 == run ]] && shift && cmd_run \"$@\"\n")
            (work / "velquor").chmod(0o755)
            for example in examples:
                with self.subTest(example):
                    done = subprocess.run(["bash", "-c", example], cwd=work, capture_output=True, text=True,
                                          env=dict(os.environ, PATH=USER_PATH), timeout=120)
                    self.assertNotIn(done.returncode, (2, 124, 125), done.stderr)
                    into = re.search(r" > (\S+)$", example)
                    output = (work / into[1]).read_text() if into else done.stdout
                    self.assertTrue(output.startswith("Velquor - "), output)
                    self.assertIsNone(TROUBLE.search(output), output)


if __name__ == "__main__":
    unittest.main()
