"""The steps on a running machine, without one: they act in their order
against the machine's marks, a screen step looks until its screen holds
(the machine standing still at the look it keeps), a line while the
machine is to stand still or out of turn fails the case, and whatever
fails, held keys are let go and the machine can go on to its end; and
the watchdog that tells a hung machine by the work it has done."""
import pathlib
import subprocess
import sys
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import dosbatch  # noqa: E402
import steps  # noqa: E402
from steps import Step  # noqa: E402


def screen(text):
    return bytes(byte for character in text.encode("cp437").ljust(2000) for byte in (character, 0x07))


class FakeMachine:
    """Lines given with the step number before which they come ("early":
    while the machine is to stand still); each look takes the next of
    `screens`, the last one again once they run out."""

    def __init__(self, lines=(), screens=("S",), fail_at=None):
        self.log, self._lines, self._screens, self._fail_at = [], list(lines), list(screens), fail_at

    def next_line(self, deadline):
        return self._lines.pop(0)[1] if self._lines else None

    def early(self):
        return self._lines.pop(0)[1] if self._lines and self._lines[0][0] == "early" else None

    def answer(self):
        self.log.append("answer")

    def look(self, cursor):
        self.log.append("look")
        text = self._screens.pop(0) if len(self._screens) > 1 else self._screens[0]
        return steps.Look(screen(text), (1, 1, 6, 7) if cursor else None)

    def go_on(self):
        self.log.append("go on")

    def ticks(self):
        return len(self.log)

    def worked(self):
        return len(self.log)  # a second a thing done

    def picture(self, path):
        self.log.append(f"picture {path}")

    def hold_key(self, key, down):
        self.log.append(("down " if down else "up ") + key)

    def type_key(self, key):
        if key == self._fail_at:
            raise steps.MachineError(f"the monitor refused {key}")
        self.log.append(f"type {key}")

    def mouse(self, action, column, row):
        self.log.append(f"{action} {column}:{row}")

    def let_go(self):
        self.log.append("let go")


def shows(text):
    return lambda look, before: text in look.screen[0::2].decode("cp437")


class Steps(unittest.TestCase):
    def test_a_step_takes_its_mark_then_looks_then_holds_clicks_lets_go_types_and_answers(self):
        machine = FakeMachine([(1, "mark BEFORE"), (3, "mark after")])
        result = steps.run_steps(machine, [
            Step(mark="BEFORE", screen=True, picture="box.png", press=["shift", "ctrl"], mouse=[("click", 3, 4)]),
            Step(release=["shift"], keys=["esc", "y"]),
            Step(mark="AFTER", release=["ctrl"])], deadline=float("inf"))
        self.assertEqual(result.trouble, "")
        self.assertEqual(machine.log, ["look", "picture box.png", "go on", "down shift", "down ctrl", "click 3:4",
                                       "answer", "up shift", "type esc", "type y", "up ctrl", "answer", "let go"])
        self.assertEqual([s is not None for s in result.screens], [True, False, False])
        self.assertEqual(result.ticks, [1, 7, 10])

    def test_a_step_looks_until_its_screen_holds_and_keeps_that_look(self):
        for name, step, screens, looks in [
            ("text", Step(until="Ready", keys=["esc"]), ["", "Not yet", "Ready"], 3),
            ("screen", Step(screen=True, expect=shows("Ready"), keys=["esc"]), ["Drawing", "Ready"], 2),
            ("cursor", Step(cursor=True, expect=lambda look, before: look.cursor == (1, 1, 6, 7)), ["x"], 1),
        ]:
            with self.subTest(name):
                machine = FakeMachine(screens=screens)
                result = steps.run_steps(machine, [step], deadline=float("inf"))
                self.assertEqual(result.trouble, "")
                self.assertEqual(machine.log[:2 * looks], ["look", "go on"] * looks)
                self.assertEqual(result.ticks, [2 * looks - 1], "read at the look kept, before the machine goes on")
                if step.screen:
                    self.assertIn(b"Ready", result.screens[0][0::2])
                if step.cursor:
                    self.assertEqual(result.cursors, [(1, 1, 6, 7)])

    def test_changed_cells_are_looked_at_until_they_differ_from_the_step_before(self):
        moved = lambda look, before: look.screen[0:10] != before[0:10]
        machine = FakeMachine(screens=["12:00", "12:00", "12:00", "12:01"])
        result = steps.run_steps(machine, [Step(screen=True), Step(screen=True, expect=moved)],
                                 deadline=float("inf"))
        self.assertEqual(result.trouble, "")
        self.assertEqual(result.screens[1][0:10:2], b"12:01")

    def test_a_screen_that_never_holds_is_kept_for_the_case_to_show_and_the_steps_go_on(self):
        machine = FakeMachine(screens=["Not yet"])
        result = steps.run_steps(machine, [Step(screen=True, expect=shows("Ready")), Step(keys=["esc"])], deadline=0)
        self.assertEqual(result.trouble, "")
        self.assertIn(b"Not yet", result.screens[0][0::2])
        self.assertEqual(machine.log, ["look", "go on", "type esc", "let go"])

    def test_a_text_that_never_shows_names_the_step_and_the_last_screen_and_lets_the_machine_go_on(self):
        machine = FakeMachine([(1, "mark RUN")], screens=["Not yet"])
        result = steps.run_steps(machine, [Step(mark="RUN", until="Ready", press=["shift"], keys=["esc"])], deadline=0)
        self.assertEqual(result.trouble, "step 1: the screen never showed 'Ready'; it showed:\n  |Not yet")
        self.assertEqual(machine.log, ["look", "go on", "let go", "answer"])

    def test_a_screen_step_gives_up_once_the_machine_has_worked_its_patience_whatever_the_clock_says(self):
        machine = FakeMachine(screens=["Not yet"])
        result = steps.run_steps(machine, [Step(until="Ready")], deadline=float("inf"))
        self.assertTrue(result.trouble.startswith("step 1: the screen never showed 'Ready'"), result.trouble)
        self.assertEqual(machine.log.count("look"), steps.PATIENCE // 2 + 1)  # a look and a go on: two seconds

    def test_a_line_while_the_machine_is_to_stand_still_fails_and_lets_it_go_on(self):
        machine = FakeMachine([(1, "mark BEFORE"), ("early", "mark AFTER")])
        result = steps.run_steps(machine, [Step(mark="BEFORE", press=["shift"]), Step(still=0.01, screen=True),
                                           Step(release=["shift"]), Step(mark="AFTER")], deadline=float("inf"))
        self.assertEqual(result.trouble, "step 2: the machine sent 'mark AFTER' during the 0.01 s it was to stand still")
        self.assertEqual(machine.log, ["down shift", "answer", "up shift", "let go", "answer"])
        self.assertEqual(result.screens, [None] * 4)

    def test_a_mark_out_of_turn_or_none_at_all_names_the_step(self):
        for lines, said, log in [
            ([(1, "C001")], "step 1: the machine sent 'C001' where it was to reach mark BEFORE", ["let go", "answer"]),
            ([], "step 1: the machine sent nothing more where it was to reach mark BEFORE", ["let go"]),
        ]:
            machine = FakeMachine(lines)
            result = steps.run_steps(machine, [Step(mark="BEFORE")], deadline=float("inf"))
            self.assertEqual((result.trouble, machine.log), (said, log))

    def test_a_machine_that_fails_names_the_step_and_every_key_held_is_let_go(self):
        machine = FakeMachine([(1, "mark RUN")], fail_at="esc")
        result = steps.run_steps(machine, [Step(mark="RUN", press=["ctrl"]), Step(keys=["esc"]), Step(keys=["y"])],
                                 deadline=float("inf"))
        self.assertEqual(result.trouble, "step 2: the monitor refused esc")
        self.assertEqual(machine.log, ["down ctrl", "answer", "up ctrl", "let go"])
        self.assertEqual(len(result.screens), 3)


class Watchdogs(unittest.TestCase):
    """A machine counts as hung by the processor time it has used, and by
    the clock only at BACKSTOP times that."""

    def watched(self, program, seconds, backstop=dosbatch.BACKSTOP):
        process = subprocess.Popen([sys.executable, "-c", program])
        started = time.monotonic()
        watchdog = dosbatch.Watchdog(process, seconds, backstop)
        process.wait()
        return watchdog.why, time.monotonic() - started

    def test_a_machine_that_works_on_is_ended_by_its_processor_time(self):
        # However busy the host: its clock never ends this one.
        self.assertEqual(self.watched("while True: pass", 0.3, backstop=10 ** 6)[0],
                         "within 0.3 s of its processor time")

    def test_a_machine_that_stands_still_is_ended_by_the_clock_at_the_backstop(self):
        why, took = self.watched("import time; time.sleep(60)", 0.05)
        self.assertEqual(why, f"within {0.05 * dosbatch.BACKSTOP} s")
        self.assertGreaterEqual(took, 0.05 * dosbatch.BACKSTOP)

    def test_a_machine_that_ends_in_time_is_left_alone(self):
        self.assertEqual(self.watched("pass", 5)[0], "")


if __name__ == "__main__":
    unittest.main()
