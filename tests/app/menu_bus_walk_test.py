#!/usr/bin/env python3
"""Every entry of the real program's menu bar picked through the desktop's accessibility bus, as a screen
reader's user or a test tool picks it. Started as "make run" starts it (a fresh root, the sample played),
each entry that can be picked is activated there in turn and shows what it does: a window or a box comes
up, or the main window does what the entry says (a check mark turns over, a toolbar grows, the layout is the
shipped one again). What opened is closed with the close request a window manager sends, and the program
answers on the bus again before the next entry. A greyed entry is listed with the reason the bus gives
for it.
The program runs an entry's command after its answer to the bus: a box the entry opens never runs its loop
inside the bus's call, where the toolkit's bridge, asked about a key pressed in the box, waited on the bus
that the call held ("Not Responding"). So each window an entry shows gets a key pressed in it, and the
program answers on the bus, and has answered the activation, while the window is still open. The activation
is sent from a connection of its own all the same, so that a held call fails the walk instead of hanging it.
No entry takes the program online on this root: the web services are unset on a fresh root (the entries
for them say so in a box), and the error reports' server, the one address the program knows of its own, is
pointed at a refused local port, as the map server is (tests/app/program_root.sh).
What an entry does is looked at again once the program has done all it queued for it (its main thread waits
for the next event): a command that runs after the bus's answer may still open a box, and a modal window
hidden by its close may still run its loop, in which the program refuses the main window's entries. After
the walk, a check entry is picked while a box is open: it is refused, and its mark must show so once the box
is closed.
Run inside a session bus of its own (dbus-run-session) on a display of its own.
  menu_bus_walk_test.py <repository> <quordesk_sample_log> <quordesk>"""
import os
import shutil
import sys
import tempfile
import threading
import time

import dbus
from Xlib import X, XK, display, error, protocol
from Xlib.ext import xtest

from bus_session import (ACTION, CHECKED, ENTRY_ROLES, SENSITIVE, SHOWING, Bus, fail, has, joined, program_root,
                         start, stop, until)

# Entries left out, with why.
SKIPPED = {'File > Exit': 'ends the program'}
# Entries that change the main window instead of opening one (besides the check entries, whose mark turns
# over): the start of their path and what they do.
MAIN_WINDOW_EFFECTS = [
    ('File > Recent Log files > ', 'reopen'),
    ('View > ToolBars > Add tool > ', 'toolbar grows'),
    ('View > Reset Toolbar Layout', 'toolbars back'),
    ('View > Full screen', 'full screen'),
    ('View > Reset Layout', 'main window 1024 x 768'),
    ('View > Clear log window', 'log cleared'),
]
# What each effect is, for the record of the run.
EFFECT_TEXT = {
    'reopen': 'the log is opened again: the menus built from its description are built anew',
    'toolbar grows': 'the tool is put at the end of its toolbar: the toolbars take more room',
    'toolbars back': 'the Flags toolbar, hidden through its View > ToolBars entry first, comes back with '
                     'every other toolbar',
    'full screen': 'the main window takes the whole screen without its menus, and back',
    'main window 1024 x 768': 'the main window is put at 1024 x 768 in the screen\'s corner',
    'log cleared': 'the Log tab is emptied (its text is not on the bus: only the program\'s answer is seen)',
    'toggle': 'the check mark turns over, and back when picked again',
}
BOUND = 60.0
# The poll calls the toolkit's loop waits in, on this machine.
POLL_CALLS = {'x86_64': ('7', '271'), 'aarch64': ('73',)}.get(os.uname().machine, ())


class Screen:
    """The X display's top-level windows, as a window manager sees them, and its close request."""

    def __init__(self):
        self.d = display.Display()
        # Windows that close while they are looked at are simply gone.
        self.d.set_error_handler(lambda *args: None)
        self.root = self.d.screen().root
        self.protocols = self.d.intern_atom('WM_PROTOCOLS')
        self.delete = self.d.intern_atom('WM_DELETE_WINDOW')
        self.net_name = self.d.intern_atom('_NET_WM_NAME')
        self.utf8 = self.d.intern_atom('UTF8_STRING')

    def shown(self):
        """The shown top-level windows, bottom first; menus and tooltips (override-redirect) left out."""
        windows = []
        for window in self.root.query_tree().children:
            try:
                attributes = window.get_attributes()
            except error.XError:
                continue
            if attributes.map_state == X.IsViewable and not attributes.override_redirect:
                windows.append(window.id)
        return windows

    def geometry(self, wid):
        """x, y, width, height of a top-level window."""
        try:
            g = self.d.create_resource_object('window', wid).get_geometry()
            return g.x, g.y, g.width, g.height
        except error.XError:
            return None

    def covered(self, wid):
        """Whether the window covers the whole screen (the toolkit makes it a pixel larger than the screen
        where no window manager takes the request)."""
        place = self.geometry(wid)
        width, height = self.size()
        return bool(place) and place[0] <= 0 and place[1] <= 0 and place[0] + place[2] >= width and \
            place[1] + place[3] >= height

    def size(self):
        g = self.root.get_geometry()
        return g.width, g.height

    def title(self, wid):
        window = self.d.create_resource_object('window', wid)
        try:
            name = window.get_full_property(self.net_name, self.utf8)
            return name.value.decode('utf-8', 'replace') if name else str(window.get_wm_name() or '')
        except error.XError:
            return ''

    def exists(self, wid):
        """Whether the window is still on the display, shown or hidden."""
        try:
            self.d.create_resource_object('window', wid).get_attributes()
            return True
        except error.XError:
            return False

    def press_key(self, wid):
        """A key pressed and let go in the window as the keyboard gives it (Shift, which changes nothing)."""
        try:
            self.d.set_input_focus(wid, X.RevertToParent, X.CurrentTime)
        except error.XError:
            return
        code = self.d.keysym_to_keycode(XK.string_to_keysym('Shift_L'))
        xtest.fake_input(self.d, X.KeyPress, code)
        xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()

    def close(self, wid):
        """What a window manager sends when the user closes the window."""
        window = self.d.create_resource_object('window', wid)
        event = protocol.event.ClientMessage(window=window, client_type=self.protocols,
                                             data=(32, [self.delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=0)
        self.d.flush()


class Menus:
    """The menu bar's entries on the bus by their path ("View > Editors > Gauge Groups Editor"). Loading a
    log builds some menus again, with new objects: a path is looked up again when its object has gone."""

    def __init__(self, bus, program):
        self.bus = bus
        self.program = program
        self.entries = {}
        self.frame = None
        self.bar = None

    def load(self):
        bus = self.bus
        entries = {}

        def find_bar(ref, depth):
            for kid in bus.children(ref):
                role = bus.role(kid)
                if role == 'frame' and depth == 0:
                    self.frame = kid
                if role == 'menu bar':
                    return kid
                if depth < 6 and role not in ENTRY_ROLES:
                    found = find_bar(kid, depth + 1)
                    if found:
                        return found
            return None

        def collect(ref, path):
            for kid in bus.children(ref):
                role = bus.role(kid)
                name = bus.name(kid)
                if role == 'menu':
                    collect(kid, path + [name])
                elif role in ENTRY_ROLES:
                    entries[' > '.join(path + [name])] = (kid, role)

        try:
            bar = find_bar(self.program, 0)
            if not bar:
                return None
            collect(bar, [])
        except dbus.DBusException:
            return None
        if len(entries) <= 50:
            return None
        self.bar = bar
        self.entries = entries
        return entries

    def ref(self, path):
        """The entry's object now, or None when the menus no longer have it."""
        if path in self.entries:
            ref = self.entries[path][0]
            try:
                if self.bus.name(ref, timeout=BOUND * 2) == path.split(' > ')[-1]:
                    return ref
            except dbus.DBusException:
                pass
        if not until(self.load, BOUND):
            return None
        return self.entries[path][0] if path in self.entries else None

    def role(self, path):
        return self.entries[path][1]


class Press:
    """One activation sent through the bus without waiting on its answer, which comes once the entry's
    action (and any modal window it opened) has ended."""

    def __init__(self, address, ref):
        self.done = threading.Event()
        self.answer = None

        def run():
            try:
                connection = dbus.bus.BusConnection(address)
                self.answer = bool(connection.get_object(ref[0], ref[1], introspect=False).DoAction(
                    0, dbus_interface=ACTION, timeout=600))
                connection.close()
            except dbus.DBusException as e:
                self.answer = 'refused: ' + e.get_dbus_message()
            self.done.set()

        threading.Thread(target=run, daemon=True).start()


def main():
    repo, tool, program = (os.path.abspath(arg) for arg in sys.argv[1:4])
    work = tempfile.mkdtemp()
    app = None
    try:
        sample = program_root(work, repo, program, tool)
        root = work + '/root'
        logs = root + '/logs'
        # The error reports' server at a refused local port (see above); the rest of the settings as the
        # first start has them.
        with open(root + '/config/v7azu.cfg', 'a') as settings:
            settings.write('[errorreport]\nserver=http://127.0.0.1:9/\n')
        with open(root + '/config/maps.xml', 'w') as maps:
            maps.write('<?xml version="1.0" encoding="UTF-8"?>\n<MapsConfig>\n'
                       '  <MapServer title="Local" url="http://127.0.0.1:9">\n'
                       '    <Layer title="streets" server="http://127.0.0.1:9/%zoom/%x/%y.png" '
                       'cachedir="%quordocuments%/tiles/local" imagetype="wxBITMAP_TYPE_PNG"/>\n'
                       '  </MapServer>\n</MapsConfig>\n')
        app = start(work, ['-play', sample], 'out.txt')
        bus = until(lambda: Bus(), 30)
        if not bus:
            fail('no accessibility bus in the session (at-spi2-core, scripts/install-deps.sh)')
        program_ref = joined(bus, app, work, 'out.txt', logs)
        menus = Menus(bus, program_ref)
        if not until(menus.load, 90, 0.5):
            fail('the bus lists no menu bar of fifty entries or more', logs)
        screen = Screen()

        def main_window():
            tops = screen.shown()
            return tops if len(tops) == 1 else None

        # The start's own toasts go before the walk begins; then the main window is the only one shown.
        tops = until(main_window, BOUND)
        if not tops:
            fail('besides the main window, the start leaves %s shown' %
                 [screen.title(w) for w in screen.shown()[1:]], logs)
        main = tops[0]
        started = time.monotonic()

        def settled():
            """The program's main thread waits in the toolkit's poll for the next event: what it queued
            behind an event (a menu command runs after the bus's answer) has run, as the toolkit runs queued
            work only when no event waits, and never waits while work is queued (it polls without a wait).
            A wait on one descriptor is another's (the bus library waiting for an answer), not the loop's,
            which always waits on its wake-up and the display at least. Where the call cannot be read, the
            program counts as settled."""
            try:
                with open('/proc/%d/task/%d/syscall' % (app.pid, app.pid)) as call:
                    fields = call.read().split()
            except OSError:
                return True
            if not POLL_CALLS:
                return True
            return len(fields) > 3 and fields[0] in POLL_CALLS and int(fields[2], 16) >= 2 and \
                int(fields[3], 16) != 0

        def answers():
            """The program answers on the bus again: no action of an entry holds it any longer."""
            try:
                bus.states(menus.frame, timeout=BOUND * 2)
                return True
            except dbus.DBusException:
                return False

        def new_windows():
            return [w for w in screen.shown() if w != main]

        boxes = []

        def read_box(title, path):
            """A message box among the shown windows is read as a screen reader reads it: its caption, its
            message and its buttons must all be on the bus."""
            try:
                tops = [ref for ref in bus.children(program_ref)
                        if bus.name(ref) == title and bus.has(ref, SHOWING)]
                drawn = [ref for ref in tops if bus.role(ref) == 'alert' or bus.description(ref)]
                for top in drawn:
                    faults = bus.box_faults(top)
                    if faults:
                        fail('%s: the box "%s" on the bus: %s' % (path, title, '; '.join(faults)), logs)
                    boxes.append(title)
            except dbus.DBusException:
                pass

        def close_all(seen, activation=None, path=None):
            """Closes every window besides the main one, the newest first, as their user would; their titles
            go into `seen`. Fails when one stays open. With the activation that showed them, a key is pressed
            in each first, and the program must have answered the activation and answer on the bus again
            while the window is open."""
            for _ in range(20):
                windows = new_windows()
                if not windows:
                    return
                appeared = [False]
                for wid in reversed(windows):
                    if appeared[0]:
                        break
                    if activation:
                        title = screen.title(wid)
                        screen.press_key(wid)
                        if not activation.done.wait(BOUND) or not answers():
                            fail('%s: with "%s" open and a key pressed in it, the program does not answer on '
                                 'the bus (the activation\'s answer: %s)' %
                                 (path, title, activation.answer if activation.done.is_set() else 'none yet'),
                                 logs)
                    seen.append(screen.title(wid))
                    read_box(seen[-1], path)
                    screen.close(wid)
                    asked = [time.monotonic()]

                    def gone():
                        # A window that is finishing its work (a save running on a loaded machine) refuses
                        # the close until it is done: its user asks again, as here every two seconds.
                        shown = screen.shown()
                        if wid not in shown:
                            return True
                        # What it opens as it ends (its result's box, which holds every other window
                        # until it is answered) is closed first, as its user would: the windows are
                        # listed again.
                        if any(w != main and w not in windows for w in shown):
                            appeared[0] = True
                            return True
                        if time.monotonic() - asked[0] > 2.0:
                            asked[0] = time.monotonic()
                            screen.close(wid)
                        return False

                    if not until(gone, BOUND, 0.05):
                        fail('the window "%s" stays open after its close request' % screen.title(wid), logs)
                    if appeared[0]:
                        break
            fail('windows keep opening: %s' % seen, logs)

        def toolbars():
            """x and width of each shown toolbar: the panels of the main window right under its menus."""
            try:
                bar = bus.extents(menus.bar)
                found = []
                for ref, role in bus.walk(menus.frame):
                    if role != 'panel':
                        continue
                    x, y, w, h = bus.extents(ref)
                    if bar[1] + bar[3] <= y <= bar[1] + bar[3] + 8 and 16 <= h <= 48 and w >= 16:
                        found.append((x, w))
                return sorted(found)
            except dbus.DBusException:
                return None

        # The toolbars as the start lays them out: the same on two looks a second apart.
        looks = []

        def laid_out():
            looks.append(toolbars())
            return len(looks) > 1 and looks[-1] and looks[-1] == looks[-2] and looks[-1]

        shipped = until(laid_out, BOUND, 1.0)
        if not shipped:
            fail('the bus shows no toolbar under the main window\'s menus', logs)

        def press(path, effect, label):
            """Activates the entry and waits until what it does has happened: a window shown (then closed)
            or its effect on the main window; gives the titles of the windows it showed."""
            ref = menus.ref(path)
            if not ref:
                fail('the entry %s has gone from the menus' % path, logs)
            seen = []
            activation = Press(bus.address, ref)
            end = time.monotonic() + BOUND
            while True:
                if new_windows():
                    close_all(seen, activation, path)
                # The bus is free to be asked only once the entry's action has ended.
                if activation.done.is_set() and not new_windows():
                    try:
                        if effect(ref, seen):
                            break
                    except dbus.DBusException:
                        # The program did not answer in time (a box shown late, a loaded machine): it is
                        # asked again, after any new window is closed.
                        pass
                if time.monotonic() > end:
                    fail('%s: %s within %d s (shown: %s, the bus\'s answer: %s)' %
                         (path, label() if callable(label) else label, BOUND, seen or 'nothing',
                          activation.answer), logs)
                time.sleep(0.05)
            if not activation.done.wait(BOUND * 2) or not answers():
                fail('%s: the program does not answer on the bus again' % path, logs)
            if activation.answer is not True:
                fail('%s: the bus did not activate the entry (%s)' % (path, activation.answer), logs)
            # The command may run after the effect was seen (the mark turns as the entry is picked): once
            # the program has done all it queued, a box it opened is closed, and the effect must hold.
            while True:
                if not until(settled, BOUND * 2, 0.01):
                    fail('%s: the program never waits for the next event' % path, logs)
                if not new_windows():
                    break
                close_all(seen, activation, path)
            try:
                holds = effect(ref, seen)
            except dbus.DBusException:
                holds = until(lambda: effect(ref, seen), BOUND)
            if not holds:
                fail('%s: once the program has done all the entry asked for, %s (shown: %s)' %
                     (path, label() if callable(label) else label, seen or 'nothing'), logs)
            return seen

        def checked_is(to):
            return lambda ref, seen: has(bus.states(ref), CHECKED) == to

        skipped, greyed, shown, effects = [], [], [], []
        windows = 0
        for path in list(menus.entries):
            if path in SKIPPED:
                skipped.append('%s (%s)' % (path, SKIPPED[path]))
                continue
            # A window an entry opened late, after its action had ended, belongs to it.
            late = []
            close_all(late)
            if late:
                windows += len(late)
                shown.append('(late, after the entry before) %s' % late)
            ref = menus.ref(path)
            if not ref:
                fail('the entry %s has gone from the menus' % path, logs)
            states = bus.states(ref)
            if not has(states, SENSITIVE):
                greyed.append((path, bus.description(ref)))
                continue
            kind = next((effect for start_of_path, effect in MAIN_WINDOW_EFFECTS
                         if path.startswith(start_of_path)), None)
            if menus.role(path) == 'check menu item':
                kind = 'toggle'
            if kind == 'toggle':
                was = has(states, CHECKED)
                seen = press(path, checked_is(not was), 'the check mark does not turn over')
                seen += press(path, checked_is(was), 'the check mark does not turn back')
            elif kind == 'reopen':
                def reopened(ref, seen):
                    try:
                        bus.name(ref)
                        return False
                    except dbus.DBusException:
                        return bool(until(menus.load, BOUND))

                seen = press(path, reopened, 'the menus are not built anew')
            elif kind == 'toolbar grows':
                before = toolbars()

                def grown(ref, seen):
                    now = toolbars()
                    return now and sum(w for _, w in now) > sum(w for _, w in before)

                seen = press(path, grown, 'no toolbar grows')
            elif kind == 'toolbars back':
                hidden = 'View > ToolBars > Flags'
                seen = press(hidden, checked_is(False), 'the Flags toolbar\'s check mark does not go')

                def back(ref, seen):
                    now = toolbars()
                    return now and len(now) == len(shipped) and has(bus.states(menus.ref(hidden)), CHECKED)

                seen += press(path, back, lambda: 'the hidden toolbar does not come back (toolbars %s, at '
                                                  'the start %s)' % (toolbars(), shipped))
            elif kind == 'full screen':
                place = screen.geometry(main)

                def whole_screen(ref, seen):
                    return screen.covered(main) and not bus.has(menus.bar, SHOWING)

                def back(ref, seen):
                    return screen.geometry(main) == place and bus.has(menus.bar, SHOWING)

                def menus_shown():
                    return 'shown' if bus.has(menus.bar, SHOWING) else 'hidden'

                seen = press(path, whole_screen, lambda: 'the main window does not take the whole screen (it '
                             'lies at %s, its menus %s)' % (screen.geometry(main), menus_shown()))
                seen += press(path, back, lambda: 'the main window does not come back from the full screen '
                              'to %s (it lies at %s, its menus %s)' % (place, screen.geometry(main),
                                                                       menus_shown()))
            elif kind == 'main window 1024 x 768':
                seen = press(path, lambda ref, seen: screen.geometry(main)[2:] == (1024, 768),
                             lambda: 'the main window is not put at 1024 x 768 (it lies at %s)' %
                             (screen.geometry(main),))
            elif kind == 'log cleared':
                seen = press(path, lambda ref, seen: True, '')
            else:
                seen = press(path, lambda ref, seen: bool(seen), 'no window or box shows')
            windows += len(seen)
            if kind:
                effects.append('%s: %s' % (path, EFFECT_TEXT[kind]))
            shown.append('%s: %s' % (path, ', '.join('"%s"' % t for t in seen) if seen else '-'))
            print('  activated: ' + shown[-1], flush=True)

        # A check entry picked while a box is open: the program refuses it (a modal box holds the main
        # window), and once the box is closed the mark shows what the program holds, as before the pick.
        entry, box_entry = 'View > Group > Main', 'File > QuorDeskInfo'
        held = has(bus.states(menus.ref(entry)), CHECKED)
        opening = Press(bus.address, menus.ref(box_entry))
        box = until(new_windows, BOUND, 0.05)
        if not box or not opening.done.wait(BOUND):
            fail('%s shows no box' % box_entry, logs)
        picked = Press(bus.address, menus.ref(entry))
        if not picked.done.wait(BOUND) or not answers():
            fail('%s picked while the box of %s is open: the program does not answer on the bus' %
                 (entry, box_entry), logs)
        turned = has(bus.states(menus.ref(entry)), CHECKED) != held
        for wid in reversed(box):
            screen.close(wid)
            if not until(lambda: not screen.exists(wid), BOUND, 0.02):
                fail('the box of %s stays after its close request' % box_entry, logs)
        if not until(settled, BOUND * 2, 0.01) or not answers():
            fail('the program does not answer on the bus after the box of %s' % box_entry, logs)
        if has(bus.states(menus.ref(entry)), CHECKED) != held:
            fail('%s picked while a box was open: the program did nothing, yet its mark shows %s' %
                 (entry, 'checked' if not held else 'unchecked'), logs)
        print('menu bus walk: %s picked while the box of %s was open: refused, its mark %s (the toolkit '
              'had turned it: %s)' % (entry, box_entry, 'checked' if held else 'unchecked', turned))

        if app.poll() is not None:
            fail('the program ended during the walk', logs)
        print('menu bus walk: %d entries activated through the bus, %d windows and boxes shown and closed, '
              '%d skipped, %d greyed, in %.0f s' %
              (len(shown), windows, len(skipped), len(greyed), time.monotonic() - started))
        print('menu bus walk: %d message boxes read on the bus (caption, message, buttons): %s' %
              (len(boxes), ', '.join('"%s"' % t for t in sorted(set(boxes)))))
        for line in effects:
            print('  effect: ' + line)
        for line in skipped:
            print('  skipped: ' + line)
        for path, reason in greyed:
            print('  greyed: %s (reason on the bus: %s)' % (path, reason or 'none given'))
    finally:
        if app:
            stop(app)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
