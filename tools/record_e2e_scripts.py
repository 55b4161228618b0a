#!/usr/bin/env python3
"""Re-records the committed input scripts of the end-to-end tests after a content change.

    python3 tools/record_e2e_scripts.py path/to/scopeline

The scopeline given must have --autoplay. Level 1 is the bot's whole winning run; level 5 is the
bot's run cut after its first kill, so the soldier that kill sends running gets away.
"""
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SCRIPTS = os.path.join(ROOT, "tests", "fixtures", "scripts")


def record(binary, level, seed):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "run.jsonl")
        subprocess.run([binary, "--headless", "--level", str(level), "--autoplay", "--seed", str(seed),
                        "--data-dir", os.path.join(tmp, "data"), "--record", out], check=True, capture_output=True)
        with open(out) as f:
            return [json.loads(line) for line in f if line.strip()]


def until_second_tap(events):
    """Keeps the events up to the lift of the second tap (the first is the start button)."""
    kept, taps, moved = [], 0, False
    for e in events:
        kept.append(e)
        if e.get("touch") == "down":
            moved = False
        elif e.get("touch") == "move":
            moved = True
        elif e.get("touch") == "up" and not moved:
            taps += 1
            if taps == 2:
                break
    return kept


def save(name, events):
    with open(os.path.join(SCRIPTS, name), "w") as f:
        for e in events:
            f.write(json.dumps(e, separators=(",", ":")) + "\n")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    binary = sys.argv[1]
    os.makedirs(SCRIPTS, exist_ok=True)
    save("e2e_level1_win.jsonl", record(binary, 1, 11))
    save("e2e_level5_one_shot.jsonl", until_second_tap(record(binary, 5, 5)))


if __name__ == "__main__":
    main()
