"""Which headers a file of the build reaches, directly or through another
header: the file preprocessed with a compile command of the build's
compile_commands.json, where -M -MG lists them without compiling. A header
is preprocessed on its own, as C++, with the flags of a source file, so that
one no source includes yet is held to the same rule."""
import os
import shlex
import subprocess
import sys


class IncludesUnknown(Exception):
    """The compiler could not list a file's includes."""


def compiler_arguments(entry):
    """The entry's command without its output, its -c, and the cache that
    launches the compiler."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    if "-o" in args:
        out = args.index("-o")
        args = args[:out] + args[out + 2:]
    while not os.path.basename(args[0]).startswith(("c++", "g++", "gcc", "cc", "clang")):
        args = args[1:]
    return [a for a in args if a != "-c"]


def reached(entry, header=None):
    """The files the entry's source (or `header`, with the entry's flags)
    reaches, as the compiler's dependency list names them."""
    args = compiler_arguments(entry)
    if header is not None:
        source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        args = [a for a in args if os.path.realpath(os.path.join(entry["directory"], a)) != source]
        args += ["-x", "c++", header]
    result = subprocess.run(args + ["-M", "-MG"], cwd=entry["directory"], capture_output=True, text=True)
    if result.returncode != 0:
        raise IncludesUnknown(result.stderr.strip())
    return result.stdout.replace("\\\n", " ").split()


def reaches(dependencies, header):
    """Whether a dependency list holds `header` ("lo/lo.h", "fftw3.h")."""
    return any(d == header or d.endswith("/" + header) for d in dependencies)


def reaches_or_exit(entry, path, forbidden, header=None):
    """Whether the entry's source (or `header`) reaches `forbidden`; a file
    whose includes cannot be listed ends the check, named by `path`."""
    try:
        return reaches(reached(entry, header), forbidden)
    except IncludesUnknown as error:
        print(f"{path}: cannot list its includes: {error}")
        sys.exit(1)
