#!/usr/bin/env python3
"""Checks that each language's guide in the help document can be found and
read, and renders its first page as a PNG.

Usage: first_pages.py PDF OUTPUT_FOLDER SOURCE...

For each source, the first page whose extracted text holds the source's
title (the "# " line) is that guide's first page; it must come after the
previous guide's, its text must be extractable (so the reader's search and
copy work, for Chinese through the embedded font's Unicode map), and every
font that draws non-Latin text must be embedded. The page is written as
OUTPUT_FOLDER/help-LANGUAGE-page1.png with pdftoppm (poppler-utils).
"""

import os
import subprocess
import sys


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def title_of(source):
    with open(source, encoding="utf-8") as text:
        for line in text:
            if line.startswith("# "):
                return line[2:].strip()
    sys.exit(f"{source} has no title")


def language_of(source):
    return "zh-CN" if source.endswith(".zh-CN.md") else "en"


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: first_pages.py PDF OUTPUT_FOLDER SOURCE...")
    pdf, folder, sources = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(folder, exist_ok=True)
    pages = int(next(line.split()[1] for line in run("pdfinfo", pdf).splitlines()
                     if line.startswith("Pages:")))
    texts = [run("pdftotext", "-f", str(page), "-l", str(page), pdf, "-")
             for page in range(1, pages + 1)]
    failures = []
    previous = 0
    for source in sources:
        title = title_of(source)
        first = next((page for page in range(previous + 1, pages + 1)
                      if title in texts[page - 1]), None)
        if first is None:
            failures.append(f"no page after page {previous} shows the title {title!r}")
            continue
        previous = first
        png = os.path.join(folder, f"help-{language_of(source)}-page1")
        run("pdftoppm", "-f", str(first), "-l", str(first), "-r", "80", "-png",
            "-singlefile", pdf, png)
        print(f"{title}: page {first}, {png}.png")
    # pdffonts: name type... emb sub uni; the standard fonts need no embedding.
    for line in run("pdffonts", pdf).splitlines()[2:]:
        fields = line.split()
        if fields[0] in ("Helvetica", "Helvetica-Bold", "Courier"):
            continue
        emb, uni = fields[-5], fields[-3]
        if emb != "yes" or uni != "yes":
            failures.append(f"font {fields[0]} is not embedded with a Unicode map: {line}")
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
