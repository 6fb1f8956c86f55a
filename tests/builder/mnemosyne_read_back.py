"""Imports a file with one of Mnemosyne's own importers (Tsv, the tab-separated one, unless
another is named, such as Anki2 for an Anki package), headless, into a fresh data folder,
and compares every card Mnemosyne then holds with the expected cards.

usage: mnemosyne_read_back.py IMPORT_FILE EXPECTED_FILE DATA_FOLDER [IMPORTER]

IMPORT_FILE may name several files joined by ':', imported in turn into the same folder.

EXPECTED_FILE: for Tsv, one "question<TAB>answer" line per card; for Anki2, a JSON list of
[fact id (the note's guid), first field, second field (null when empty), tags] per card.
"""
import json
import os
import sys

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")

from mnemosyne.script import Mnemosyne  # noqa: E402


def main():
    import_file, expected_file, data_folder = sys.argv[1:4]
    importer = sys.argv[4] if len(sys.argv) > 4 else "Tsv"
    with open(expected_file, encoding="utf-8") as expected:
        if importer == "Anki2":
            wanted = [tuple(card) for card in json.load(expected)]
        else:
            wanted = [tuple(line.rstrip("\n").split("\t")) for line in expected]
    mnemosyne = Mnemosyne(data_folder)
    try:
        formats = [f for f in mnemosyne.component_manager.all("file_format")
                   if type(f).__name__ == importer]
        if len(formats) != 1:
            print("Mnemosyne offers no importer named %s" % importer)
            return 1
        for each_file in import_file.split(":"):
            formats[0].do_import(each_file)
        if importer == "Anki2":
            # The facts' fields as the package's notes held them, and each card's tags:
            # the deck's name and the note's tags.
            held = mnemosyne.database().con.execute(
                """select f.id,
                          (select value from data_for_fact d
                           where d._fact_id = c._fact_id and d.key = '0'),
                          (select value from data_for_fact d
                           where d._fact_id = c._fact_id and d.key = '1'),
                          c.tags
                   from cards c join facts f on f._id = c._fact_id order by c._id""").fetchall()
        else:
            held = mnemosyne.database().con.execute(
                "select question, answer from cards order by _id").fetchall()
    finally:
        mnemosyne.finalise()
    print("Mnemosyne holds %d cards:" % len(held))
    for card in held:
        print("  " + "\t".join(repr(value) for value in card))
    if [tuple(card) for card in held] != wanted:
        print("expected %d cards:" % len(wanted))
        for card in wanted:
            print("  " + "\t".join(repr(value) for value in card))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
