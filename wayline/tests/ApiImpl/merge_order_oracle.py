#!/usr/bin/env python3
"""The merge order of search results, for the combined-search tests.

Reads lines "class<TAB>name" (UTF-8) from stdin and prints their indexes in
the order the merge gives them: lower class first, then the folded name
(characters below U+2000 case-folded, decomposed and stripped of their
marks; others as they are), a shorter name before a longer one it begins.
Python's sorted() is stable: equal keys keep their input order.
"""
import sys
import unicodedata


def fold(name):
    out = []
    for ch in name:
        if ord(ch) >= 0x2000:
            out.append(ch)
            continue
        for d in unicodedata.normalize("NFD", ch.casefold()):
            if not unicodedata.combining(d):
                out.append(d)
    return "".join(out)


def main():
    keys = []
    for line in sys.stdin.read().splitlines():
        cls, name = line.split("\t", 1)
        keys.append((int(cls), fold(name)))
    for i in sorted(range(len(keys)), key=lambda i: keys[i]):
        print(i)


if __name__ == "__main__":
    main()
