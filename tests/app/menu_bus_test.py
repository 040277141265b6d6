#!/usr/bin/env python3
"""The real program as a screen reader or a test tool meets it on the desktop's accessibility bus. Started
as "make run" starts it (a fresh root, the sample played), every entry of its menu bar is listed there with
its name and whether it can be picked. Started on a log that is not there, its message box says so on the
bus, and its OK button, pressed through the bus, closes it; the program goes on.
The entries are activated through the bus one by one in menu_bus_walk_test.py.
Run inside a session bus of its own (dbus-run-session) on a display.
  menu_bus_test.py <repository> <quordesk_sample_log> <quordesk>"""
import os
import shutil
import sys
import tempfile

import dbus

from bus_session import ENTRY_ROLES, JOIN_BOUND, SENSITIVE, SHOWING, Bus, fail, joined, program_root, start, stop, until


def main():
    repo, tool, program = (os.path.abspath(arg) for arg in sys.argv[1:4])
    work = tempfile.mkdtemp()
    app = None
    try:
        sample = program_root(work, repo, program, tool)
        root = work + '/root'
        app = start(work, ['-play', sample], 'out.txt')
        logs = root + '/logs'
        bus = until(lambda: Bus(), 30)
        if not bus:
            fail('no accessibility bus in the session (at-spi2-core, scripts/install-deps.sh)')
        program_on_bus = bus.program
        program_ref = joined(bus, app, work, 'out.txt', logs)

        # The menu bar of the main window, once the start has built every menu.
        def menu_entries():
            for ref, role in bus.walk(program_ref):
                if role == 'menu bar':
                    entries = [(r, bus.name(r), bus.has(r, SENSITIVE)) for r, kind in bus.walk(ref)
                               if kind in ENTRY_ROLES]
                    return entries if len(entries) > 50 else None
            return None

        entries = until(menu_entries, 90)
        if not entries:
            fail('the bus lists no menu bar of fifty entries or more', logs)
        unnamed = [ref for ref, name, _ in entries if not name.strip()]
        if unnamed:
            fail('%d menu entries have no name on the bus' % len(unnamed))
        greyed = [name for _, name, sensitive in entries if not sensitive]
        print('menu bus walk: %d entries, %d greyed' % (len(entries), len(greyed)))
        for name in greyed:
            print('  greyed: ' + name)

        stop(app)

        # A box of the start, read and answered through the bus.
        missing = work + '/gone.quorlog'
        app = start(work, ['-play', missing], 'out2.txt')

        def box():
            # The program of the first start may still be listed for a moment after its end.
            try:
                ref = program_on_bus()
                tops = bus.children(ref) if ref else []
            except dbus.DBusException:
                return None
            for top in tops:
                try:
                    # The program's message box: an alert that tells its message as its description.
                    if bus.role(top) != 'alert' or not bus.has(top, SHOWING) or not bus.description(top):
                        continue
                    buttons = [kid for kid, role in bus.walk(top) if role == 'push button']
                    if buttons:
                        return top, buttons
                except dbus.DBusException:
                    continue
            return None

        found = until(box, JOIN_BOUND)
        if not found:
            fail('the start on a missing log showed no box with buttons on the bus', logs)
        top, buttons = found
        text = bus.description(top)
        faults = bus.box_faults(top)
        if faults:
            fail('the box on the bus: ' + '; '.join(faults))
        if 'does not exist' not in text or 'gone.quorlog' not in text:
            fail('the box tells the bus "%s", not that the log is missing' % text)
        # Read by the bus, the box asks the toolkit nothing it cannot answer (a sanitizer build stops at the
        # first such assertion, inside the bus's own call).
        with open(os.path.join(work, 'out2.txt'), errors='replace') as out:
            asserted = [line.rstrip() for line in out if 'assertion failed' in line]
        if asserted:
            fail('reading the box on the bus, the program logged: ' + '; '.join(asserted[:3]))
        ok = [ref for ref in buttons if bus.name(ref) == 'OK']
        if not ok:
            fail('the box lists no OK button on the bus: %s' % [bus.name(ref) for ref in buttons])
        if bus.act(ok[0]) != 'press':
            fail('the bus could not press the box\'s OK button')
        if not until(lambda: box() is None, 60):
            fail('the box stayed open after its OK button was pressed through the bus', logs)
        if app.poll() is not None:
            fail('the program ended when its box was answered through the bus', logs)
        print('menu bus walk: the box "%s" read and closed by its OK button through the bus' %
              text.splitlines()[0])
    finally:
        if app:
            stop(app)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
