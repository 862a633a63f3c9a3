# SPDX-License-Identifier: MIT
"""The check of the layers sees what it is there for: includes planted
against the order in a scratch copy of the tree, and a document whose
tables or diagram no longer agree, each fail it with the file and line.

    python3 tests/layers/test_check_includes.py"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.abspath(os.path.join(HERE, "..", ".."))
CHECK = os.path.join(HERE, "check_includes.py")
DOCUMENT = os.path.join("docs", "architecture.md")


class ScratchTree:
    """src/ and the document, copied where they can be spoiled."""

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="velmora-layers.")
        shutil.copytree(os.path.join(TREE, "src"), os.path.join(self.root, "src"))
        os.mkdir(os.path.join(self.root, "docs"))
        shutil.copy(os.path.join(TREE, DOCUMENT), os.path.join(self.root, DOCUMENT))
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.root)

    def plant_include(self, path, included):
        """Adds the include after the file's first one; its line number."""
        full = os.path.join(self.root, path)
        with open(full, encoding="utf-8") as f:
            lines = f.read().split("\n")
        at = next(i for i, line in enumerate(lines) if line.startswith("#include")) + 1
        lines.insert(at, '#include "%s"' % included)
        with open(full, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        return at + 1

    def edit_document(self, old, new):
        full = os.path.join(self.root, DOCUMENT)
        with open(full, encoding="utf-8") as f:
            text = f.read()
        if old not in text:
            raise AssertionError("the document no longer holds %r" % old)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new, 1))

    def check(self):
        run = subprocess.run([sys.executable, CHECK, self.root], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, universal_newlines=True, timeout=120)
        return run.returncode, run.stdout


class PlantedIncludes(unittest.TestCase):
    def test_the_copy_itself_passes(self):
        with ScratchTree() as tree:
            status, output = tree.check()
        self.assertEqual(status, 0, output)

    def test_an_include_against_the_order_fails_with_its_file_and_line(self):
        cases = [
            # (file, what it includes, what the check must say)
            ("src/menu/menu_store.cc", "selector/menu_box.h", "src/menu may not use src/selector"),
            ("src/screen/console.cc", "platform/host/terminal/terminal.h",
             "src/screen may not use src/platform/host/terminal"),
            ("src/platform/host/terminal/terminal.cc", "platform/host/host_start.h",
             "src/platform/host/terminal may not use src/platform/host"),
            ("src/platform/host/base/write_all.cc", "platform/host/mapping/encoding.h",
             "src/platform/host/base may not use src/platform/host/mapping"),
            ("src/vlm/vlm_options.cc", "driver/paths.h", "src/vlm may not use src/driver"),
            # A named edge is the named file's alone.
            ("src/menu/menu_store.cc", "driver/paths.h", "src/menu may not use src/driver"),
            ("src/selector/text_style.cc", "driver/screen_size.h",
             "src/selector may not use src/driver"),
            # The in-memory binding is for the unit tests only.
            ("src/platform/machine.cc", "platform/memory/memory_host.h",
             "src/platform may not use src/platform/memory"),
            ("src/errors/messages.cc", "errors/no_such_header.h", "which is no header of src/"),
        ]
        for path, included, said in cases:
            with self.subTest(path=path, included=included), ScratchTree() as tree:
                line = tree.plant_include(path, included)
                status, output = tree.check()
                self.assertEqual(status, 1, output)
                self.assertIn('%s:%d: includes "%s"' % (path, line, included), output)
                self.assertIn(said, output)

    def test_what_the_rules_allow_passes(self):
        cases = [
            ("src/driver/paths.cc", "menu/menu_store.h"),        # down the order
            ("src/check/menu_check.cc", "driver/screen_size.h"),  # the checker stands on the driver
            ("src/selector/menu_box_test.cc", "platform/memory/memory_disk.h"),
            # A unit test may include what the file it tests may.
            ("src/menu/menu_reader_test.cc", "driver/paths.h"),
        ]
        for path, included in cases:
            with self.subTest(path=path, included=included), ScratchTree() as tree:
                tree.plant_include(path, included)
                status, output = tree.check()
                self.assertEqual(status, 0, output)


class SpoiledDocument(unittest.TestCase):
    def test_tables_and_diagram_that_disagree_fail(self):
        cases = [
            # (text of the document, what it becomes, what the check must say)
            ("| `src/menu` | the menu store and the menu file reader | `src/platform` |",
             "| `src/menu` | the menu store and the menu file reader | `src/platform`, "
             "`src/selector` |",
             "src/menu uses src/selector, which is not below it"),
            ("  host --> mapping\n", "",
             "the diagram does not lead from src/platform/host to src/platform/host/mapping"),
            ("  menu --> platform\n", "  menu --> platform\n  menu --> screen\n",
             "the diagram draws src/menu -> src/screen, which the table of folders does not "
             "allow"),
            ('  selector -. "screen_size.h" .-> driver\n', "",
             "the diagram draws no dotted arrow src/selector -> src/driver"),
            ("| `src/batch/batch_writer.cc` | `driver/paths.h` |",
             "| `src/batch/batch_store.cc` | `driver/paths.h` |",
             "the named edge src/batch/batch_store.cc -> driver/paths.h is used by no include"),
            ("| `src/version` |", "| `src/versions` |", "src/versions is no folder of the tree"),
        ]
        for old, new, said in cases:
            with self.subTest(said=said), ScratchTree() as tree:
                tree.edit_document(old, new)
                status, output = tree.check()
                self.assertEqual(status, 1, output)
                self.assertIn(said, output)

    def test_a_folder_without_a_row_fails(self):
        with ScratchTree() as tree:
            os.mkdir(os.path.join(tree.root, "src", "extra"))
            with open(os.path.join(tree.root, "src", "extra", "extra.h"), "w") as f:
                f.write('#include "platform/machine.h"\n')
            status, output = tree.check()
        self.assertEqual(status, 1, output)
        self.assertIn("the folder src/extra has no row", output)


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=1).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun > 0 else 1)
