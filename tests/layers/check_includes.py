# SPDX-License-Identifier: MIT
"""Holds the code to its layers: every #include "..." between two folders of
src/ must be one that docs/architecture.md allows, and the document's
diagram must draw the order its tables give.

    python3 tests/layers/check_includes.py [ROOT]

ROOT is the source tree (default: the one this script lies in). The rules
come from the section "The layers" of ROOT/docs/architecture.md, so that the
document and the check cannot drift apart:

- its first table lists every folder of src/, from the top, with the folders
  each one uses; a folder may only use folders listed below it;
- its second table names single edges: a file (or a pattern of files) that
  may include a header (or a pattern of headers) its folder's row does not
  give it. A file's unit test (thing_test.cc beside thing.cc) may include
  what the file may;
- its diagram (mermaid) draws the folders' edges: a solid arrow for a use
  that the first table allows, so that the arrows reach what the table
  reaches, and a dotted one for each named edge of the program's code.

Prints one line per fault, naming the file and line, and exits 1 when there
is any; 0, with a line of what was checked, when there is none."""

import fnmatch
import os
import re
import sys

SECTION = "## The layers"
DOCUMENT = os.path.join("docs", "architecture.md")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".cc", ".h", ".h.in")
NOTHING = ("", "-", "—", "nothing")


class Fault(Exception):
    pass


def cells(line):
    """The cells of a markdown table row, with their backticks kept."""
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


def quoted(cell):
    """The `names` in a cell, in order."""
    return re.findall(r"`([^`]+)`", cell)


def section_lines(document_path):
    try:
        with open(document_path, encoding="utf-8") as f:
            lines = f.read().split("\n")
    except OSError as e:
        raise Fault("%s: cannot be read (%s)" % (document_path, e.strerror))
    start = None
    for i, line in enumerate(lines):
        if line.strip() == SECTION:
            start = i + 1
        elif start is not None and line.startswith("## "):
            return list(enumerate(lines[start:i], start + 1))
    if start is None:
        raise Fault('%s: no section "%s"' % (document_path, SECTION[3:]))
    return list(enumerate(lines[start:], start + 1))


def tables(numbered):
    """The section's tables: lists of (line number, cells), the header first."""
    found, current = [], []
    for number, line in numbered:
        if line.lstrip().startswith("|"):
            if not re.match(r"^\s*\|[\s:|-]+\|\s*$", line):
                current.append((number, cells(line)))
        elif current:
            found.append(current)
            current = []
    if current:
        found.append(current)
    return found


def mermaid(numbered):
    body, inside = [], False
    for number, line in numbered:
        if line.strip().startswith("```mermaid"):
            inside = True
        elif inside and line.strip().startswith("```"):
            return body
        elif inside:
            body.append((number, line))
    return body


class Layers:
    def __init__(self, root):
        self.root = root
        self.document = os.path.join(root, DOCUMENT)
        numbered = section_lines(self.document)
        found = tables(numbered)
        if len(found) < 2:
            raise Fault("%s: the section needs the table of folders and the table of named "
                        "edges" % self.document)
        self.faults = []
        self.read_folders(found[0])
        self.read_named(found[1])
        self.diagram = mermaid(numbered)

    def where(self, number):
        return "%s:%d" % (DOCUMENT, number)

    def read_folders(self, table):
        header = [c.lower() for c in table[0][1]]
        if "folder" not in header or "uses" not in header:
            raise Fault("%s: the first table needs the columns folder and uses"
                        % self.where(table[0][0]))
        folder_at, uses_at = header.index("folder"), header.index("uses")
        self.order = []       # folders, from the top
        self.uses = {}        # folder -> folders it may use
        self.row_line = {}
        for number, row in table[1:]:
            names = quoted(row[folder_at])
            if len(names) != 1:
                self.faults.append("%s: a row names no folder" % self.where(number))
                continue
            folder = names[0].rstrip("/")
            if folder in self.uses:
                self.faults.append("%s: %s has a second row" % (self.where(number), folder))
                continue
            used = row[uses_at] if uses_at < len(row) else ""
            self.order.append(folder)
            self.uses[folder] = [u.rstrip("/") for u in quoted(used)]
            self.row_line[folder] = number
            if not self.uses[folder] and used.strip() not in NOTHING:
                self.faults.append("%s: the uses of %s name no folder" % (self.where(number), folder))
        rank = {folder: i for i, folder in enumerate(self.order)}
        for folder in self.order:
            for used in self.uses[folder]:
                if used not in rank:
                    self.faults.append("%s: %s uses %s, which has no row"
                                       % (self.where(self.row_line[folder]), folder, used))
                elif rank[used] <= rank[folder]:
                    self.faults.append("%s: %s uses %s, which is not below it"
                                       % (self.where(self.row_line[folder]), folder, used))
        for folder in self.order:
            if not os.path.isdir(os.path.join(self.root, folder)):
                self.faults.append("%s: %s is no folder of the tree"
                                   % (self.where(self.row_line[folder]), folder))

    def read_named(self, table):
        header = [c.lower() for c in table[0][1]]
        if "file" not in header or "includes" not in header:
            raise Fault("%s: the second table needs the columns file and includes"
                        % self.where(table[0][0]))
        file_at, includes_at = header.index("file"), header.index("includes")
        self.named = []  # (line, file pattern, include pattern)
        for number, row in table[1:]:
            files = quoted(row[file_at])
            headers = quoted(row[includes_at]) if includes_at < len(row) else []
            if not files or not headers:
                self.faults.append("%s: a named edge needs a file and what it includes"
                                   % self.where(number))
                continue
            for f in files:
                for h in headers:
                    self.named.append((number, f, h))

    def folder_of(self, path):
        """The folder (from the root) a file of src/ belongs to."""
        return os.path.dirname(path)

    def named_edge(self, path, included):
        """The named edge that lets the file include the header, or None."""
        tested = re.sub(r"_test\.cc$", ".cc", path)
        for edge in self.named:
            number, files, headers = edge
            if not fnmatch.fnmatchcase(included, headers):
                continue
            if fnmatch.fnmatchcase(path, files) or fnmatch.fnmatchcase(tested, files):
                return edge
        return None


def source_files(root):
    for directory, subdirectories, names in os.walk(os.path.join(root, "src")):
        subdirectories.sort()
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(directory, name), root)


def header_exists(root, included):
    path = os.path.join(root, "src", included)
    return os.path.isfile(path) or os.path.isfile(path + ".in")


def check_includes(layers):
    faults, used_named, between = [], set(), 0
    folders_seen = set()
    for path in source_files(layers.root):
        folder = layers.folder_of(path)
        folders_seen.add(folder)
        with open(os.path.join(layers.root, path), encoding="utf-8", errors="replace") as f:
            lines = f.read().split("\n")
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            included = m.group(1)
            if "/" not in included and os.path.isfile(os.path.join(layers.root, folder, included)):
                continue
            target = "src/" + os.path.dirname(included)
            if target == folder and header_exists(layers.root, included):
                continue
            edge = layers.named_edge(path, included)
            if edge is not None:
                used_named.add(edge)
                between += 1
                continue
            if not header_exists(layers.root, included):
                faults.append('%s:%d: includes "%s", which is no header of src/'
                              % (path, number, included))
                continue
            between += 1
            if folder not in layers.uses:
                continue  # said once below, for the folder
            if target not in layers.uses[folder]:
                faults.append('%s:%d: includes "%s": %s may not use %s (%s, The layers)'
                              % (path, number, included, folder, target, DOCUMENT))
    for folder in sorted(folders_seen - set(layers.uses)):
        faults.append("%s: the folder %s has no row in the table of folders (%s, The layers)"
                      % (folder, folder, DOCUMENT))
    for edge in layers.named:
        if edge not in used_named and "*" not in edge[1]:
            faults.append("%s: the named edge %s -> %s is used by no include"
                          % (layers.where(edge[0]), edge[1], edge[2]))
    return faults, between


def closure(edges, nodes):
    reach = {n: set() for n in nodes}
    for a, b in edges:
        reach.setdefault(a, set()).add(b)
    changed = True
    while changed:
        changed = False
        for a in reach:
            more = set()
            for b in reach[a]:
                more |= reach.get(b, set())
            if not more <= reach[a]:
                reach[a] |= more
                changed = True
    return reach


NODE = re.compile(r'(\w+)\s*\[\s*"?\s*(src/[^<"\]\s]+)')
LABEL = re.compile(r"(\w+)\s*\[[^\]]*\]")
SOLID = re.compile(r"^(.+?)\s*-->\s*(?:\|[^|]*\|\s*)?(.+)$")
DOTTED = re.compile(r'^(.+?)\s*-\.(?:\s*"[^"]*"\s*\.)?->\s*(.+)$')


def ids(text):
    return [part.strip().split("[")[0].strip() for part in text.split("&")]


def check_diagram(layers):
    if not layers.diagram:
        return ["%s: the section has no mermaid diagram" % DOCUMENT]
    faults, folder_of_node, solid, dotted = [], {}, set(), set()
    statements = []
    for number, line in layers.diagram:
        for m in NODE.finditer(line):
            folder_of_node[m.group(1)] = m.group(2).rstrip("/")
        statements.append((number, LABEL.sub(r"\1", line).strip()))
    for number, text in statements:
        for pattern, into in ((DOTTED, dotted), (SOLID, solid)):
            m = pattern.match(text)
            if not m:
                continue
            for a in ids(m.group(1)):
                for b in ids(m.group(2)):
                    if a not in folder_of_node or b not in folder_of_node:
                        faults.append("%s:%d: the arrow %s -> %s joins a node that names no "
                                      "folder" % (DOCUMENT, number, a, b))
                        continue
                    into.add((folder_of_node[a], folder_of_node[b], number))
            break
    drawn = set(folder_of_node.values())
    for folder in layers.order:
        if folder not in drawn:
            faults.append("%s: the diagram does not draw %s" % (DOCUMENT, folder))
    allowed = {(a, b) for a in layers.uses for b in layers.uses[a]}
    for a, b, number in sorted(solid):
        if (a, b) not in allowed:
            faults.append("%s:%d: the diagram draws %s -> %s, which the table of folders does "
                          "not allow" % (DOCUMENT, number, a, b))
    drawn_reach = closure({(a, b) for a, b, _ in solid}, layers.order)
    table_reach = closure(allowed, layers.order)
    for folder in layers.order:
        for missing in sorted(table_reach[folder] - drawn_reach.get(folder, set())):
            faults.append("%s: the diagram does not lead from %s to %s, as the table of folders "
                          "does" % (DOCUMENT, folder, missing))
    named = set()
    for _, files, headers in layers.named:
        if "*" in files or files.endswith("_test.cc"):
            continue
        named.add((os.path.dirname(files), "src/" + os.path.dirname(headers)))
    dotted_pairs = {(a, b) for a, b, _ in dotted}
    for a, b in sorted(named - dotted_pairs):
        faults.append("%s: the diagram draws no dotted arrow %s -> %s for its named edges"
                      % (DOCUMENT, a, b))
    for a, b in sorted(dotted_pairs - named):
        faults.append("%s: the diagram draws a dotted arrow %s -> %s that no named edge gives"
                      % (DOCUMENT, a, b))
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    root = os.path.abspath(root)
    try:
        layers = Layers(root)
    except Fault as e:
        print(e)
        return 1
    faults = list(layers.faults)
    include_faults, between = check_includes(layers)
    faults += include_faults
    faults += check_diagram(layers)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("%d includes between the %d folders of src/, each one the layers allow"
          % (between, len(layers.order)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
