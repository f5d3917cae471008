#!/usr/bin/env python3
"""Finds constructors that call a virtual function, directly or through the
members they call, with clang-tidy's path-sensitive check
clang-analyzer-optin.cplusplus.VirtualCall. Run through
scripts/check-constructors.sh, which says how.

The analyzer only follows calls into functions defined in the translation
unit it reads, and a window's members are spread over several .cpp files.
So the files that define members of one class (or of its bases in the same
folders) are read together, as one text joined with #line markers so that
findings name the real file and line. A group that cannot be read together
is read file by file, with a note.

Analyzer settings: member functions are followed into (c++-inlining=methods)
but constructors and destructors of values (QString, lists) are not; their
reference-count branches otherwise multiply the paths until the analyzer's
budget runs out before the end of a long constructor, and calls there go
unseen. Virtual calls are not followed (ipa=inlining): a call is the finding.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

CHECK = "clang-analyzer-optin.cplusplus.VirtualCall"
ANALYZER = "ipa=inlining,c++-inlining=methods"
FINDING = re.compile(r"^(?P<file>[^:\s]+):(?P<line>\d+):\d+: warning: Call to virtual method '(?P<method>[^']+)' "
                     r"during (?P<phase>construction|destruction)")
NOTE = re.compile(r"^(?P<file>[^:\s]+):(?P<line>\d+):\d+: note: (?P<text>.*)$")
CLASS = re.compile(r"^(?:class|struct)\s+(\w+)\b(?:\s+final)?\s*(?::\s*(?P<bases>[^{;]+))?\{?\s*$")
# A definition at the start of a line: [return type] [Namespace::]Class::member(
DEFINITION = re.compile(r"^(?![\s/#])(?:[^;{}()=]*?[\s*&>])?((?:\w+::)*?)(\w+)::(~?\w+)\s*\(")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def classes_and_bases(headers):
    """Class name -> base names, from the class heads in these headers."""
    found = {}
    for h in headers:
        for line in read(h).splitlines():
            m = CLASS.match(line.strip())
            if m:
                bases = m.group("bases") or ""
                found[m.group(1)] = re.findall(r"(?:public|protected|private)\s+(?:virtual\s+)?(\w+)", bases)
    return found


def groups_of(files, classes):
    """Files that define members of one class or of its bases, together."""
    parent = {f: f for f in files}

    def root(f):
        while parent[f] != f:
            parent[f] = parent[parent[f]]
            f = parent[f]
        return f

    owner = {}
    for f in files:
        for line in read(f).splitlines():
            m = DEFINITION.match(line)
            if not m or m.group(2) not in classes:
                continue
            name = m.group(2)
            # A base class of the same folders brings its files along;
            # bases from elsewhere (QWidget, RecordWindow) join nothing.
            for c in [name] + [b for b in classes[name] if b in classes]:
                if c in owner:
                    parent[root(f)] = root(owner[c])
                else:
                    owner[c] = f
    groups = {}
    for f in files:
        groups.setdefault(root(f), []).append(f)
    return sorted(groups.values())


def compile_args(database, path):
    """The compiler arguments of `path` (file, output and -c left out)."""
    for entry in database:
        if os.path.realpath(entry["file"]) == os.path.realpath(path):
            args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
            out, skip = [], False
            for a in args[1:]:
                if skip:
                    skip = False
                elif a == "-o":
                    skip = True
                elif a != "-c" and os.path.realpath(os.path.join(entry["directory"], a)) != os.path.realpath(path):
                    out.append(a)
            return entry["directory"], out
    return None, None


def run_tidy(source, directory, args):
    cmd = ["clang-tidy", "--quiet", "--checks=-*," + CHECK, "--warnings-as-errors=-*",
           "--extra-arg=-Xclang", "--extra-arg=-analyzer-config", "--extra-arg=-Xclang",
           "--extra-arg=" + ANALYZER, source, "--"] + args
    done = subprocess.run(cmd, cwd=directory, capture_output=True, text=True)
    if done.returncode != 0 or "error:" in done.stdout:
        return done.stdout + done.stderr, True
    return done.stdout, False


def back_to_files(out, joined, starts):
    """Locations in the joined text as file and line of the sources."""
    def place(m):
        line = int(m.group(1))
        first, path = max((s for s in starts if s[0] <= line), default=starts[0])
        return f"{path}:{line - first + 1}:"
    return re.sub(re.escape(joined) + r":(\d+):", place, out)


def analyse(group, database, scratch):
    """Findings text of a group of files; notes about groups read apart."""
    directory, args = compile_args(database, group[0])
    if args is None:   # not in the build: a stand-alone C++20 file
        directory, args = os.getcwd(), ["-std=c++20", "-xc++"]
    if len(group) == 1:
        out, failed = run_tidy(os.path.abspath(group[0]), directory, args)
        return out, ([f"{group[0]}: clang-tidy could not read it:\n{out}"] if failed else [])
    joined = os.path.join(scratch, "group_" + os.path.basename(group[0]))
    starts = []   # (first line in the joined text, file)
    with open(joined, "w", encoding="utf-8") as f:
        line = 1
        for path in group:
            text = read(path)
            f.write(f'#line 1 "{os.path.abspath(path)}"\n{text}\n')
            starts.append((line + 1, os.path.abspath(path)))
            line += 1 + text.count("\n") + 1
    out, failed = run_tidy(joined, directory, args)
    if not failed:
        return back_to_files(out, joined, starts), []
    notes = [f"{', '.join(group)} could not be read together; read file by file, so calls into members "
             f"defined in another of these files are not followed"]
    text = ""
    for path in group:
        out, failed = run_tidy(os.path.abspath(path), directory, args)
        text += out
        if failed:
            notes.append(f"{path}: clang-tidy could not read it:\n{out}")
    return text, notes


def enclosing_function(path, line):
    """The function whose definition holds `line` of `path`: one defined
    outside its class, or a constructor defined in the class body."""
    try:
        lines = read(path).splitlines()
    except OSError:
        return None
    classes = classes_and_bases([path])
    for i in range(min(line, len(lines)) - 1, -1, -1):
        m = DEFINITION.match(lines[i])
        if m:
            return f"{m.group(2)}::{m.group(3)}"
        m = re.match(r"^\s+(?:explicit\s+)?(\w+)\s*\(", lines[i])
        if m and m.group(1) in classes:
            return f"{m.group(1)}::{m.group(1)}"
    return None


def findings_of(text, root):
    """(file, line, constructor, virtual method, path) of each warning."""
    found, current = [], None
    for line in text.splitlines():
        w = FINDING.match(line)
        if w:
            current = {"file": os.path.relpath(w.group("file"), root), "line": int(w.group("line")),
                       "method": w.group("method"), "phase": w.group("phase"), "notes": []}
            found.append(current)
            continue
        n = NOTE.match(line)
        if n and current is not None:
            current["notes"].append((n.group("file"), int(n.group("line")), n.group("text")))
    result = set()
    for f in found:
        ctor = None
        via = []
        for file, line, text in f["notes"]:
            m = re.match(r"Calling (?:default |copy |move )?(?:constructor|destructor) for '(\w+)'", text)
            if m:
                ctor, via = m.group(1) + "::" + ("~" if "destructor" in text else "") + m.group(1), []
                continue
            m = re.match(r"Calling '([^']+)'", text)
            if m:
                via.append(m.group(1))
        if ctor is None and f["notes"]:
            file, line, _ = f["notes"][0]
            ctor = enclosing_function(file, line)
        result.add((f["file"], f["line"], ctor or "?", f["method"], f["phase"], " -> ".join(via)))
    return sorted(result)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="folder holding compile_commands.json")
    parser.add_argument("--root", required=True)
    parser.add_argument("--only", help="a file listing sources (absolute paths, one a line): only the groups "
                        "holding one of them are read")
    parser.add_argument("paths", nargs="+", help="folders (their .cpp files) or single files")
    opts = parser.parse_args()
    os.chdir(opts.root)
    only = None
    if opts.only:
        only = {os.path.realpath(line) for line in read(opts.only).splitlines() if line}

    database = []   # files outside the build are read as stand-alone C++20
    commands = os.path.join(opts.build, "compile_commands.json")
    if os.path.exists(commands):
        with open(commands, encoding="utf-8") as f:
            database = json.load(f)
    sources, headers = [], []
    for p in opts.paths:
        if os.path.isdir(p):
            names = sorted(os.listdir(p))
            sources += [os.path.join(p, n) for n in names if n.endswith(".cpp")]
            headers += [os.path.join(p, n) for n in names if n.endswith(".h")]
        else:
            sources.append(p)
    groups = groups_of(sources, classes_and_bases(headers + sources))
    if only is not None:
        groups = [g for g in groups if any(os.path.realpath(f) in only for f in g)]
        print(f"check-constructors: {len(groups)} groups hold a changed source", file=sys.stderr)

    notes, text = [], ""
    with tempfile.TemporaryDirectory() as scratch, \
            concurrent.futures.ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0)) or 2) as pool:
        # Largest groups first: they take longest.
        jobs = [pool.submit(analyse, g, database, scratch) for g in sorted(groups, key=len, reverse=True)]
        for job in jobs:
            out, n = job.result()
            text += out
            notes += n
    for n in notes:
        print("note: " + n, file=sys.stderr)
    findings = findings_of(text, opts.root)
    for file, line, ctor, method, phase, via in findings:
        what = "constructor" if phase == "construction" else "destructor"
        path = f" (via {via})" if via else ""
        print(f"{file}:{line}: {what} {ctor} calls virtual {method}{path}")
    if any(n for n in notes if "could not read it" in n):
        return 2
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
