#!/usr/bin/env python3
"""Mutation probe: puts one-line faults into a copy of the sources, one at a
time, and reports which of them the tests catch.

The copy is the committed HEAD (git archive), never the working checkout;
it is built in its own build folder with ccache. For each mutant the file
is changed, the build is brought up to date, the tests run with a time
limit, and the file is put back. Outcomes:

  killed     the tests failed
  survived   every test passed: a fault the tests do not see
  timeout    the tests did not finish within the limits
  not-built  the mutant did not compile (it says nothing about the tests)

Results go to WORK/results.json (every mutant, totals per file and per
folder, the survivors) and a readable summary to WORK/summary.txt.

See docs/testing.md for how to run it.
"""

import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import time
from collections import OrderedDict
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import mutants as generator  # noqa: E402

DEFAULT_PATHS = ["src/compiler", "src/model", "tools/crew", "tools/roundtrip"]
OUTCOMES = ["killed", "survived", "timeout", "not-built"]


def run(cmd, cwd=None, timeout=None, log=None):
    """Runs cmd in its own process group; returns (exit code or None on
    timeout, output). On timeout the whole group is stopped."""
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True,
                            start_new_session=True)
    try:
        out, _ = proc.communicate(timeout=timeout)
        code = proc.returncode
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, _ = proc.communicate()
        code = None
    if log is not None:
        log.write("$ " + " ".join(cmd) + "\n" + (out or "") + "\n")
        log.flush()
    return code, out or ""


def outcome(build_code, test_code=None, test_output=""):
    """The outcome of one mutant from its build and its tests. A code of None
    is a command stopped at its time limit. A build stopped that way says
    nothing about the tests (on a busy machine a widely included header can
    take longer than the limit to rebuild), so it counts as not built, not
    as caught."""
    if build_code != 0:
        return "not-built"
    if test_code is None or "***Timeout" in test_output:
        return "timeout"
    return "killed" if test_code != 0 else "survived"


def source_files(root, paths):
    files = []
    for p in paths:
        base = root / p
        if base.is_file():
            files.append(base)
        else:
            files.extend(sorted(x for x in base.rglob("*")
                                if x.suffix in (".cc", ".cpp", ".h", ".hpp")))
    return [f.relative_to(root).as_posix() for f in sorted(set(files))]


def choose(root, paths, operators, seed, max_mutants):
    everything = []
    for rel in source_files(root, paths):
        text = (root / rel).read_text(encoding="utf-8")
        everything.extend(generator.mutants_of_text(rel, text, operators))
    everything.sort(key=generator.Mutant.key)
    if max_mutants and len(everything) > max_mutants:
        sample = random.Random(seed).sample(everything, max_mutants)
    else:
        sample = list(everything)
    # In file order, so that consecutive mutants recompile the same file.
    sample.sort(key=generator.Mutant.key)
    return sample, len(everything)


def prepare_tree(repo, work, log):
    """Exports HEAD into WORK/tree unless it already holds that commit."""
    head = subprocess.check_output(["git", "-C", str(repo), "rev-parse", "HEAD"],
                                   text=True).strip()
    tree = work / "tree"
    stamp = work / "tree.commit"
    if not (tree.is_dir() and stamp.is_file() and stamp.read_text().strip() == head):
        if tree.exists():
            shutil.rmtree(tree)
        tree.mkdir(parents=True)
        archive = subprocess.Popen(["git", "-C", str(repo), "archive", head],
                                   stdout=subprocess.PIPE)
        subprocess.check_call(["tar", "-x", "-C", str(tree)], stdin=archive.stdout)
        if archive.wait() != 0:
            sys.exit("git archive failed")
        stamp.write_text(head + "\n")
        log.write(f"exported {head} into {tree}\n")
    return tree, head


def folder_of(path):
    return path.rsplit("/", 1)[0] if "/" in path else "."


def tally(results, by):
    table = OrderedDict()
    for r in sorted(results, key=lambda r: by(r["file"])):
        row = table.setdefault(by(r["file"]), {o: 0 for o in OUTCOMES})
        row[r["outcome"]] += 1
    for row in table.values():
        judged = row["killed"] + row["survived"] + row["timeout"]
        row["score"] = round(100.0 * (row["killed"] + row["timeout"]) / judged, 1) if judged else None
    return table


def write_reports(work, args, head, total, results, elapsed):
    survivors = [r for r in results if r["outcome"] == "survived"]
    report = {
        "commit": head,
        "seed": args.seed,
        "paths": args.paths,
        "operators": args.operators,
        "mutants_possible": total,
        "mutants_run": len(results),
        "seconds": round(elapsed),
        "totals": tally(results, lambda f: "all")["all"] if results else {},
        "folders": tally(results, folder_of),
        "files": tally(results, lambda f: f),
        "survivors": survivors,
        "mutants": results,
    }
    (work / "results.json").write_text(json.dumps(report, indent=2) + "\n")

    lines = [f"mutation probe: commit {head[:12]}, seed {args.seed}, "
             f"{len(results)} of {total} possible mutants, {elapsed / 60:.1f} min",
             "",
             "score = (killed + timeout) / (killed + survived + timeout)", ""]
    header = f"{'':40} {'killed':>7} {'survived':>9} {'timeout':>8} {'not-built':>10} {'score':>6}"
    for title, table in (("per folder", report["folders"]), ("per file", report["files"])):
        lines += [title, header]
        for name, row in table.items():
            score = "-" if row["score"] is None else f"{row['score']}%"
            lines.append(f"{name:40} {row['killed']:7} {row['survived']:9} "
                         f"{row['timeout']:8} {row['not-built']:10} {score:>6}")
        lines.append("")
    lines.append(f"survivors ({len(survivors)})")
    for r in survivors:
        lines.append(f"{r['file']}:{r['line']} {r['operator']}")
        lines.append(f"    - {r['before'].strip()}")
        lines.append(f"    + {r['after'].strip()}")
    text = "\n".join(lines) + "\n"
    (work / "summary.txt").write_text(text)
    return text


def main():
    repo_default = Path(__file__).resolve().parents[2]
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--repo", type=Path, default=repo_default,
                    help="git checkout whose HEAD is probed (default: this one)")
    ap.add_argument("--work", type=Path, default=None,
                    help="scratch folder for the copy, its build and the reports "
                         "(default: REPO/build-mutation)")
    ap.add_argument("--paths", nargs="+", default=DEFAULT_PATHS,
                    help="files or folders to mutate, relative to the repository")
    ap.add_argument("--operators", nargs="+", default=list(generator.OPERATORS),
                    choices=generator.OPERATORS)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--max-mutants", type=int, default=0,
                    help="run a sample of this many mutants (0: all)")
    ap.add_argument("--jobs", type=int, default=2, help="parallel build and test jobs")
    ap.add_argument("--tests", default=None, help="ctest -R: only tests matching")
    ap.add_argument("--exclude", default=None, help="ctest -E: leave out tests matching")
    ap.add_argument("--test-timeout", type=int, default=120,
                    help="seconds for one test (ctest --timeout)")
    ap.add_argument("--mutant-timeout", type=int, default=900,
                    help="seconds for the build and tests of one mutant")
    ap.add_argument("--cmake-arg", action="append", default=[],
                    help="extra argument for configuring the build (repeatable; "
                         "-DSCENARIO_WERROR=OFF builds mutants that only warn)")
    ap.add_argument("--list", action="store_true",
                    help="print the chosen mutants and stop (nothing is built)")
    args = ap.parse_args()

    repo = args.repo.resolve()
    if args.list:
        sample, total = choose(repo, args.paths, args.operators, args.seed, args.max_mutants)
        for m in sample:
            print(f"{m.path}:{m.line}:{m.column} {m.operator}\n    - {m.before.strip()}\n"
                  f"    + {m.after.strip()}")
        print(f"{len(sample)} of {total} possible mutants")
        return 0

    work = (args.work or repo / "build-mutation").resolve()
    work.mkdir(parents=True, exist_ok=True)
    log = open(work / "log.txt", "w", encoding="utf-8")
    tree, head = prepare_tree(repo, work, log)
    # The build folder sits inside the copy, as `build` does in a checkout,
    # so that ccache (with base_dir set) finds the objects of other builds.
    build = tree / "build"
    sample, total = choose(tree, args.paths, args.operators, args.seed, args.max_mutants)
    print(f"{len(sample)} of {total} possible mutants; copy of {head[:12]} in {tree}", flush=True)

    # The same flags as the usual developer build, so that ccache already
    # holds every object of the unchanged copy. With -Werror a mutant the
    # compiler warns about ends as not-built: it could not be committed.
    configure = ["cmake", "-S", str(tree), "-B", str(build), "-DSCENARIO_WERROR=ON",
                 "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"] + args.cmake_arg
    build_cmd = ["cmake", "--build", str(build), "-j", str(args.jobs)]
    test_cmd = ["ctest", "--test-dir", str(build), "-j", str(args.jobs),
                "--timeout", str(args.test_timeout), "--stop-on-failure"]
    if args.tests:
        test_cmd += ["-R", args.tests]
    if args.exclude:
        test_cmd += ["-E", args.exclude]

    print("building and testing the unchanged copy", flush=True)
    for step in (configure, build_cmd):
        code, out = run(step, timeout=args.mutant_timeout * 4, log=log)
        if code != 0:
            sys.exit(f"the unchanged copy does not build; see {work / 'log.txt'}")
    code, out = run(test_cmd, timeout=args.mutant_timeout * 4, log=log)
    if code != 0:
        sys.exit(f"the tests fail on the unchanged copy; see {work / 'log.txt'}")

    results = []
    started = time.monotonic()
    for n, m in enumerate(sample, 1):
        target = tree / m.path
        original = target.read_bytes()
        lines = original.decode("utf-8").split("\n")
        assert lines[m.line - 1] == m.before
        lines[m.line - 1] = m.after
        t0 = time.monotonic()
        try:
            target.write_bytes("\n".join(lines).encode("utf-8"))
            log.write(f"=== mutant {n}: {m.path}:{m.line} {m.operator}\n")
            built, out = run(build_cmd, timeout=args.mutant_timeout, log=log)
            if built == 0:
                left = max(1, args.mutant_timeout - int(time.monotonic() - t0))
                code, out = run(test_cmd, timeout=left, log=log)
                result = outcome(built, code, out)
            else:
                result = outcome(built)
        finally:
            target.write_bytes(original)
        seconds = round(time.monotonic() - t0, 1)
        results.append({"file": m.path, "line": m.line, "column": m.column,
                        "operator": m.operator, "before": m.before, "after": m.after,
                        "outcome": result, "seconds": seconds})
        print(f"[{n}/{len(sample)}] {result:9} {m.path}:{m.line} {m.operator} ({seconds}s)",
              flush=True)
        write_reports(work, args, head, total, results, time.monotonic() - started)

    # Leave the build matching the restored sources.
    run(build_cmd, timeout=args.mutant_timeout, log=log)
    text = write_reports(work, args, head, total, results, time.monotonic() - started)
    print()
    print(text, end="")
    print(f"\nreports: {work / 'results.json'}, {work / 'summary.txt'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
