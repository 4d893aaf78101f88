"""The FreeDOS rig's screen dumps go to their cases by tag: the tags SCRSNAP
sends, however the socket cuts them, the batch line that sends each case's
own, and a dump withheld on purpose failing its case alone. No boot."""
import pathlib
import sys
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "e2e"))
import freedos  # noqa: E402
import monitor  # noqa: E402
import run_cases  # noqa: E402
from dosbatch import Job, Result  # noqa: E402


def screen_case(number, text):
    raw = {"name": f"screen {number}", "run": "SCRPROBE FAR", "exit": 0, "output": "", "screen": text}
    return run_cases.make_case(f"test #{number}", raw, [{}])


class ScreenKeys(unittest.TestCase):
    def test_tags_come_whole_however_the_socket_cuts_them(self):
        signals = monitor.Signals()
        self.assertEqual(signals.feed(b"C0"), [])
        self.assertEqual(signals.feed(b"01\nC00"), ["C001"])
        self.assertEqual(signals.feed(b"3\nC004\n"), ["C003", "C004"])
        self.assertEqual(signals.feed(b""), [])

    def test_each_screen_case_sends_its_own_tag(self):
        jobs = [Job(run="A", screen=True), Job(run="B"), Job(run="C", screen=True)]
        lines = freedos._autoexec(jobs).decode("ascii").split("\r\n")
        snaps = [line for line in lines if "SCRSNAP" in line]
        self.assertEqual(snaps, ["A:\\VQ\\SCRSNAP C001", "A:\\VQ\\SCRSNAP C003"])

    def test_a_withheld_dump_fails_its_own_case_and_no_other(self):
        cases = [screen_case(1, "one"), None, screen_case(3, "three"), screen_case(4, "four")]
        jobs = [case.job if case else Job(run="B") for case in cases]
        dumps = {"C001": cases[0].screen, "C004": cases[3].screen}  # C003's withheld
        screens = freedos.screens_by_job(jobs, dumps)
        self.assertEqual(screens, [cases[0].screen, None, None, cases[3].screen])
        verdicts = [run_cases.differences(case, Result(b"", 0, screen=screen))
                    for case, screen in zip(cases, screens) if case]
        self.assertEqual(verdicts, [[], ["no screen dump was taken"], []])


if __name__ == "__main__":
    unittest.main()
