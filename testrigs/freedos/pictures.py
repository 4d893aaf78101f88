"""Screenshots of the tools for the README, as QEMU's display shows them on
the FreeDOS rig: CLOKEX's waiting box (abandoned with Esc afterwards),
RIGSCAN's report, and VQGUIDE's topic list, a help page and its start page.
Each is taken at a screen that holds (the clock at a set second), so the
same build gives the same files byte for byte. Run it again when a screen
changes:

    python3 testrigs/freedos/pictures.py --dist dist --out docs
    python3 testrigs/freedos/pictures.py --dist dist --check docs

--check takes them into a folder of its own and names each picture in docs
that the build no longer shows (status 1; 77 without the FreeDOS machine).
"""
import argparse
import pathlib
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "e2e"))
import freedos  # noqa: E402
from dosbatch import Job  # noqa: E402
from monitor import HoldStep  # noqa: E402
from dostext import screen_rows  # noqa: E402  (on the path once steps is in)


def finished(first, last):
    """A step's test that the screen showing `first` is drawn to its end: the
    program drew `last` after it, on that row or one below. Text alone is
    not enough: a busy host may let the rig look between the two."""
    def expect(look, before):
        rows = screen_rows(look.screen)
        top = next((number for number, row in enumerate(rows) if first in row), None)
        return top is not None and any(last in row for row in rows[top:])
    return expect


def jobs(out):
    """Each picture's job: the batch stops at a MARK where the host takes it."""
    clokex = Job(run="CLOKEX 23:59 ECHO Backup done", before=["MARK run", "TIME 22:14:05"], screen=True,
                 seconds=60, steps=[HoldStep(mark="run"),
                                    HoldStep(until="Time now is 22:14:08", picture=str(out / "clokex.png"), keys=["esc"])])
    # The report goes to the screen, not to the job's file; the first MARK
    # clears the screen after the boot's messages.
    rigscan = Job(run="REM", before=["MARK clear", "RIGSCAN >CON", "MARK shot"], seconds=60,
                  steps=[HoldStep(mark="clear"), HoldStep(mark="shot", picture=str(out / "rigscan.png"))])
    # VQGUIDE alone opens on its topic list; with a topic, on that topic's
    # first page, and Esc there leaves its start page. Each picture is taken
    # as soon as its screen shows what the program draws last: the topic
    # list's marker, the last button.
    topics = Job(run="VQGUIDE", before=["MARK run"], seconds=60, steps=[
        HoldStep(mark="run"), HoldStep(expect=finished("HoldBoot - pause the boot", "[More...]"),
                                       picture=str(out / "vqguide-topics.png"),
                                       keys=["esc"]),
        HoldStep(until="click \"HELP\" for help", keys=["esc"])])
    help_page = Job(run="VQGUIDE MIRRIX", before=["MARK run"], seconds=60, steps=[
        HoldStep(mark="run"), HoldStep(expect=finished("[More...]", "Topics"), picture=str(out / "vqguide-help.png"), keys=["esc"]),
        HoldStep(expect=finished("click \"HELP\" for help", "Cancel"), picture=str(out / "vqguide-start.png"), keys=["esc"])])
    return {("clokex.png",): clokex, ("rigscan.png",): rigscan, ("vqguide-topics.png",): topics,
            ("vqguide-help.png", "vqguide-start.png"): help_page}


def take(dist, out, quiet=False):
    """Takes every picture into `out`; whether all were taken."""
    out.mkdir(parents=True, exist_ok=True)
    taken = True
    for names, job in jobs(out).items():
        for name in names:
            (out / name).unlink(missing_ok=True)
        result, = freedos.run_jobs([job], dist)
        for name in names:
            picture = out / name
            if result.step_trouble or not picture.is_file():
                print(f"{name}: not taken: {result.step_trouble or result.problem or 'QEMU wrote no picture'}")
                taken = False
            elif not quiet:
                print(f"{picture}: {picture.stat().st_size} bytes")
    return taken


def check(dist, committed):
    """Whether each committed picture is what the build shows now. A picture
    that differs is taken a second time before it counts: on a busy host the
    clock may tick between the look at the screen and the picture."""
    drifted = [name for names in jobs(committed) for name in names]
    for _ in range(2):
        with tempfile.TemporaryDirectory(prefix="velquor-pictures-") as fresh:
            fresh = pathlib.Path(fresh)
            if not take(dist, fresh, quiet=True):
                return False
            drifted = [name for name in drifted if not (committed / name).is_file()
                       or (committed / name).read_bytes() != (fresh / name).read_bytes()]
        if not drifted:
            break
    for name in drifted:
        print(f"{committed / name}: not what the build shows now; take the pictures again with ./velquor pictures")
    if not drifted:
        print(f"pictures: the {sum(map(len, jobs(committed)))} pictures in {committed} are what the build shows")
    return not drifted


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dist", default="dist", help="the built tools")
    parser.add_argument("--out", default="docs", help="where the PNG files go")
    parser.add_argument("--check", metavar="DIR", help="compare the pictures in DIR with the build's, taking none there")
    arguments = parser.parse_args()
    reason = freedos.skip_reason()
    if reason:
        print(reason)
        sys.exit(freedos.SKIP_STATUS if arguments.check else 1)
    dist = pathlib.Path(arguments.dist)
    if arguments.check:
        sys.exit(0 if check(dist, pathlib.Path(arguments.check).resolve()) else 1)
    sys.exit(0 if take(dist, pathlib.Path(arguments.out).resolve()) else 1)


if __name__ == "__main__":
    main()
