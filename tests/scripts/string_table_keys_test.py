#!/usr/bin/env python3
"""Every text the direct-to-disc and disc-tray printing windows look up in the product's string
table ("vosk") is in the shipped English table, so a translation made from that table covers
them all. Usage: string_table_keys_test.py SOURCE_ROOT"""
import glob
import json
import os
import re
import sys

# The sources whose texts are looked up in the "vosk" table, and the helpers there that take a
# table key as their first argument.
SOURCES = ["discprint/*.cpp", "discprint/ui/*.cpp", "printing/CCDLabelFlashDiscCheck.cpp",
           "printing/CCDTrayPrinters.cpp", "printing/ui/CCDPrintViewController.cpp",
           "printing/ui/CCDCalibrationController.cpp", "printing/ui/CCDPrintCommands.cpp",
           "printing/ui/CCDDirectDiscOutput.cpp"]
HELPERS = ["vosk", "withEllipsis", "caption"]

LITERAL = r'"(?:[^"\\\n]|\\.)*"'
CALL = re.compile(r'\b(FTLocalizedString|' + '|'.join(HELPERS) + r')\s*\(\s*((?:' + LITERAL + r'\s*)+)(?:,\s*"(\w+)")?')
ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "'": "'"}


def decode(literals):
    text = ""
    for literal in re.findall(LITERAL, literals):
        body, i = literal[1:-1], 0
        while i < len(body):
            c = body[i]
            if c != "\\":
                text += c
                i += 1
            elif body[i + 1] == "u":
                text += chr(int(body[i + 2:i + 6], 16))
                i += 6
            else:
                text += ESCAPES[body[i + 1]]
                i += 2
    return text


def main(root):
    with open(os.path.join(root, "resources/strings/vosk.json"), encoding="utf-8") as f:
        table = json.load(f)
    missing, seen = [], 0
    for pattern in SOURCES:
        for path in sorted(glob.glob(os.path.join(root, pattern))):
            with open(path, encoding="utf-8") as f:
                source = f.read()
            for match in CALL.finditer(source):
                function, literals, table_name = match.groups()
                if function == "FTLocalizedString" and table_name != "vosk":
                    continue
                seen += 1
                key = decode(literals)
                if key not in table:
                    missing.append("%s: %r" % (os.path.relpath(path, root), key))
    if seen < 100:
        print("only %d look-ups found: the scan no longer reads the sources" % seen)
        return 1
    for line in missing:
        print("not in resources/strings/vosk.json:", line)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
