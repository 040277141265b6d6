"""What the tests of the real program on the desktop's accessibility bus share: the bus as a client sees it,
the program started as "make run" starts it beside its read-only files on a fresh root, and waits with a
bound. Used by menu_bus_test.py and menu_bus_walk_test.py, which run inside a session bus of their own
(dbus-run-session) on a display."""
import os
import shutil
import subprocess
import sys
import time

import dbus

ACC = 'org.a11y.atspi.Accessible'
ACTION = 'org.a11y.atspi.Action'
COMPONENT = 'org.a11y.atspi.Component'
TEXT = 'org.a11y.atspi.Text'
PROPS = 'org.freedesktop.DBus.Properties'
REGISTRY = ('org.a11y.atspi.Registry', '/org/a11y/atspi/accessible/root')
# Bits of the state set (AtspiStateType).
CHECKED, SENSITIVE, SHOWING = 4, 24, 25
# The roles of the menu entries one can pick.
ENTRY_ROLES = ('menu item', 'check menu item', 'radio menu item')


def fail(message, log_dir=None):
    print('FAIL: ' + message, file=sys.stderr)
    if log_dir and os.path.isdir(log_dir):
        for name in sorted(os.listdir(log_dir)):
            if name.startswith('filelog-'):
                with open(os.path.join(log_dir, name), errors='replace') as log:
                    print(''.join(log.readlines()[-30:]), file=sys.stderr)
    sys.exit(1)


def until(condition, seconds=60.0, step=0.2):
    """The condition's first true value within the bound, else None; a loaded machine stretches it."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return None


# How long the started program may take to join the bus: its start on a fresh root, which on two cold
# processors beside another CI run's tests took more than 90 s.
JOIN_BOUND = 300


def joined(bus, app, work, out_name, log_dir):
    """The program's application object once it has joined the bus; fails, saying which, where the program
    ended first or the bound passed (with the tail of its output and of its log)."""
    end = time.monotonic() + JOIN_BOUND
    while time.monotonic() < end:
        ref = bus.program()
        if ref:
            return ref
        if app.poll() is not None:
            break
        time.sleep(0.2)
    with open(os.path.join(work, out_name), errors='replace') as out:
        print(''.join(out.readlines()[-30:]), file=sys.stderr)
    if app.poll() is not None:
        fail('the program ended (status %d) before it came onto the accessibility bus' % app.returncode,
             log_dir)
    fail('the program never came onto the accessibility bus within %d s' % JOIN_BOUND, log_dir)


class Bus:
    """The accessibility bus of the session, as a screen reader reaches it."""

    def __init__(self):
        self.address = dbus.SessionBus().get_object('org.a11y.Bus', '/org/a11y/bus').GetAddress(
            dbus_interface='org.a11y.Bus')
        self.bus = dbus.bus.BusConnection(self.address)

    def obj(self, ref):
        return self.bus.get_object(ref[0], ref[1], introspect=False)

    def name(self, ref, timeout=25.0):
        return str(self.obj(ref).Get(ACC, 'Name', dbus_interface=PROPS, timeout=timeout))

    def description(self, ref):
        return str(self.obj(ref).Get(ACC, 'Description', dbus_interface=PROPS))

    def role(self, ref):
        return str(self.obj(ref).GetRoleName(dbus_interface=ACC))

    def children(self, ref):
        return [(str(n), str(p)) for n, p in self.obj(ref).GetChildren(dbus_interface=ACC)]

    def states(self, ref, timeout=25.0):
        """The object's state set as one number of AtspiStateType bits."""
        words = self.obj(ref).GetState(dbus_interface=ACC, timeout=timeout)
        return int(words[0]) | (int(words[1]) << 32)

    def has(self, ref, state):
        return bool(self.states(ref) & (1 << state))

    def text(self, ref):
        """The object's whole text, read through its text interface as a screen reader reads it."""
        return str(self.obj(ref).GetText(0, -1, dbus_interface=TEXT))

    def action_names(self, ref):
        action = self.obj(ref)
        count = int(action.Get(ACTION, 'NActions', dbus_interface=PROPS))
        return [str(action.GetName(i, dbus_interface=ACTION)) for i in range(count)]

    def box_faults(self, top):
        """What a screen reader misses in a message box of the program: the box is an alert named by its
        caption, whose message stands in a label it reads through the text interface, and whose buttons
        each have their press action. Empty where the box is whole on the bus."""
        faults = []
        if self.role(top) != 'alert':
            faults.append('its role is "%s", not alert' % self.role(top))
        if not self.name(top).strip():
            faults.append('it has no name')
        below = list(self.walk(top))
        labels = [ref for ref, role in below if role == 'label']
        texts = [self.text(ref) for ref in labels]
        # The drawn box tells its message as its description too; the toolkit's own box only in labels.
        message = self.description(top)
        if not any(t.strip() and (t == message or not message) for t in texts):
            faults.append('no label reads its message "%s" (labels: %s)' % (message, texts))
        # A screen reader's magnifier and its pointer follow a text to where the bus places it: inside the
        # box, where the text is drawn.
        bx, by, bw, bh = self.extents(top)
        for ref, text in zip(labels, texts):
            x, y, w, h = self.extents(ref)
            if w <= 0 or h <= 0 or x < bx or y < by or x + w > bx + bw or y + h > by + bh:
                faults.append('its label "%s" lies at %d,%d %dx%d, outside the box at %d,%d %dx%d' %
                              (text.splitlines()[0] if text else '', x, y, w, h, bx, by, bw, bh))
        buttons = [ref for ref, role in below if role == 'push button']
        if not buttons:
            faults.append('it lists no button')
        for ref in buttons:
            if self.action_names(ref) != ['press']:
                faults.append('its button "%s" cannot be pressed' % self.name(ref))
        return faults

    def extents(self, ref):
        """x, y, width, height on the screen."""
        return tuple(int(v) for v in self.obj(ref).GetExtents(dbus.UInt32(0), dbus_interface=COMPONENT))

    def act(self, ref):
        """Runs the object's first action; gives its name, empty where it has none or it failed."""
        action = self.obj(ref)
        name = str(action.GetName(0, dbus_interface=ACTION))
        return name if action.DoAction(0, dbus_interface=ACTION) else ''

    def walk(self, ref, depth=0):
        """Every object below `ref` (itself first) with its role; objects that go while walked are left
        out."""
        try:
            role = self.role(ref)
            kids = self.children(ref) if depth < 40 else []
        except dbus.DBusException:
            return
        yield ref, role
        for kid in kids:
            yield from self.walk(kid, depth + 1)

    def program(self):
        """The program's application object, once it has joined the bus. The session's registry is started
        on the first call to it and again where it ended early (it was once seen to end at its start, not
        reaching the display on a loaded machine): until then nobody has joined."""
        try:
            applications = self.children(REGISTRY)
        except dbus.DBusException:
            return None
        for ref in applications:
            try:
                if self.name(ref) == 'quordesk':
                    return ref
            except dbus.DBusException:
                continue
        return None


def has(states, state):
    return bool(states & (1 << state))


def program_root(work, repo, program, tool, port=None):
    """A copy of the program beside its read-only files in <work>/app, as the build folder holds it after
    "make run", and a fresh writable root <work>/root filled by the first-run script (on the ECU at `port`
    where one is given, as "make run PORT=..." fills it); gives the sample log it wrote."""
    os.makedirs(work + '/app')
    # A copy: the program finds its folder from its own file, links resolved.
    shutil.copy2(program, work + '/app/quordesk')
    shutil.copytree(repo + '/resources/config', work + '/app/config')
    os.symlink(repo + '/resources/graphics', work + '/app/graphics')
    arguments = [work + '/root', tool] + ([port] if port else [])
    return subprocess.run(['bash', repo + '/scripts/first-run.sh'] + arguments, check=True, capture_output=True,
                          text=True).stdout.strip().splitlines()[-1]


def start(work, arguments, out_name):
    """The program on the root, joining the bus as a desktop session lets it (NO_AT_BRIDGE=0)."""
    env = dict(os.environ, QUORDIR_RW=work + '/root', NO_AT_BRIDGE='0')
    with open(os.path.join(work, out_name), 'w') as out:
        return subprocess.Popen([work + '/app/quordesk'] + arguments, env=env, stdout=out,
                                stderr=subprocess.STDOUT)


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
