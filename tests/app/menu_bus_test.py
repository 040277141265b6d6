#!/usr/bin/env python3
"""The real program as a screen reader or a test tool meets it on the desktop's accessibility bus. Started
as "make run" starts it (a fresh root, the sample played), every entry of its menu bar is listed there with
its name and whether it can be picked. Started on a log that is not there, its message box says so on the
bus, and its OK button, pressed through the bus, closes it; the program goes on.
The entries are not activated through the bus one by one: the toolkit runs a menu entry's action inside its
answer to the bus, so an entry that opens a modal window (most of them) holds the program's side of the bus
until that window is closed, and nothing could close it through the bus. The walk that activates every
entry runs in the program's own process (FirstStartMenuWalkTest).
Run inside a session bus of its own (dbus-run-session) on a display.
  menu_bus_test.py <repository> <quordesk_sample_log> <quordesk>"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import dbus

ACC = 'org.a11y.atspi.Accessible'
PROPS = 'org.freedesktop.DBus.Properties'
# Bits of the state set (AtspiStateType).
SENSITIVE, SHOWING = 24, 25


def fail(message, log_dir=None):
    print('FAIL: ' + message, file=sys.stderr)
    if log_dir and os.path.isdir(log_dir):
        for name in sorted(os.listdir(log_dir)):
            if name.startswith('filelog-'):
                with open(os.path.join(log_dir, name), errors='replace') as log:
                    print(''.join(log.readlines()[-30:]), file=sys.stderr)
    sys.exit(1)


def until(condition, seconds=60.0):
    """The condition's first true value within the bound, else None; a loaded machine stretches it."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    return None


class Bus:
    def __init__(self):
        address = dbus.SessionBus().get_object('org.a11y.Bus', '/org/a11y/bus').GetAddress(
            dbus_interface='org.a11y.Bus')
        self.bus = dbus.bus.BusConnection(address)

    def obj(self, ref):
        return self.bus.get_object(ref[0], ref[1], introspect=False)

    def name(self, ref):
        return str(self.obj(ref).Get(ACC, 'Name', dbus_interface=PROPS))

    def description(self, ref):
        return str(self.obj(ref).Get(ACC, 'Description', dbus_interface=PROPS))

    def role(self, ref):
        return str(self.obj(ref).GetRoleName(dbus_interface=ACC))

    def children(self, ref):
        return [(str(n), str(p)) for n, p in self.obj(ref).GetChildren(dbus_interface=ACC)]

    def has(self, ref, state):
        words = self.obj(ref).GetState(dbus_interface=ACC)
        return bool(int(words[state // 32]) & (1 << (state % 32)))

    def act(self, ref):
        """Runs the object's first action; gives its name, empty where it has none or it failed."""
        action = self.obj(ref)
        name = str(action.GetName(0, dbus_interface='org.a11y.atspi.Action'))
        return name if action.DoAction(0, dbus_interface='org.a11y.atspi.Action') else ''

    def walk(self, ref, depth=0):
        """Every object below `ref` (itself first) with its role; objects that go while walked are left out."""
        try:
            role = self.role(ref)
            kids = self.children(ref) if depth < 40 else []
        except dbus.DBusException:
            return
        yield ref, role
        for kid in kids:
            yield from self.walk(kid, depth + 1)


def stop(app):
    """Ends the program as the desktop's log-out does, and for good where it does not end within the bound."""
    if app.poll() is not None:
        return
    app.terminate()
    try:
        app.wait(60)
    except subprocess.TimeoutExpired:
        app.kill()
        app.wait()


def main():
    repo, tool, program = (os.path.abspath(arg) for arg in sys.argv[1:4])
    work = tempfile.mkdtemp()
    app = None
    try:
        # The program beside its read-only files, as the build folder holds it after "make run".
        os.makedirs(work + '/app')
        os.symlink(program, work + '/app/quordesk')
        shutil.copytree(repo + '/resources/config', work + '/app/config')
        os.symlink(repo + '/resources/graphics', work + '/app/graphics')
        root = work + '/root'
        sample = subprocess.run(['bash', repo + '/scripts/first-run.sh', root, tool], check=True,
                                capture_output=True, text=True).stdout.strip().splitlines()[-1]
        # The toolkit joins the bus unless told not to (NO_AT_BRIDGE=1), as a desktop session may tell it.
        env = dict(os.environ, QUORDIR_RW=root, NO_AT_BRIDGE='0')
        with open(work + '/out.txt', 'w') as out:
            app = subprocess.Popen([work + '/app/quordesk', '-play', sample], env=env, stdout=out,
                                   stderr=subprocess.STDOUT)
        logs = root + '/logs'
        bus = until(lambda: Bus(), 30)
        if not bus:
            fail('no accessibility bus in the session (at-spi2-core, scripts/install-deps.sh)')
        registry = ('org.a11y.atspi.Registry', '/org/a11y/atspi/accessible/root')

        def program_on_bus():
            for ref in bus.children(registry):
                if bus.name(ref) == 'quordesk':
                    return ref
            return None

        program_ref = until(program_on_bus, 90)
        if not program_ref:
            fail('the program never came onto the accessibility bus', logs)

        # The menu bar of the main window, once the start has built every menu.
        def menu_entries():
            for ref, role in bus.walk(program_ref):
                if role == 'menu bar':
                    entries = [(r, bus.name(r), bus.has(r, SENSITIVE)) for r, kind in bus.walk(ref)
                               if kind in ('menu item', 'check menu item', 'radio menu item')]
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
        with open(work + '/out2.txt', 'w') as out:
            app = subprocess.Popen([work + '/app/quordesk', '-play', missing], env=env, stdout=out,
                                   stderr=subprocess.STDOUT)

        def box():
            # The program of the first start may still be listed for a moment after its end.
            try:
                ref = program_on_bus()
                tops = bus.children(ref) if ref else []
            except dbus.DBusException:
                return None
            for top in tops:
                try:
                    # The program's message box: a window that tells its message as its description.
                    if bus.role(top) not in ('dialog', 'frame') or not bus.has(top, SHOWING) or \
                            not bus.description(top):
                        continue
                    buttons = [kid for kid, role in bus.walk(top) if role == 'push button']
                    if buttons:
                        return top, buttons
                except dbus.DBusException:
                    continue
            return None

        found = until(box, 90)
        if not found:
            fail('the start on a missing log showed no box with buttons on the bus', logs)
        top, buttons = found
        text = bus.description(top)
        if 'does not exist' not in text or 'gone.quorlog' not in text:
            fail('the box tells the bus "%s", not that the log is missing' % text)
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
