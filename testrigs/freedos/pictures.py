"""Screenshots of the tools for the README, as QEMU's display shows them on
the FreeDOS rig: CLOKEX's waiting box (abandoned with Esc afterwards) and
RIGSCAN's report. Run it again when a screen changes:

    python3 testrigs/freedos/pictures.py --dist dist --out docs
"""
import argparse
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "e2e"))
import freedos  # noqa: E402
from dosbatch import Job  # noqa: E402
from monitor import HoldStep  # noqa: E402


def jobs(out):
    """Each picture's job: the batch stops at a MARK where the host takes it."""
    clokex = Job(run="CLOKEX 23:59 ECHO Backup done", before=["MARK run", "TIME 22:14:05"], screen=True,
                 seconds=60, steps=[HoldStep(mark="run"),
                                    HoldStep(wait=3.0, picture=str(out / "clokex.png"), keys=["esc"])])
    # The report goes to the screen, not to the job's file; the first MARK
    # clears the screen after the boot's messages.
    rigscan = Job(run="REM", before=["MARK clear", "RIGSCAN >CON", "MARK shot"], seconds=60,
                  steps=[HoldStep(mark="clear"), HoldStep(mark="shot", picture=str(out / "rigscan.png"))])
    return {"clokex.png": clokex, "rigscan.png": rigscan}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dist", default="dist", help="the built tools")
    parser.add_argument("--out", default="docs", help="where the PNG files go")
    arguments = parser.parse_args()
    reason = freedos.skip_reason()
    if reason:
        sys.exit(reason)
    out = pathlib.Path(arguments.out).resolve()
    out.mkdir(parents=True, exist_ok=True)
    failed = False
    for name, job in jobs(out).items():
        picture = out / name
        picture.unlink(missing_ok=True)
        result, = freedos.run_jobs([job], pathlib.Path(arguments.dist))
        if result.step_trouble or not picture.is_file():
            print(f"{name}: not taken: {result.step_trouble or result.problem or 'QEMU wrote no picture'}")
            failed = True
        else:
            print(f"{picture}: {picture.stat().st_size} bytes")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
