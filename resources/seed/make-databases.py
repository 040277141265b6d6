#!/usr/bin/env python3
"""Makes the SQLite databases shipped in resources/config from their SQL sources beside this script.

    make-databases.py          write resources/config/<name>.db for every <name>.sql here
    make-databases.py --check  exit 1 when a shipped database does not hold what its source makes
    make-databases.py --build SOURCE TARGET
                               write the database that the SQL file SOURCE makes to TARGET (the build
                               makes the databases that are not shipped this way)

The databases are the program's data (the program opens them, never creates their tables); their sources
are what a change is made and reviewed in.
"""
import os
import sqlite3
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = os.path.join(HERE, "..", "config")


def sources():
    return sorted(f for f in os.listdir(HERE) if f.endswith(".sql"))


def dump(connection):
    return "\n".join(connection.iterdump())


def built(source):
    connection = sqlite3.connect(":memory:")
    with open(os.path.join(HERE, source), encoding="utf-8") as sql:
        connection.executescript(sql.read())
    return connection


def write(source, target=None):
    target = target or os.path.join(TARGET, source[:-4] + ".db")
    temp = target + ".tmp"
    if os.path.exists(temp):
        os.remove(temp)
    memory = built(source)
    disk = sqlite3.connect(temp)
    memory.backup(disk)
    disk.execute("vacuum")
    disk.close()
    os.replace(temp, target)
    print(os.path.relpath(target))


def check(source):
    target = os.path.join(TARGET, source[:-4] + ".db")
    if not os.path.exists(target):
        print(f"{os.path.relpath(target)}: missing", file=sys.stderr)
        return False
    shipped = sqlite3.connect(f"file:{target}?mode=ro", uri=True)
    same = dump(shipped) == dump(built(source))
    shipped.close()
    if not same:
        print(f"{os.path.relpath(target)}: differs from {source}", file=sys.stderr)
    return same


def main():
    if sys.argv[1:] == ["--check"]:
        results = [check(s) for s in sources()]
        return 0 if results and all(results) else 1
    if len(sys.argv) == 4 and sys.argv[1] == "--build":
        write(os.path.abspath(sys.argv[2]), sys.argv[3])
        return 0
    if sys.argv[1:]:
        print(__doc__, file=sys.stderr)
        return 2
    for source in sources():
        write(source)
    return 0


if __name__ == "__main__":
    sys.exit(main())
