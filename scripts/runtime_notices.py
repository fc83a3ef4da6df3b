#!/usr/bin/env python3
"""The notices of a part of MinGW-w64 that the static Windows programs carry, taken from the
Debian copyright file of the installed MinGW-w64 packages: the paragraphs for the part's files,
and the licence texts that they name.

    runtime_notices.py COPYRIGHT-FILE TITLE PATH-PREFIX[,PREFIX...] OUT.txt
"""
import re
import sys


def paragraphs(text):
    return [p for p in re.split(r"\n\s*\n", text.strip("\n")) if p.strip()]


def field(paragraph, name):
    match = re.search(r"^%s:[ \t]*(.*(?:\n[ \t]+.*)*)" % name, paragraph, re.M)
    return match.group(1) if match else None


def main():
    source, title, prefixes, out = sys.argv[1:5]
    prefixes = prefixes.split(",")
    wanted, licences = [], {}
    for paragraph in paragraphs(open(source, encoding="utf-8").read()):
        files = field(paragraph, "Files")
        licence = field(paragraph, "License")
        if files is None:
            if licence is not None:
                licences[licence.split("\n")[0].strip()] = paragraph
            continue
        names = files.split()
        if any(name == prefix or name.startswith(prefix) for name in names for prefix in prefixes):
            wanted.append(paragraph)
    if not wanted:
        sys.exit("%s: no paragraph for %s" % (source, ", ".join(prefixes)))
    named = []
    for paragraph in wanted:
        licence = field(paragraph, "License").split("\n")[0]
        for name in re.split(r"\s+(?:and|or)\s+", licence.strip()):
            if name in licences and name not in named:
                named.append(name)
    lines = [title, "=" * len(title), "",
             "The program file holds parts of %s, under these terms" % title,
             "(as Debian's MinGW-w64 packages give them, %s):" % source, ""]
    text = "\n".join(lines) + "\n" + "\n\n".join(wanted + [licences[n] for n in named]) + "\n"
    with open(out, "w", encoding="utf-8", newline="\r\n") as file:
        file.write(text)


if __name__ == "__main__":
    main()
