"""The suite's programs as tools/tools.txt lists them, for the scripts."""
import pathlib

LIST = pathlib.Path(__file__).resolve().parents[1] / "tools" / "tools.txt"


def tools():
    """(folder, NAME.EXE, budget in bytes) for each program, in order."""
    rows = []
    for line in LIST.read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            folder, budget = line.split()
            rows.append((folder, folder.upper() + ".EXE", int(budget)))
    return rows


PROGRAMS = tuple(program for _, program, _ in tools())
BUDGETS = {program: budget for _, program, budget in tools()}
