"""Imports a tab-separated file with Mnemosyne's own importer, headless, into a fresh data
folder, and compares every card Mnemosyne then holds with the expected cards.

usage: mnemosyne_read_back.py IMPORT_FILE EXPECTED_FILE DATA_FOLDER
"""
import os
import sys

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

from mnemosyne.script import Mnemosyne  # noqa: E402


def main():
    import_file, expected_file, data_folder = sys.argv[1:4]
    with open(expected_file, encoding="utf-8") as expected:
        wanted = [tuple(line.rstrip("\n").split("\t")) for line in expected]
    mnemosyne = Mnemosyne(data_folder)
    try:
        tsv = [f for f in mnemosyne.component_manager.all("file_format")
               if type(f).__name__ == "Tsv"]
        if len(tsv) != 1:
            print("Mnemosyne offers no tab-separated import")
            return 1
        tsv[0].do_import(import_file)
        held = mnemosyne.database().con.execute(
            "select question, answer from cards order by _id").fetchall()
    finally:
        mnemosyne.finalise()
    print("Mnemosyne holds %d cards:" % len(held))
    for question, answer in held:
        print("  %s\t%s" % (question, answer))
    if [tuple(card) for card in held] != wanted:
        print("expected %d cards:" % len(wanted))
        for question, answer in wanted:
            print("  %s\t%s" % (question, answer))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
