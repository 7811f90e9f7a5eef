#!/usr/bin/env python3
"""The longest functions of the tree's C++ outside tests/: scripts/longest_functions.py [ROOT] [COUNT]

A function's length is its lines from the first line of its head (template line and return type
included) to its closing brace, both included, blank and comment lines inside included; the second
figure leaves out the blank and comment-only lines. Comments and
literals are blanked out first; the scan walks namespaces, classes and structs, and takes a brace as a
function's body where the text before it ends a parameter list (after const, noexcept, override, a
trailing return type or a constructor's initialisers). Lambdas count as part of the function holding
them; a lambda in a table or variable initialiser is not counted on its own.
"""
import re
import subprocess
import sys
from pathlib import Path


def blank_out(text):
    """Comments, string and character literals as spaces, newlines kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():  # a digit separator: 10'000
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(" " * (min(j + 1, n) - i))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


CONTAINER = re.compile(r"\b(namespace|class|struct|union|enum)\b|\bextern\s*$")
FUNCTION_END = re.compile(r"\)\s*(const|noexcept|override|final|mutable|&|&&|\s|->[^;{}=]*)*$")
INIT_LIST = re.compile(r"\)\s*(noexcept\s*)?:(?!:)")


def matching(text, i):
    depth = 0
    for j in range(i, len(text)):
        if text[j] == "{":
            depth += 1
        elif text[j] == "}":
            depth -= 1
            if depth == 0:
                return j
    return len(text) - 1


def name_of(head):
    m = re.search(r"([~\w:<>]+|operator\s*\S+)\s*\(", head)
    return m.group(1) if m else head.strip()[:40]


def functions(text):
    """(name, first line, last line) of every function body at namespace or class level."""
    found, i, head_start = [], 0, 0
    stack = []  # the container bodies open around i
    while i < len(text):
        c = text[i]
        if c in ";}":
            if c == "}" and stack:
                stack.pop()
            head_start = i + 1
        elif c == "{":
            head = text[head_start:i]
            flat = " ".join(head.split())
            if INIT_LIST.search(flat) and re.search(r"\w\s*$", flat):
                i = matching(text, i) + 1  # a member's braces in a constructor's initialisers
                continue
            if CONTAINER.search(flat) and "(" not in flat.split("{")[0].split(":")[0] and "=" not in flat:
                stack.append(i)
                head_start = i + 1
            elif "(" in flat and "=" not in re.sub(r"operator\s*\S+|[=!<>]=|\[[^\]]*\]", "", flat.split("(")[0]) \
                    and (FUNCTION_END.search(flat) or INIT_LIST.search(flat)) \
                    and not re.match(r"(if|for|while|switch|catch|do)\b", flat):
                end = matching(text, i)
                lead = len(head) - len(head.lstrip())
                first = text.count("\n", 0, head_start + lead) + 1
                last = text.count("\n", 0, end) + 1
                found.append((name_of(flat), first, last))
                i = end + 1
                head_start = i
                continue
            else:
                i = matching(text, i) + 1  # an initialiser, a table: not a function
                head_start = i
                continue
        elif c == "#" and text[:i].rstrip(" \t").endswith(("\n", "")) and (i == 0 or text[i - 1] in " \t\n"):
            j = i  # a preprocessor line (continued lines included)
            while j < len(text) and (text[j] != "\n" or text[j - 1] == "\\"):
                j += 1
            i = j
            head_start = i
            continue
        i += 1
    return found


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    files = [p for p in root.rglob("*") if p.suffix in (".cpp", ".hpp", ".h", ".c")
             and not {"tests", "build", ".git"} & set(p.relative_to(root).parts)]
    rows = []
    for p in files:
        text = blank_out(p.read_text(errors="replace"))
        lines = text.split("\n")
        for name, first, last in functions(text):
            code = sum(1 for l in lines[first - 1:last] if l.strip())
            rows.append((last - first + 1, code, f"{p.relative_to(root)}:{first}", name))
    rows.sort(key=lambda r: (-r[0], r[2]))
    print("lines  code  function  where")
    for length, code, where, name in rows[:count]:
        print(f"{length:5d} {code:5d}  {name}  {where}")


if __name__ == "__main__":
    main()
