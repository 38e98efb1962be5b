#!/usr/bin/env python3
"""Checks that the product names every language key through texts/text_keys.h.

The language-file test holds each key of that header to the shipped files; a
key written as a literal where a text is looked up would escape it. Prints
every lookup whose key is a string literal, and every name of the header that
the English file lacks, and exits 1 if there is one.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
product = ["app", "ui", "jobs", "panel", "settings", "texts", "scanner", "models", "device", "frame"]
header = root / "texts" / "text_keys.h"
# The lookups and the helpers that take a key: LangText, WindowText,
# ShowErrorText, LanguageTexts::Get, ReadLangValue (key second), the settings
# window's SetItemText (key third) and the panel catalogue's Quiet and Loud.
literal_key = re.compile(
    r'\b(?:LangText|WindowText|ShowErrorText|\.Get)\(\s*"'
    r'|\bReadLangValue\([^,;]+,\s*"'
    r'|\bSetItemText\([^,;]+,[^,;]+,\s*"'
    r'|\b(?:Quiet|Loud)\(\s*\d+\s*,\s*"'
)

faults = []
for folder in product:
    for path in sorted((root / folder).rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in literal_key.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            faults.append(f"{path.relative_to(root)}:{line}: a language key written as a literal; "
                          "name it in texts/text_keys.h")

english = (root / "lang" / "ResENG.ini").read_text(encoding="cp1252")
section = re.search(r"^\[Language\]\s*$(.*?)(?=^\[|\Z)", english, re.M | re.S)
if not section:
    sys.exit("lang/ResENG.ini has no section [Language]")
keys = {m.group(1).lower() for m in re.finditer(r"^([^;=\s][^=]*?)\s*=", section.group(1), re.M)}
for name in re.findall(r'constexpr char k\w+\[\] = "([^"]+)";', header.read_text(encoding="utf-8")):
    if name.lower() not in keys:
        faults.append(f"texts/text_keys.h: {name} is looked up but lang/ResENG.ini lacks it")
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
