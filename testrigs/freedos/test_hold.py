"""The case tables' steps on the running machine, without a boot: what
they become for the rig (../e2e/steps.py, tested by ../e2e/test_steps.py),
their screens compared less the cells left out and with the cells that
must change, each step's test of the look it waits for, and the steps the
table refuses because the rig cannot carry them out."""
import pathlib
import sys
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "e2e"))
import run_cases  # noqa: E402
from dosbatch import Result  # noqa: E402
from steps import Look  # noqa: E402


def table_case(**keys):
    raw = {"name": "held", "run": "HOLDBOOT", "exit": 0, "output": "", **keys}
    return run_cases.make_case("test", raw, [{}])


class HoldTable(unittest.TestCase):
    def test_steps_become_the_job_s_with_their_screens(self):
        case = table_case(config=["DEVICE=A:\\VQ\\HOLDBOOT.EXE"],
                          steps=[{"mark": "before", "press": "<Shift><RShift>"},
                                {"still": 1.5, "screen": "paused"}, {"release": "<Shift><RShift>"}])
        self.assertEqual(case.machines, ["freedos"])
        self.assertTrue(case.job.alone)
        self.assertEqual([(s.mark, s.still, s.press, s.release) for s in case.job.steps],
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
        self.assertTrue(case.job.steps[1].expect(Look(ready), None))
        self.assertFalse(case.job.steps[1].expect(Look(blank), None))
        self.assertIsNone(case.job.steps[2].expect)

    def test_what_the_rig_cannot_do_is_a_table_error(self):
        for keys, said in [
            ({"steps": [{"press": "<Ins>"}]}, "no key to hold named <Ins>"),
            ({"steps": [{"press": "Shift"}]}, "not a run of keys in angle brackets"),
            ({"steps": [{"still": 0}]}, "still must be seconds"),
            ({"steps": [{"wait": 61}]}, "wait must be seconds"),
            ({"steps": [{"still": 1, "wait": 1}]}, "must be seconds, more than 0 and at most 60, once"),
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
            ({"steps": [{"cursor": "1,1"}]}, 'cursor must be a cell "COLUMN:ROW"'),
            ({"steps": [{"cursor_lines": "6"}]}, "cursor_lines must be its start and end scan lines"),
            ({"steps": [{"cursor": "1:1"}], "machines": ["dosbox", "freedos"]}, "runs on dosbox"),
        ]:
            with self.subTest(keys=keys), self.assertRaises(run_cases.TableError) as caught:
                table_case(**keys)
            self.assertIn(said, str(caught.exception))

    def test_a_screen_names_the_version_and_the_table_s_attribute_maps(self):
        named = {"frame": {"1": "1F*80"}}
        raw = {"name": "named", "run": "VQGUIDE", "exit": 0, "output": "", "steps": [
            {"mark": "a", "screen": "Version {version}", "screen_attr": "frame"},
            {"screen": "x", "screen_attr": ["frame", {"1:2": "07"}]}, {"until": "v{version}"}]}
        case = run_cases.make_case("test", raw, [{}], named)
        version = run_cases.make_release.version()
        first, second = case.steps[0].screen, case.steps[1].screen
        self.assertEqual(first[0:160:2].decode().rstrip(), "Version " + version)
        self.assertEqual((first[1:160:2], first[161]), (b"\x1f" * 80, 0x07))
        self.assertEqual(second[1:8:2], b"\x1f\x07\x1f\x1f")
        self.assertEqual(case.job.steps[2].until, "v" + version)
        for step, said in [({"screen": "", "screen_attr": "frames"}, "screen_attr names 'frames'"),
                           ({"screen": "", "screen_attr": ["frame", 3]}, "screen_attr must be a table"),
                           ({"screen": "{versions}"}, "screen names {versions}")]:
            with self.subTest(step=step), self.assertRaises(run_cases.TableError) as caught:
                run_cases.make_case("test", dict(raw, steps=[step]), [{}], named)
            self.assertIn(said, str(caught.exception))

    def test_a_step_s_screen_and_the_trouble_are_differences_of_the_case(self):
        case = table_case(steps=[{"mark": "a", "screen": "paused"}, {"mark": "b", "screen": ""}])
        blank = case.steps[1].screen
        found = run_cases.differences(case, Result(b"", 0, step_screens=[blank, blank]))
        self.assertEqual(found, ["step 1: screen row 1: expected 'paused', got ''",
                                 "step 1: the screen it showed last:", "step 1:   (blank)"])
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
        self.assertEqual(found, ["step 2: screen row 1: '07' did not change", "step 2: the screen it showed last:",
                                 "step 2:   |12:07"])
        found = run_cases.differences(case, Result(b"", 0, step_screens=[dump("13:07"), dump("13:08")]))
        self.assertEqual([line[:26] for line in found], ["step 1: screen row 1: expe", "step 1: the screen it show",
                                                         "step 1:   |13:07"])


if __name__ == "__main__":
    unittest.main()
