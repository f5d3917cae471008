#!/usr/bin/env python3
"""Lists the sources of src/ that clang-tidy must read again since a base commit.

A source is listed when it changed since the base (committed or not), when a
project file it includes changed (the includes come from the build's own
dependency records, so the build must have run), or when the build holds no
record of its includes. Prints one absolute path per line.

Exits 3 with the reason on stderr when only a full run is sound: the base is
not a commit of this repository, or the checks, the scripts running them or
the top-level build files changed since it. Used by scripts/tidy.sh and
scripts/check-constructors.sh (--changed).
"""

import argparse
import json
import os
import re
import shlex
import subprocess
import sys

FULL_RUN = 3
# Changes that may alter every file's result: the checks, the options every
# source is compiled with, and the scripts running the checks.
EVERYTHING = re.compile(r"^(\.clang-tidy|CMakeLists\.txt|cmake/.*|scripts/(tidy|check.constructors).*)$")


def git(root, *args):
    return subprocess.run(["git", "-C", root, *args], check=True, capture_output=True, text=True).stdout


def changed_files(root, base):
    """Paths (relative to root) changed since base, in commits, the index,
    the working tree, and new files not yet added."""
    names = set(git(root, "diff", "--name-only", base).split("\n"))
    names |= set(git(root, "ls-files", "--others", "--exclude-standard").split("\n"))
    return {n for n in names if n}


def object_of(entry):
    """The object file a compile command writes, relative to its directory."""
    if "output" in entry:
        return entry["output"]
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    for i, arg in enumerate(args[:-1]):
        if arg == "-o":
            return args[i + 1]
    return None


def recorded_includes(build):
    """{object: [absolute paths it read]} from ninja's dependency log."""
    out = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True, capture_output=True, text=True).stdout
    includes, current = {}, None
    for line in out.split("\n"):
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            target = line.split(":", 1)[0]
            current = includes.setdefault(target, []) if "(VALID)" in line else None
        elif current is not None:
            current.append(os.path.normpath(os.path.join(build, line.strip())))
    return includes


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--base", required=True)
    a = parser.parse_args()
    root, build = os.path.abspath(a.root), os.path.abspath(a.build)

    if subprocess.run(["git", "-C", root, "cat-file", "-e", a.base + "^{commit}"], capture_output=True).returncode:
        print(f"base {a.base} is not a commit here", file=sys.stderr)
        return FULL_RUN
    changed = changed_files(root, a.base)
    everything = sorted(n for n in changed if EVERYTHING.match(n))
    if everything:
        print("changed since the base: " + ", ".join(everything), file=sys.stderr)
        return FULL_RUN
    changed_paths = {os.path.join(root, n) for n in changed}
    # A folder's build file sets the options of every source in it.
    changed_folders = {os.path.dirname(p) + os.sep for p in changed_paths if p.endswith("/CMakeLists.txt")}

    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    includes = recorded_includes(build)
    src = os.path.join(root, "src") + os.sep
    listed = set()
    for entry in entries:
        source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if not source.startswith(src):
            continue
        obj = object_of(entry)
        read = includes.get(obj) if obj else None
        if (
            source in changed_paths
            or read is None
            or any(p in changed_paths for p in read)
            or any(source.startswith(d) for d in changed_folders)
        ):
            listed.add(source)
    for source in sorted(listed):
        print(source)
    return 0


if __name__ == "__main__":
    sys.exit(main())
