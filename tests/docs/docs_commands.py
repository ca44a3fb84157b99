#!/usr/bin/env python3
"""Runs the shell blocks of README.md and docs/*.md that a newcomer runs, against a finished build.

Every ```sh (or bash, console) block, and every block of `$ ` lines, carries a marker in the line
before it, an HTML comment a rendered page does not show:

    <!-- docs-test: run -->            run it; in a block of `$ ` lines, also compare each
                                       command's output with the lines under it
    <!-- docs-test: file NAME -->      (before any block) write the block's text to NAME
    <!-- docs-test: skip: REASON -->   not run, for the reason given (needs root, the network,
                                       a terminal, minutes of build)

A marked block that is unknown, or a shell block without a marker, fails the test, so that a new
block is a decision. Each document runs in one bash session, in a fresh folder laid out like a
checkout: its blocks in order, so a `cd` or an `export` in one block holds for the next, as for
a reader. A command that fails in a `run` block fails the test; a `$ ` line may fail (the
documents show failures), and its output, standard output and error together, must be what the
document shows, with every date read as any date (the tool prints today's).

The build stands in for the documents' builds: build/<preset> is the build under test, and
`cmake --preset P`, `cmake --build --preset P`, `cmake --workflow --preset P` and
`ctest --preset P` are checked rather than run (CI runs the builds and tests themselves): the
preset P exists, each `-D NAME=...` names a variable of the build under test, each
`--target X` a target it has, each `ctest -R REGEX` selects some test. Such commands in the
running text (a table's `ctest --preset ci -R Name`) are checked the same way, as the raw file
spells them, which is what a reader copies. Every other cmake command runs.

The fresh folder is a copy of the checkout (without its builds), so nothing the commands write
reaches the checkout. The commands see Debian's default PATH, a HOME of their own, and no
KORVEL_, STAPI_ or PKG_CONFIG variables; paths under /opt/ and /tmp/ are taken as the same
paths under the fresh folder, which is removed afterwards.

    usage: docs_commands.py SOURCE_DIR BUILD_DIR WORK_PARENT [DOCUMENT...]
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

MARKER = re.compile(r"^<!--\s*docs-test:\s*(\w+):?\s*(.*?)\s*-->\s*$")
FENCE = re.compile(r"^```\s*(\S*)")
SHELL_LANGUAGES = {"sh", "bash", "shell", "console"}
DATE = re.compile(r"\b\d{4}-\d{2}-\d{2}\b")
SYSTEM_FOLDER = re.compile(r"(?<![\w./$-])/(opt|tmp)(?=/|\b)")
# The whole run, well within the test's TIMEOUT, so that the folder is removed even then.
RUN_SECONDS = 150
# Top-level entries of the checkout left out of its copy: builds, git's own data.
NOT_COPIED = {"build", ".git", "out", "__pycache__", ".pytest_cache"}
# A newcomer's PATH on Debian, not this machine's (which may put another python3 first).
DEBIAN_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
# Configure presets the build under test stands in for.
STAND_IN_PRESETS = ("default", "ci", "release")


class Block:
    def __init__(self, document, line, language, marker, argument, lines):
        self.document = document
        self.line = line
        self.language = language
        self.marker = marker
        self.argument = argument
        self.lines = lines

    def where(self):
        return f"{self.document}:{self.line}"

    def is_transcript(self):
        return any(line.startswith("$ ") for line in self.lines)


def Blocks(path, name):
    """The fenced blocks of one document, each with the marker above it, if any."""
    blocks = []
    marker = None
    inside = None
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, start=1):
            line = line.rstrip("\n")
            if inside is not None:
                if line.startswith("```"):
                    blocks.append(Block(name, inside[0], inside[1], *inside[2], inside[3]))
                    inside = None
                else:
                    inside[3].append(line)
                continue
            fence = FENCE.match(line)
            if fence:
                inside = (number, fence.group(1), marker or (None, ""), [])
                marker = None
                continue
            found = MARKER.match(line)
            if found:
                marker = (found.group(1), found.group(2))
            elif line.strip():
                marker = None
    return blocks


def Problems(blocks):
    problems = []
    for block in blocks:
        shell = block.language in SHELL_LANGUAGES or block.is_transcript()
        if block.marker is None:
            if shell:
                problems.append(f"{block.where()}: a shell block without a docs-test marker "
                                "(run, or skip with the reason)")
        elif block.marker == "skip":
            if not block.argument:
                problems.append(f"{block.where()}: docs-test: skip says no reason")
        elif block.marker == "file":
            if not block.argument or "/" in block.argument:
                problems.append(f"{block.where()}: docs-test: file needs a plain file name")
        elif block.marker == "run":
            if not shell:
                problems.append(f"{block.where()}: docs-test: run on a block that is not shell")
            for line in Commands(block):
                if re.search(r"(^|[;&|(]\s*)(sudo|apt-get|apt)\s", line):
                    problems.append(f"{block.where()}: '{line}' needs root: mark the block skip")
        else:
            problems.append(f"{block.where()}: unknown docs-test marker '{block.marker}'")
    return problems


def Commands(block):
    if block.is_transcript():
        return [line[2:] for line in block.lines if line.startswith("$ ")]
    return block.lines


def Transcript(block):
    """(command, expected output lines) for each `$ ` line."""
    steps = []
    for line in block.lines:
        if line.startswith("$ "):
            steps.append((line[2:], []))
        elif steps:
            steps[-1][1].append(line)
    return steps


def InFolder(text, work):
    return SYSTEM_FOLDER.sub(lambda found: f"{work}/{found.group(1)}", text)


def Script(blocks, work, outputs):
    """One bash script for a document, and the transcript steps it writes outputs for."""
    script = [
        "set -eE",
        "trap 'echo \"docs test: $DOCS_TEST_BLOCK: exit $? from: $BASH_COMMAND\" >&2' ERR",
    ]
    steps = []
    for block in blocks:
        if block.marker not in ("run", "file"):
            continue
        script.append(f"DOCS_TEST_BLOCK='{block.where()}'")
        if block.marker == "file":
            script.append(f"cat > '{block.argument}' <<'DOCS_TEST_EOF'")
            script.extend(block.lines)
            script.append("DOCS_TEST_EOF")
        elif block.is_transcript():
            for command, expected in Transcript(block):
                output = os.path.join(outputs, str(len(steps)))
                # Standard input is empty unless the command redirects its own.
                script.append(f"{{ {InFolder(command, work)}\n}} > '{output}' 2>&1 </dev/null "
                              "|| true")
                steps.append((block, command, expected, output))
        else:
            script.extend(InFolder(line, work) for line in block.lines)
    script.append("echo 'docs test: every block ran'")
    return "\n".join(script) + "\n", steps


def Normalised(lines, work):
    text = "\n".join(line.rstrip() for line in lines).replace(work + "/", "/").strip("\n")
    return DATE.sub("YYYY-MM-DD", text)


def StandIns(folder, real_cmake, real_ctest, root, build):
    """cmake and ctest first on the PATH: a preset build or test is checked, not run."""
    os.makedirs(folder)
    for name, real in (("cmake", real_cmake), ("ctest", real_ctest)):
        path = os.path.join(folder, name)
        with open(path, "w") as stand_in:
            stand_in.write(
                "#!/bin/sh\n"
                "# The docs test's stand-in: a preset's build or test is the finished build's.\n"
                f"exec '{sys.executable}' '{os.path.abspath(__file__)}' --stand-in {name} "
                f"'{real}' '{real_cmake}' '{root}' '{build}' \"$@\"\n")
        os.chmod(path, 0o755)


def PresetCommand(name, args):
    """(kind, preset, the arguments after it) for a preset command, or None for any other."""
    if name == "cmake" and args[:1] == ["--preset"] and len(args) > 1:
        return "configure", args[1], args[2:]
    if name == "cmake" and args[:1] in (["--build"], ["--workflow"]) and args[1:2] == ["--preset"] \
            and len(args) > 2:
        return args[0][2:], args[2], args[3:]
    if name == "ctest" and args[:1] == ["--preset"] and len(args) > 1:
        return "test", args[1], args[2:]
    return None


def Targets(real_cmake, build):
    """The targets the build under test has (Makefile and Ninja generators)."""
    listed = subprocess.run([real_cmake, "--build", build, "--target", "help"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    return {found.group(1) or found.group(2) for found in
            re.finditer(r"^(?:\.\.\. (\S+)|([^\s:]+): \S)", listed, re.MULTILINE)}


def CachedNames(build):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        return {found.group(1) for found in re.finditer(r"^(\w+):", cache.read(), re.MULTILINE)}


def PresetProblems(name, real, real_cmake, root, build, args):
    """What is wrong with a preset command against the build under test: the preset is
    unknown, a -D names no variable the build has, a --target no target, a ctest -R no test."""
    kind, preset, rest = PresetCommand(name, args)
    listed = subprocess.run([real_cmake, f"--list-presets={kind}"], cwd=root,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    if not re.search(rf'^\s*"{re.escape(preset)}"', listed, re.MULTILINE):
        return [f"no {kind} preset '{preset}'"]
    problems = []
    targets = None
    index = 0
    while index < len(rest):
        arg = rest[index]
        index += 1
        if kind == "configure" and arg.startswith("-D"):
            variable = re.split(r"[:=]", arg[2:], maxsplit=1)[0]
            if variable not in CachedNames(build):
                problems.append(f"the build has no variable {variable}")
        elif kind == "build" and arg in ("--target", "-t"):
            targets = Targets(real_cmake, build) if targets is None else targets
            while index < len(rest) and not rest[index].startswith("-"):
                if rest[index] not in targets:
                    problems.append(f"the build has no target '{rest[index]}'")
                index += 1
        elif kind == "test" and arg in ("-R", "--tests-regex") and index < len(rest):
            listed = subprocess.run([real, "--test-dir", build, "-N", "-R", rest[index]],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                    text=True).stdout
            if not re.search(r"^Total Tests: [1-9]", listed, re.MULTILINE):
                problems.append(f"-R '{rest[index]}' selects no test")
            index += 1
    return problems


def StandIn(name, real, real_cmake, root, build, args):
    """A document's preset command, checked rather than run; any other runs as written."""
    if PresetCommand(name, args) is None:
        os.execv(real, [real] + args)
    problems = PresetProblems(name, real, real_cmake, root, build, args)
    if problems:
        print(f"docs test: {name} {' '.join(args)}: " + "; ".join(problems), file=sys.stderr)
        return 1
    print(f"docs test: {name} preset {args[args.index('--preset') + 1]} exists; the build under "
          "test stands in for it")
    return 0


# A preset command in a document's running text, as `ctest --preset ci -R Name`.
INLINE_COMMAND = re.compile(r"`((?:cmake|ctest) --(?:preset|build --preset)[^`]*)`")


def InlineProblems(path, name, tools, root, build):
    """The preset commands of a document's text (its tables' "run it" cells, say), each as a
    reader copies it from the raw file, checked like those of its blocks."""
    problems = []
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, start=1):
            for found in INLINE_COMMAND.finditer(line):
                try:
                    words = shlex.split(found.group(1))
                except ValueError as error:
                    problems.append(f"{name}:{number}: '{found.group(1)}': {error}")
                    continue
                if any(word in ("&&", "||", ";", "|") for word in words) or \
                        PresetCommand(words[0], words[1:]) is None:
                    continue
                real = tools[words[0]]
                for problem in PresetProblems(words[0], real, tools["cmake"], root, build,
                                              words[1:]):
                    problems.append(f"{name}:{number}: '{found.group(1)}': {problem}")
    return problems


def Checkout(source, build, root):
    """A copy of the checkout with its build: whatever the documents' commands write lands in
    the copy, never in the checkout (a user's own host.c or demo.trace at its root stays)."""
    def Ignored(folder, entries):
        if folder != source:
            return {"__pycache__", ".pytest_cache"}.intersection(entries)
        # Any build folder at the top, by whatever name, is left out too.
        return NOT_COPIED.intersection(entries) | {
            entry for entry in entries
            if os.path.isfile(os.path.join(folder, entry, "CMakeCache.txt"))}

    # Links are copied as what they name (the fault documents link the presets).
    shutil.copytree(source, root, ignore=Ignored)
    os.makedirs(os.path.join(root, "build"))
    for preset in STAND_IN_PRESETS:
        os.symlink(build, os.path.join(root, "build", preset))


def Environment(work, stand_ins):
    environment = {
        name: value for name, value in os.environ.items()
        if not name.startswith(("KORVEL_", "STAPI_", "PKG_CONFIG", "PYTHON"))
        and name not in ("LD_LIBRARY_PATH", "CMAKE_PREFIX_PATH", "DESTDIR")
    }
    environment["PATH"] = stand_ins + os.pathsep + DEBIAN_PATH
    environment["HOME"] = os.path.join(work, "home")
    environment["TMPDIR"] = os.path.join(work, "tmp")
    environment["PYTHONDONTWRITEBYTECODE"] = "1"
    return environment


def RunDocument(name, blocks, work, environment, deadline):
    root = os.path.join(work, "checkout")
    outputs = os.path.join(work, "outputs", name.replace("/", "_"))
    os.makedirs(outputs)
    script, steps = Script(blocks, work, outputs)
    print(f"--- {name}: {sum(b.marker in ('run', 'file') for b in blocks)} blocks run, "
          f"{sum(b.marker == 'skip' for b in blocks)} skipped", flush=True)
    seconds = max(1.0, deadline - time.monotonic())
    ran = subprocess.run(["bash", "-c", script], cwd=root, env=environment,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=seconds)
    output = ran.stdout.decode("utf-8", "replace")
    print(output.replace(work + "/", "/"), end="", flush=True)
    failures = []
    if ran.returncode != 0:
        failures.append(f"{name}: the commands stopped with exit {ran.returncode} (above)")
    for block, command, expected, path in steps:
        if not os.path.exists(path):
            failures.append(f"{block.where()}: '{command}' did not run")
            continue
        with open(path, encoding="utf-8", errors="replace") as produced:
            actual = produced.read().splitlines()
        if Normalised(actual, work) != Normalised(expected, work):
            failures.append(f"{block.where()}: '{command}' printed\n    "
                            + "\n    ".join(actual) + "\n  where the document shows\n    "
                            + "\n    ".join(expected))
    return failures


def main(argv):
    if argv[1:2] == ["--stand-in"] and len(argv) >= 7:
        return StandIn(argv[2], argv[3], argv[4], argv[5], argv[6], argv[7:])
    if len(argv) < 4:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    source, build, parent = (os.path.abspath(path) for path in argv[1:4])
    names = argv[4:] or ["README.md"] + sorted(
        "docs/" + entry for entry in os.listdir(os.path.join(source, "docs"))
        if entry.endswith(".md"))
    documents = [(name, Blocks(os.path.join(source, name), name)) for name in names]
    problems = [problem for _, blocks in documents for problem in Problems(blocks)]
    if problems:
        print("docs test: blocks to mark:\n  " + "\n  ".join(problems))
        return 1
    real_cmake = shutil.which("cmake")
    real_ctest = shutil.which("ctest")
    os.makedirs(parent, exist_ok=True)
    work = tempfile.mkdtemp(prefix="docs-", dir=parent)
    deadline = time.monotonic() + RUN_SECONDS
    try:
        for folder in ("home", "tmp", "opt"):
            os.makedirs(os.path.join(work, folder))
        stand_ins = os.path.join(work, "stand-ins")
        StandIns(stand_ins, real_cmake, real_ctest, os.path.join(work, "checkout"), build)
        environment = Environment(work, stand_ins)
        failures = []
        tools = {"cmake": real_cmake, "ctest": real_ctest}
        for name, blocks in documents:
            Checkout(source, build, os.path.join(work, "checkout"))
            failures += InlineProblems(os.path.join(source, name), name, tools,
                                       os.path.join(work, "checkout"), build)
            failures += RunDocument(name, blocks, work, environment, deadline)
            shutil.rmtree(os.path.join(work, "checkout"))
            for folder in ("tmp", "opt", "home"):
                shutil.rmtree(os.path.join(work, folder))
                os.makedirs(os.path.join(work, folder))
    except subprocess.TimeoutExpired:
        failures = [f"docs test: the documents' commands took more than {RUN_SECONDS} s"]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("\ndocs test: FAILED\n" + "\n".join(failures))
        return 1
    print("docs test: every marked block ran as written")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
