#!/usr/bin/env python3
"""Runs damaged copies of an input deck and classifies how each run ends.

Every damaged deck is a copy of DECK (cut to END_DAY so that each run is short) with one damage:
a field replaced by letters, blanks, a huge, negative or non-finite number; a file cut at a record;
a record deleted or doubled; two dates of a time-varying input file swapped; a width, thickness or
segment length of the bathymetry set to zero or below. Each run has a time limit. Meant for the
sanitizer build (-DKX_SANITIZE=ON, Debug, so that array indices are checked too).

Outcomes: "exit 0", "exit 1" (model fatal end), "exit 2" (input or output error), and the
findings: "exit 0 with NaN" (an output holds NaN that is not the letters "NaN" of a damaged word
or name copied to it), "array index" (a bounds check stopped the run),
"sanitizer report", "signal", "timeout", "other exit". Findings are kept under OUT/findings with
the damage that made them.

usage: bench/damage_campaign.py KX DECK [--count N] [--jobs J] [--end-day D] [--timeout S]
                                        [--seed S] [--out DIR] [--files A,B]
"""
import argparse
import collections
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

LETTERS = ["   abc  ", "x       ", "  1x.0  ", "ON      ", "   1.2.3"]
HUGE = ["   1E300", " 9.9E99 ", "1.0E+308", "  -1E300", "99999999"]
NEGATIVE = ["     -1.", "   -999.", "-0.00001", "      -5", "   -1E10"]
NON_FINITE = ["     NaN", "     Inf", "    -Inf", "     1E9", "  1E-300"]


def is_rule(s):
    return s.strip().startswith("---")


def data_records(name, lines):
    """Indices of the records that the program reads values from, and the first field of them."""
    base = os.path.basename(name)
    if base == "kx_con.npt":
        # Card data records: after a card's rule line, up to the next card's heading (the line
        # before a rule); the dimension records too. Values start in column 9.
        recs, inside = [], False
        for i, s in enumerate(lines):
            if is_rule(s):
                inside = True
                continue
            if i + 1 < len(lines) and is_rule(lines[i + 1]):
                inside = False
                continue
            if inside:
                recs.append(i)
        return recs, 1
    if base.startswith("bth"):
        def numeric(s):
            try:
                return bool(s.split()) and all(float(x) is not None for x in s.split())
            except ValueError:
                return False
        return [i for i, s in enumerate(lines) if numeric(s)], 0
    # Time-varying input files and "graph.npt": three header records, then data.
    return list(range(3, len(lines))), 0


def set_field(line, field, text):
    col = field * 8
    line = line.ljust(col + 8)
    return line[:col] + text + line[col + 8:]


def damage_field(name, lines, rng, choices, what):
    recs, first = data_records(name, lines)
    if not recs:
        return None
    i = rng.choice(recs)
    n_fields = max(first + 1, (len(lines[i]) + 7) // 8)
    f = rng.randrange(first, n_fields)
    text = rng.choice(choices)
    lines[i] = set_field(lines[i], f, text)
    return f"{what}: record {i + 1}, field {f + 1} set to {text!r}"


def damage(deck_files, rng):
    """Applies one damage to one file; returns (file, new lines, description)."""
    name = rng.choice(deck_files["all"])
    kind = rng.choice(["letters", "blanks", "huge", "negative", "non-finite", "cut", "delete",
                       "double", "dates", "bathymetry"])
    if kind == "dates" and deck_files["series"]:
        name = rng.choice(deck_files["series"])
    if kind == "bathymetry" and deck_files["bathymetry"]:
        name = rng.choice(deck_files["bathymetry"])
    with open(name, encoding="latin-1") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    desc = None
    if kind == "letters":
        desc = damage_field(name, lines, rng, LETTERS, "letters")
    elif kind == "blanks":
        desc = damage_field(name, lines, rng, ["        "], "blanks")
    elif kind == "huge":
        desc = damage_field(name, lines, rng, HUGE, "huge")
    elif kind == "negative":
        desc = damage_field(name, lines, rng, NEGATIVE, "negative")
    elif kind == "non-finite":
        desc = damage_field(name, lines, rng, NON_FINITE, "non-finite")
    elif kind == "cut":
        k = rng.randrange(len(lines) + 1)
        lines = lines[:k]
        desc = f"cut after record {k}"
    elif kind == "delete" and lines:
        k = rng.randrange(len(lines))
        del lines[k]
        desc = f"record {k + 1} deleted"
    elif kind == "double" and lines:
        k = rng.randrange(len(lines))
        lines.insert(k, lines[k])
        desc = f"record {k + 1} doubled"
    elif kind == "dates":
        recs = [i for i in range(3, len(lines)) if lines[i].strip()]
        if len(recs) >= 2:
            a, b = sorted(rng.sample(recs, 2))
            da, db = lines[a][:8], lines[b][:8]
            lines[a] = db + lines[a][8:]
            lines[b] = da + lines[b][8:]
            desc = f"days of records {a + 1} and {b + 1} swapped"
    elif kind == "bathymetry":
        text = rng.choice(["      0.", "     -5.", "     0.1", "    1.5 ", "  -1E-3 "])
        desc = damage_field(name, lines, rng, [text], "bathymetry value")
    if desc is None:
        desc = damage_field(name, lines, rng, LETTERS, "letters")
    return name, lines, f"{os.path.basename(name)}: {desc}"


def cut_end_day(control, end_day):
    with open(control, encoding="latin-1") as f:
        lines = f.read().split("\n")
    for i, s in enumerate(lines):
        if s.strip() == "time control":
            lines[i + 2] = set_field(lines[i + 2], 2, f"{end_day:>8}")
            break
    with open(control, "w", encoding="latin-1") as f:
        f.write("\n".join(lines) + "\n")


def classify(rc, err, work, timed_out):
    if timed_out:
        return "timeout"
    if "Sanitizer" in err or "runtime error:" in err:
        return "sanitizer report"
    if rc < 0:
        return "signal"
    if "array index" in err:
        return "array index"
    if rc == 0:
        for f in os.listdir(work):
            if f.endswith(".opt"):
                with open(os.path.join(work, f), encoding="latin-1") as h:
                    if "NaN" in h.read():
                        return "exit 0 with NaN"
        return "exit 0"
    if rc in (1, 2):
        return f"exit {rc}"
    return "other exit"


def run_one(args, base, n):
    rng = random.Random(args.seed * 1000003 + n)
    work = tempfile.mkdtemp(prefix="kx-damage-")
    try:
        shutil.copytree(base, work, dirs_exist_ok=True)
        files = sorted(os.path.join(work, f) for f in os.listdir(work)
                       if f.endswith(".npt") and (not args.files or f in args.files))
        deck_files = {
            "all": files,
            "series": [f for f in files if re.search(r"(met|qin|tin|cin|qot|qtr|ttr|ctr|wsc)_?", f)],
            "bathymetry": [f for f in files if os.path.basename(f).startswith("bth")],
        }
        name, lines, desc = damage(deck_files, rng)
        with open(name, "w", encoding="latin-1") as f:
            f.write("\n".join(lines) + ("\n" if lines else ""))
        timed_out = False
        try:
            p = subprocess.run([args.kx], cwd=work, capture_output=True, timeout=args.timeout,
                               env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0:abort_on_error=0"))
            rc, err = p.returncode, p.stderr.decode("latin-1")
        except subprocess.TimeoutExpired:
            rc, err, timed_out = -1, "", True
        outcome = classify(rc, err, work, timed_out)
        if outcome == "exit 0 with NaN" and "NaN" in desc:
            # The letters "NaN" put into a word or a name are copied to the outputs as text (a
            # profile header lists the words): run again with other letters in their place; only
            # a NaN that stays is a finding.
            for f in os.listdir(work):
                if f.endswith(".opt"):
                    os.remove(os.path.join(work, f))
            lines = [s.replace("NaN", "XyZ") for s in lines]
            with open(name, "w", encoding="latin-1") as f:
                f.write("\n".join(lines) + ("\n" if lines else ""))
            p = subprocess.run([args.kx], cwd=work, capture_output=True, timeout=args.timeout,
                               env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0:abort_on_error=0"))
            outcome = classify(p.returncode, p.stderr.decode("latin-1"), work, False)
        if outcome not in ("exit 0", "exit 1", "exit 2"):
            keep = os.path.join(args.out, "findings", f"{n:05d}")
            shutil.copytree(work, keep, dirs_exist_ok=True)
            with open(os.path.join(keep, "DAMAGE.txt"), "w") as f:
                f.write(desc + "\n" + err[-4000:])
        return n, outcome, desc, err.strip().splitlines()[-1:] if err.strip() else []
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("kx")
    ap.add_argument("deck")
    ap.add_argument("--count", type=int, default=1000)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--end-day", default="3.")
    ap.add_argument("--timeout", type=float, default=120)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--out", default="damage-campaign")
    ap.add_argument("--files", default="", help="comma-separated files to damage (default: every .npt)")
    args = ap.parse_args()
    args.kx = os.path.realpath(args.kx)
    args.files = [f for f in args.files.split(",") if f]
    os.makedirs(args.out, exist_ok=True)

    base = tempfile.mkdtemp(prefix="kx-damage-base-")
    shutil.copytree(args.deck, base, dirs_exist_ok=True)
    cut_end_day(os.path.join(base, "kx_con.npt"), args.end_day)

    counts = collections.Counter()
    findings = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for n, outcome, desc, last in pool.map(lambda n: run_one(args, base, n), range(args.count)):
            counts[outcome] += 1
            if outcome not in ("exit 0", "exit 1", "exit 2"):
                findings.append((n, outcome, desc, last))
    shutil.rmtree(base, ignore_errors=True)

    order = ["exit 0", "exit 1", "exit 2", "exit 0 with NaN", "array index", "sanitizer report",
             "signal", "timeout", "other exit"]
    print("| outcome | runs |")
    print("| --- | ---: |")
    for o in order:
        print(f"| {o} | {counts.get(o, 0)} |")
    print(f"| total | {sum(counts.values())} |")
    for n, outcome, desc, last in findings:
        print(f"finding {n:05d}: {outcome}: {desc} {' '.join(last)}")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
