#!/usr/bin/env python3
"""The layer check fails on the includes and links that break the layers
(the loops between subsystems first of all) and passes a tree that keeps
them. Each case is a small tree with the repository's own table.

Usage: check_layers_test.py SOURCE_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(SOURCE_DIR, "scripts", "check-layers")
TABLE = os.path.join(SOURCE_DIR, "cmake", "layers.txt")

# A tree that keeps the layers: the reader on notes and the engine, the
# windows on their models.
CLEAN = {
    "view/reader/find_text_model.h": '#include "notes/notes_database.h"\n#include "view/render/layout.h"\n',
    "view/render/layout.h": '#include "titles/title.h"\n',
    "view/qt/find_text_dlg.h": '#include <QDialog>\n#include "view/reader/find_text_model.h"\n',
    "notes/notes_database.h": '#include "titles/title.h"\n',
    "notes/qt/annotation_dialog.cpp": '#include <QDialog>\n#include "notes/notes_database.h"\n',
    "titles/title.h": '#include "platform/files.h"\n',
    "platform/files.h": "#include <string>\n",
    "platform/json_writer.h": "#include <ostream>\n",
    "apps/shelvane/shelvane_cli.cpp": '#include "platform/json_writer.h"\n',
    "export/book_reader.cpp": '#include "platform/png_signature.h"\n',
}

# (what the case breaks, files added to the clean tree, a table line
# replaced or added, text the report must hold)
CASES = [
    ("the reader's notes include the reader's Find model",
     {"notes/qt/find_text_dlg.h": '#include "view/reader/find_text_model.h"\n'}, None,
     "notes/qt may not include view/reader"),
    ("the annotation dialog includes the engine",
     {"notes/qt/annotation_dialog.cpp": '#include "view/render/layout.h"\n'}, None,
     "notes/qt may not include view/render"),
    ("Shelvane includes qtitle's JSON writer",
     {"apps/shelvane/shelvane_cli.cpp": '#include "tools/qtitle/json.h"\n', "tools/qtitle/json.h": ""}, None,
     "apps/shelvane may not include tools/qtitle"),
    ("the export includes the maker",
     {"export/book_reader.cpp": '#include "maker/png_writer.h"\n', "maker/png_writer.h": ""}, None,
     "export may not include maker"),
    ("the notes include the reader",
     {"notes/notes_database.h": '#include "view/reader/find_text_model.h"\n'}, None,
     "notes may not include view/reader"),
    ("a core folder includes Qt",
     {"view/reader/find_text_model.h": "#include <QString>\n"}, None,
     "view/reader may not use Qt"),
    ("the table lets notes/qt use the reader again",
     {}, ("notes/qt:", "notes/qt: Qt view/reader notes titles platform/qt platform"),
     "loop between subsystems: notes -> view -> notes"),
    ("the table lets notes/qt use the engine again",
     {}, ("notes/qt:", "notes/qt: Qt view/render notes titles platform/qt platform"),
     "loop between subsystems: notes -> view -> notes"),
    ("the table lets two folders use each other",
     {}, ("view/render:", "view/render: view/reader titles platform"),
     "loop between folders"),
    ("the table names a folder it does not list",
     {}, ("titles:", "titles: platform nowhere"),
     "titles uses nowhere"),
]


def make_tree(root, files, table_line=None):
    os.makedirs(os.path.join(root, "cmake"))
    with open(TABLE, encoding="utf-8") as f:
        lines = f.read().splitlines()
    if table_line:
        start, text = table_line
        lines = [text if l.startswith(start) else l for l in lines]
    with open(os.path.join(root, "cmake", "layers.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def run_check(root):
    return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, timeout=60)


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_clean_tree_passes(self):
        make_tree(self.dir, CLEAN)
        result = run_check(self.dir)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("layering: ok", result.stdout)

    def test_broken_layers_fail(self):
        for what, files, table_line, expected in CASES:
            with self.subTest(what):
                root = os.path.join(self.dir, str(CASES.index((what, files, table_line, expected))))
                make_tree(root, {**CLEAN, **files}, table_line)
                result = run_check(root)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(expected, result.stdout)

    def test_repository_passes(self):
        result = run_check(SOURCE_DIR)
        self.assertEqual(result.returncode, 0, result.stdout)


# A CMake project of two folders whose targets link each other's way.
LINK_PROJECT = """cmake_minimum_required(VERSION 3.20)
project(LayerLinks NONE)
include({layers})
add_subdirectory(platform)
add_subdirectory(titles)
add_subdirectory(view/render)
{extra}
quorvel_check_layers()
"""


class CMakeLinksTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def configure(self, links, extra=""):
        make_tree(self.dir, {})
        with open(os.path.join(self.dir, "CMakeLists.txt"), "w") as f:
            f.write(LINK_PROJECT.format(layers=os.path.join(SOURCE_DIR, "cmake", "Layers.cmake"), extra=extra))
        for folder, (name, deps) in links.items():
            os.makedirs(os.path.join(self.dir, folder), exist_ok=True)
            with open(os.path.join(self.dir, folder, "CMakeLists.txt"), "w") as f:
                f.write(f"add_library({name} INTERFACE)\n")
                if deps:
                    f.write(f"target_link_libraries({name} INTERFACE {deps})\n")
        return subprocess.run(["cmake", "-S", self.dir, "-B", os.path.join(self.dir, "build")],
                              capture_output=True, text=True, timeout=120)

    def test_links_down_pass(self):
        result = self.configure({"platform": ("p", ""), "titles": ("t", "p"), "view/render": ("r", "t p")})
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_link_up_fails(self):
        result = self.configure({"platform": ("p", ""), "view/render": ("r", "p"), "titles": ("t", "r p")})
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("t (titles) may not link r (view/render)", result.stderr)

    def test_qt_in_core_fails(self):
        result = self.configure({"platform": ("p", "Qt6::Widgets"), "titles": ("t", "p"), "view/render": ("r", "t")})
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("p (platform) may not link Qt: Qt6::Widgets", result.stderr)


if __name__ == "__main__":
    unittest.main()
