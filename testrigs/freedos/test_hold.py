"""The FreeDOS rig's steps on the running machine, without a boot: they act
in their order against the machine's marks, a mark that comes during a
wait or out of turn fails the case and lets the machine go on, their
screens are compared less the cells left out and with the cells that must
change, and the table refuses steps it cannot carry out."""
import pathlib
import sys
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "e2e"))
import monitor  # noqa: E402
import run_cases  # noqa: E402
from dosbatch import Result  # noqa: E402


class FakeLines:
    """The machine's marks: each given with the step number before which it
    comes, so that a mark can arrive while the host still waits."""

    def __init__(self, log, marks):
        self._log, self._marks = log, list(marks)

    def next(self, deadline):
        return self._marks.pop(0)[1] if self._marks else None

    def early(self):
        return self.next(0) if self._marks and self._marks[0][0] == "early" else None


class FakeMonitor:
    """Screens of "S" unless given: then each look takes the next."""

    def __init__(self, log, screens=()):
        self._log, self._screens = log, list(screens)

    def read_memory(self, address, count):
        self._log.append("screen")
        if self._screens:
            characters = self._screens.pop(0).encode("cp437").ljust(count // 2)
            return bytes(byte for character in characters for byte in (character, 0x07))
        return b"S" * count

    def ticks(self):
        return len(self._log)

    def stop(self):
        self._log.append("stop")

    def go_on(self):
        self._log.append("go on")

    def screendump(self, path):
        self._log.append(f"picture {path}")

    def hold_key(self, key, down):
        self._log.append(("down " if down else "up ") + key)

    def type_key(self, qcode=None):
        self._log.append("answer" if qcode is None else f"type {qcode}")


def hold(steps, marks, screens=(), deadline=0):
    log = []
    result = monitor._hold(steps, FakeLines(log, marks), FakeMonitor(log, screens), deadline=deadline)
    return result, log


def table_case(**keys):
    raw = {"name": "held", "run": "HOLDBOOT", "exit": 0, "output": "", **keys}
    return run_cases.make_case("test", raw, [{}])


class HoldSteps(unittest.TestCase):
    def test_a_step_waits_for_its_mark_then_dumps_then_keys_then_answers(self):
        steps = [monitor.HoldStep(mark="BEFORE", screen=True, press=["shift", "ctrl"]),
                 monitor.HoldStep(release=["shift"], keys=["esc", "y"]),
                 monitor.HoldStep(mark="AFTER", release=["ctrl"])]
        result, log = hold(steps, [(1, "mark BEFORE"), (3, "mark after")])
        self.assertEqual(result.trouble, "")
        self.assertEqual(log, ["screen", "down shift", "down ctrl", "answer", "up shift", "type esc", "type y",
                               "up ctrl", "answer"])
        self.assertEqual([s is not None for s in result.screens], [True, False, False])

    def test_a_picture_is_taken_with_the_dump_before_the_keys_that_end_the_screen(self):
        steps = [monitor.HoldStep(mark="RUN"),
                 monitor.HoldStep(screen=True, picture="box.png", keys=["esc"])]
        result, log = hold(steps, [(1, "mark RUN")])
        self.assertEqual(result.trouble, "")
        self.assertEqual(log, ["answer", "screen", "picture box.png", "type esc"])

    def test_a_mark_during_a_wait_fails_and_lets_the_machine_go_on(self):
        steps = [monitor.HoldStep(mark="BEFORE", press=["shift"]),
                 monitor.HoldStep(wait=0.01, screen=True),
                 monitor.HoldStep(release=["shift"]),
                 monitor.HoldStep(mark="AFTER")]
        result, log = hold(steps, [(1, "mark BEFORE"), ("early", "mark AFTER")])
        self.assertEqual(result.trouble, "step 2: the machine sent 'mark AFTER' during the 0.01 s wait")
        self.assertEqual(log, ["down shift", "answer", "up shift", "answer"])
        self.assertEqual(result.screens, [None] * 4)

    def test_until_looks_with_the_machine_stopped_and_reads_the_ticks_before_it_goes_on(self):
        steps = [monitor.HoldStep(mark="RUN"), monitor.HoldStep(until="Ready", keys=["esc"])]
        result, log = hold(steps, [(1, "mark RUN")], ["", "Not yet", "Ready"], deadline=float("inf"))
        self.assertEqual(result.trouble, "")
        self.assertEqual(log, ["answer", "stop", "screen", "go on", "stop", "screen", "go on", "stop", "screen",
                               "go on", "type esc"])
        self.assertEqual(result.ticks, [0, 9])  # the second read while the machine stood at its look

    def test_until_that_never_shows_names_the_step_and_lets_the_machine_go_on(self):
        result, log = hold([monitor.HoldStep(until="Ready", keys=["esc"])], [], ["Not yet"])
        self.assertEqual(result.trouble, "step 1: the screen never showed 'Ready'")
        self.assertEqual(log, ["stop", "screen", "go on"])

    def test_a_mark_out_of_turn_or_none_at_all_names_the_step(self):
        result, log = hold([monitor.HoldStep(mark="BEFORE")], [(1, "C001")])
        self.assertEqual(result.trouble, "step 1: the machine sent 'C001' where it was to reach mark BEFORE")
        self.assertEqual(log, ["answer"])
        result, _ = hold([monitor.HoldStep(mark="BEFORE")], [])
        self.assertEqual(result.trouble, "step 1: the machine sent nothing more where it was to reach mark BEFORE")


class HoldTable(unittest.TestCase):
    def test_steps_become_the_job_s_with_their_screens(self):
        case = table_case(config=["DEVICE=A:\\VQ\\HOLDBOOT.EXE"],
                          steps=[{"mark": "before", "press": "<Shift><RShift>"},
                                {"wait": 1.5, "screen": "paused"}, {"release": "<Shift><RShift>"}])
        self.assertEqual(case.machines, ["freedos"])
        self.assertTrue(case.job.alone)
        self.assertEqual([(s.mark, s.wait, s.press, s.release) for s in case.job.steps],
                         [("BEFORE", 0, ["shift", "shift_r"], []), (None, 1.5, [], []),
                          (None, 0, [], ["shift", "shift_r"])])
        self.assertEqual([s.screen for s in case.job.steps], [False, True, False])

    def test_typed_keys_and_a_change_asked_for_take_the_screens_they_need(self):
        case = table_case(before=["MARK run"], steps=[{"mark": "run"}, {"wait": 2, "keys": "<Esc>y<Enter>"},
                                                      {"wait": 2, "changed": ["17:38*8"]}])
        self.assertEqual([(s.keys, s.screen) for s in case.job.steps],
                         [([], False), (["esc", "y", "ret"], True), ([], True)])

    def test_mouse_steps_run_on_dosbox_and_a_screen_is_waited_for(self):
        case = table_case(before=["MARK run"], steps=[
            {"mark": "run"}, {"screen": "ready", "click": "80:25"},
            {"press_mouse": "3:4", "move": "3:9", "release_mouse": "3:9"}, {"right_click": "1:1", "keys": "y"}])
        self.assertEqual(case.machines, ["dosbox"])
        self.assertEqual([s.mouse for s in case.job.steps],
                         [[], [("click", 80, 25)], [("press", 3, 4), ("move", 3, 9), ("release", 3, 9)],
                          [("right_click", 1, 1)]])
        ready, blank = case.steps[1].screen, table_case(steps=[{"screen": ""}]).steps[0].screen
        self.assertTrue(case.job.steps[1].settled(ready))
        self.assertFalse(case.job.steps[1].settled(blank))
        self.assertIsNone(case.job.steps[2].settled)

    def test_what_the_rig_cannot_do_is_a_table_error(self):
        for keys, said in [
            ({"steps": [{"press": "<Ins>"}]}, "no key to hold named <Ins>"),
            ({"steps": [{"press": "Shift"}]}, "not a run of keys in angle brackets"),
            ({"steps": [{"wait": 0}]}, "wait must be seconds"),
            ({"steps": [{"wait": 61}]}, "wait must be seconds"),
            ({"steps": [{"keys": "<Shift>"}]}, "no key to type named <Shift>"),
            ({"steps": [{"keys": ["esc"]}]}, "keys must be a string of keys"),
            ({"steps": [{"changed": ["17"]}]}, "changed needs a screen before it"),
            ({"steps": [{"any": ["26"]}]}, "step 1:"),
            ({"steps": [{"mark": "two words"}]}, "mark must be a word"),
            ({"steps": [{"held": "<Shift>"}]}, "unknown keys: held"),
            ({"steps": []}, "steps must be a list of steps"),
            ({"steps": [{"press": "<ScrollLock>"}], "machines": ["dosbox", "freedos"]}, "runs on dosbox"),
            ({"steps": [{"mark": "longer_than8"}], "machines": ["dosbox"]}, "runs on dosbox"),
            ({"steps": [{"click": "1:1"}], "machines": ["dosbox", "freedos"]}, "runs on freedos"),
            ({"steps": [{"click": "81:1"}]}, 'click must be a cell "COLUMN:ROW"'),
            ({"steps": [{"move": "0:5"}]}, 'move must be a cell'),
            ({"steps": [{"right_click": [3, 4]}]}, 'right_click must be a cell'),
            ({"config": ["DEVICE=X.SYS"], "machines": ["vpc"]}, "runs on vpc"),
            ({"steps": [{"until": ""}]}, "until must be text of one screen row"),
            ({"steps": [{"until": "x"}], "machines": ["dosbox", "freedos"]}, "runs on dosbox"),
            ({"steps": [{"cursor": "1,1"}]}, 'cursor must be a cell "COLUMN:ROW"'),
            ({"steps": [{"cursor_lines": "6"}]}, "cursor_lines must be its start and end scan lines"),
            ({"steps": [{"cursor": "1:1"}], "machines": ["dosbox", "freedos"]}, "runs on dosbox"),
        ]:
            with self.subTest(keys=keys), self.assertRaises(run_cases.TableError) as caught:
                table_case(**keys)
            self.assertIn(said, str(caught.exception))

    def test_a_step_s_screen_and_the_trouble_are_differences_of_the_case(self):
        case = table_case(steps=[{"mark": "a", "screen": "paused"}, {"mark": "b", "screen": ""}])
        blank = case.steps[1].screen
        found = run_cases.differences(case, Result(b"", 0, step_screens=[blank, blank]))
        self.assertEqual(found, ["step 1: screen row 1: expected 'paused', got ''"])
        found = run_cases.differences(case, Result(b"", 0, step_screens=[None, None],
                                                    step_trouble="step 1: the machine sent nothing more"))
        self.assertEqual(found, ["steps: step 1: the machine sent nothing more"])

    def test_the_cursor_is_compared_in_the_parts_given(self):
        case = table_case(steps=[{"mark": "a", "cursor": "1:1"}, {"mark": "b", "cursor": "3:2", "cursor_lines": "6-7"}])
        self.assertEqual([step.cursor for step in case.job.steps], [True, True])
        read = [(1, 1, 32, 0), (3, 2, 6, 7)]
        self.assertEqual(run_cases.differences(case, Result(b"", 0, step_screens=[None, None], step_cursors=read)), [])
        read = [(1, 1, 6, 7), (3, 2, 12, 13)]
        self.assertEqual(run_cases.differences(case, Result(b"", 0, step_screens=[None, None], step_cursors=read)),
                         ["step 2: cursor 3:2 lines 12-13, expected 3:2 lines 6-7"])

    def test_cells_left_out_and_cells_that_must_change(self):
        case = table_case(steps=[{"wait": 1, "screen": "12:00", "any": ["1:4*2"]},
                                 {"wait": 1, "changed": ["1:4*2"]}])
        blank = bytearray(table_case(steps=[{"screen": ""}]).steps[0].screen)

        def dump(text):
            screen = bytearray(blank)
            screen[0:2 * len(text):2] = text.encode()
            return bytes(screen)
        self.assertEqual(run_cases.differences(case, Result(b"", 0, step_screens=[dump("12:07"), dump("12:08")])),
                         [])
        found = run_cases.differences(case, Result(b"", 0, step_screens=[dump("12:07"), dump("12:07")]))
        self.assertEqual(len(found), 1)
        self.assertTrue(found[0].startswith("step 2: "), found)
        found = run_cases.differences(case, Result(b"", 0, step_screens=[dump("13:07"), dump("13:08")]))
        self.assertEqual([line[:26] for line in found], ["step 1: screen row 1: expe"])


if __name__ == "__main__":
    unittest.main()
