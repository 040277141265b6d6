#!/usr/bin/env python3
"""The buttons of the real program that raise a box, each pressed through the desktop's accessibility bus as a
screen reader's or a switch device's "click" presses it, while a screen reader's listener reads every window
and focus event the bus tells (with_bus_listener.sh). Started as "make run PORT=..." starts it, online on the
simulated ECU of firmware 1.2.23, each row opens its window from the menu bar, prepares what makes the
button ask (settings the ECU has not taken, a field left empty), and presses the button through the bus from
a connection of its own. The box must come up and be whole on the bus (its caption, its message read through
the text interface, its buttons), be answered by its own button pressed through the bus, and the program must
answer the bus again after it: a box whose loop ran inside the bus's call held the bridge's connection, and
the program answered nothing on the bus from then on (the box unreadable, the press never answered). The
gauge group editor's list of groups stands for a choice made through the bus (its Selection): with a change
not saved, another group chosen asks whether to save it in the toolkit's own box. The SD card's Erase is a
menu entry: it stands for the menu's boxes. The rows named after the script's arguments run alone.
Run inside a session bus of its own (dbus-run-session), under a window manager, on a display of its own.
  button_bus_test.py <repository> <quordesk_sample_log> <quordesk> <quordesk_sim_ecu> [row ...]"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading

import dbus

from bus_session import ACTION, ENTRY_ROLES, SENSITIVE, SHOWING, Bus, fail, joined, program_root, start, stop, until

EDIT = 'org.a11y.atspi.EditableText'
SELECTION = 'org.a11y.atspi.Selection'
BOUND = 60.0
# A read of the bus the program must answer at once; one held by a box's loop is never answered.
READ = 10.0


class Press:
    """One press sent through the bus without waiting on its answer."""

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


class Choose(Press):
    """One choice made in a drop-down or a list through the bus (its Selection's SelectChild), sent without
    waiting on its answer."""

    def __init__(self, address, ref, index):
        self.done = threading.Event()
        self.answer = None

        def run():
            try:
                connection = dbus.bus.BusConnection(address)
                self.answer = bool(connection.get_object(ref[0], ref[1], introspect=False).SelectChild(
                    index, dbus_interface=SELECTION, timeout=600))
                connection.close()
            except dbus.DBusException as e:
                self.answer = 'refused: ' + e.get_dbus_message()
            self.done.set()

        threading.Thread(target=run, daemon=True).start()


class Program:
    """The started program as the bus shows it."""

    def __init__(self, bus, ref, logs):
        self.bus = bus
        self.ref = ref
        self.logs = logs

    def tops(self):
        try:
            return [top for top in self.bus.children(self.ref) if self.bus.has(top, SHOWING)]
        except dbus.DBusException:
            return []

    def window(self, words):
        """The shown top-level window whose name holds `words`, not a box."""
        for top in self.tops():
            try:
                if words in self.bus.name(top) and self.bus.role(top) != 'alert':
                    return top
            except dbus.DBusException:
                continue
        return None

    def box(self, caption=None):
        """The shown message box (an alert with buttons), of that caption where one is given."""
        for top in self.tops():
            try:
                if self.bus.role(top) == 'alert' and (caption is None or self.bus.name(top) == caption):
                    return top
            except dbus.DBusException:
                continue
        return None

    def find(self, within, name, roles):
        """The object below `within` of one of `roles` named `name`; showing ones first."""
        found = []
        for ref, role in self.bus.walk(within):
            if role in roles:
                try:
                    if self.bus.name(ref) == name:
                        found.append(ref)
                except dbus.DBusException:
                    continue
        for ref in found:
            try:
                if self.bus.has(ref, SHOWING):
                    return ref
            except dbus.DBusException:
                continue
        return found[0] if found else None

    def entry(self, name):
        return self.find(self.ref, name, ENTRY_ROLES)

    def answers(self):
        """The program answers a read on the bus within READ seconds."""
        try:
            self.bus.obj(self.ref).GetChildren(dbus_interface='org.a11y.atspi.Accessible', timeout=READ)
            return True
        except dbus.DBusException:
            return False

    def press(self, ref, what):
        """A press through the bus that must be answered (a button that raises no box)."""
        press = Press(self.bus.address, ref)
        if not press.done.wait(BOUND) or press.answer is not True:
            fail('%s: the press through the bus was not answered (%s)' % (what, press.answer), self.logs)


# ---- the rows: how each window is opened and prepared, and the box its button raises ----

def prepare_setup_wizard(program, wizard):
    """The req_fuel page filled in (four cylinders, 1998 cc, 250 cc/min): the wizard holds a req_fuel the
    ECU has not taken."""
    bus = program.bus
    program.press(program.find(wizard, 'Next >', ('push button',)), 'the wizard\'s Next')

    def fields():
        try:
            page = [ref for ref, role in bus.walk(wizard) if role in ('text', 'combo box') and
                    bus.has(ref, SHOWING)]
        except dbus.DBusException:
            return None
        combos = [ref for ref in page if bus.role(ref) == 'combo box']
        texts = [ref for ref in page if bus.role(ref) == 'text' and
                 not any(ref in [r for r, _ in bus.walk(c)] for c in combos)]
        return (combos, texts) if len(combos) >= 2 and len(texts) >= 2 else None

    found = until(fields, BOUND)
    if not found:
        fail('the ECU Setup Wizard shows no req_fuel page on the bus', program.logs)
    combos, texts = found
    bus.obj(combos[0]).SelectChild(3, dbus_interface=SELECTION)
    bus.obj(texts[0]).SetTextContents('1998', dbus_interface=EDIT)
    bus.obj(texts[1]).SetTextContents('250', dbus_interface=EDIT)
    if not until(lambda: bus.name(combos[0]) == '4' and bus.text(texts[1]) == '250', BOUND):
        fail('the req_fuel page did not take four cylinders and 250 cc/min through the bus', program.logs)


def prepare_to_the_end(program, wizard):
    """Next pressed through the bus page by page up to the wizard's last page, whose Next is Finish. A
    page's lists left empty are chosen in turn (the ECU Setup Wizard's firing order 1-2-3-4, its first
    cylinder after the sync 1), as its Next asks for them."""
    bus = program.bus

    def shown():
        try:
            return sorted((bus.role(ref), bus.name(ref)) for ref, role in bus.walk(wizard)
                          if role in ('push button', 'label') and bus.has(ref, SHOWING))
        except dbus.DBusException:
            return None

    for _ in range(10):
        if program.find(wizard, 'Finish', ('push button',)):
            return
        try:
            empty = [ref for ref, role in bus.walk(wizard) if role == 'combo box' and bus.has(ref, SHOWING)
                     and not bus.name(ref)]
            for k, ref in enumerate(empty):
                bus.obj(ref).SelectChild(k % 4, dbus_interface=SELECTION)
        except dbus.DBusException:
            pass
        before = shown()
        program.press(program.find(wizard, 'Next >', ('push button',)), 'the wizard\'s Next')
        if not until(lambda: program.box() or shown() not in (None, before), BOUND) or program.box():
            fail('the wizard stayed on its page after Next%s' %
                 (': ' + bus.description(program.box()) if program.box() else ''), program.logs)
    fail('the wizard showed no Finish after ten pages', program.logs)


def prepare_setup_wizard_to_its_end(program, wizard):
    """The req_fuel page filled in, then the wizard taken to its last page."""
    prepare_setup_wizard(program, wizard)
    prepare_to_the_end(program, wizard)


def prepare_nothing(program, window):
    pass


def prepare_group_name(program, editor):
    """The shown group's name changed through the bus (its text set): the editor holds a change not saved,
    and its Save properties comes on."""
    bus = program.bus

    def fields():
        """The shown fields outside the drop-downs, in their order: the duplicate's name, then the group's."""
        try:
            texts = [ref for ref, role in bus.walk(editor) if role == 'text' and bus.has(ref, SHOWING)]
            combos = [ref for ref, role in bus.walk(editor) if role == 'combo box' and bus.has(ref, SHOWING)]
        except dbus.DBusException:
            return None
        inside = {r for c in combos for r, _ in bus.walk(c)}
        found = [ref for ref in texts if ref not in inside]
        return found if len(found) >= 2 else None

    fields = until(fields, BOUND)
    if not fields:
        fail('the GaugeGroups Editor shows no group\'s name field on the bus', program.logs)
    # A second group, the shown one duplicated under a name of its own, to choose between the two.
    bus.obj(fields[0]).SetTextContents('Second', dbus_interface=EDIT)
    if not until(lambda: bus.text(fields[0]) == 'Second', BOUND):
        fail('the duplicate\'s name set through the bus did not show in its field', program.logs)
    program.press(program.find(editor, 'Duplicate', ('push button',)), 'the editor\'s Duplicate')
    if not until(lambda: len(groups(program, editor)[1]) >= 2, BOUND):
        fail('the editor lists one group after Duplicate: %s' % groups(program, editor)[1], program.logs)
    before = bus.text(fields[1])
    bus.obj(fields[1]).SetTextContents(before + ' renamed', dbus_interface=EDIT)
    save = program.find(editor, 'Save properties', ('push button',))
    if not save or not until(lambda: bus.has(save, SENSITIVE), BOUND):
        fail('the group\'s name set through the bus left Save properties greyed', program.logs)


def groups(program, editor):
    """The editor's list of groups (its first drop-down) and the names it lists."""
    bus = program.bus
    try:
        combos = [ref for ref, role in bus.walk(editor) if role == 'combo box' and bus.has(ref, SHOWING)]
        return combos[0], [bus.name(ref) for ref, role in bus.walk(combos[0]) if role == 'menu item']
    except (dbus.DBusException, IndexError):
        return None, []


def choose_another_group(program, editor):
    """Another gauge group chosen in the editor's list of groups through the bus."""
    bus = program.bus
    combo, names = groups(program, editor)
    shown = bus.name(combo) if combo else None
    other = [i for i, name in enumerate(names) if name != shown]
    if not other:
        fail('the editor lists no group beside "%s": %s' % (shown, names), program.logs)
    return Choose(bus.address, combo, other[0])


class Row:
    def __init__(self, name, entry, window, prepare, button, caption, words, answer, closes, drawn=True):
        self.name = name
        # The menu entry that opens the window, and the words of its title.
        self.entry = entry
        self.window = window
        self.prepare = prepare
        # The button pressed through the bus (or what chooses through it, given the program and the window),
        # the box it raises (its caption and words of its message),
        # the box's button that answers it and whether the window is gone after the answer.
        self.button = button
        self.caption = caption
        self.words = words
        self.answer = answer
        self.closes = closes
        # The program's own drawn box, or the toolkit's (wxMessageBox).
        self.drawn = drawn


ROWS = [
    Row('SetupWizardCancel', 'ECU Setup Wizard', 'ECU Setup Wizard', prepare_setup_wizard, 'Cancel',
        'ECU Setup Wizard', 'The ECU has not taken the settings you prepared', 'Close without them', True),
    Row('SetupWizardFinish', 'ECU Setup Wizard', 'ECU Setup Wizard', prepare_setup_wizard_to_its_end,
        'Finish', 'ECU Setup Wizard', 'The ECU has not taken the settings you prepared', 'Close without them',
        True),
    # The throttle's captures taken from the ECU's readings on the way to the last page.
    Row('TPSWizardCancel', 'TPS Calibration Wizard', 'TPS Calibration Wizard', prepare_to_the_end, 'Cancel',
        'TPS Calibration Wizard', 'The ECU has not taken the TPS values you captured', 'Close without them',
        True),
    Row('IgnitionLockSendEmpty', 'Ignition Lock', 'Ignition Lock', prepare_nothing, 'Send',
        'Ignition Lock', 'was sent: the field is empty', 'OK', False),
    Row('IACLockSendEmpty', 'IAC Lock', 'IAC Lock', prepare_nothing, 'Send', 'IAC Lock',
        'was sent: the field is empty', 'OK', False),
    Row('AnalogCalibrationCalculateEmpty', 'AnalogInputCalibrationWizard', 'AnalogInputCalibrationWizard',
        prepare_nothing, 'Calculate', 'AnalogInputCalibrationWizard', 'Nothing was calculated', 'OK', False),
    Row('AnalogCalibrationBurnUncalculated', 'AnalogInputCalibrationWizard', 'AnalogInputCalibrationWizard',
        prepare_nothing, 'Burn', 'AnalogInputCalibrationWizard', 'press Calculate first', 'OK', False),
    # A change not saved and another group chosen in the list: the editor asks whether to save it.
    Row('GaugeGroupChosenUnsaved', 'Gauge Groups Editor', 'GaugeGroups Editor', prepare_group_name,
        choose_another_group, 'Question', 'Do you want to save the changes?', 'No', False, drawn=False),
    # The SD card's erase is an entry of the menu bar, whose commands run after the bus's answer.
    Row('SDCardErase', 'Erase', None, prepare_nothing, 'Erase', 'Erase SD card', 'Erase every log on the ECU',
        'No', False),
]


def toolkit_box_faults(bus, top):
    """What a screen reader misses in the toolkit's own message box (raised by wxMessageBox): an alert named
    by its caption, its message in a label, and buttons it can click. Its empty spare label and its buttons'
    "click" are the toolkit's own. Empty where the box is whole on the bus."""
    faults = []
    if bus.role(top) != 'alert':
        faults.append('its role is "%s", not alert' % bus.role(top))
    if not bus.name(top).strip():
        faults.append('it has no name')
    below = list(bus.walk(top))
    if not any(bus.text(ref).strip() for ref, role in below if role == 'label'):
        faults.append('no label reads its message')
    buttons = [ref for ref, role in below if role == 'push button']
    if not buttons:
        faults.append('it lists no button')
    for ref in buttons:
        if not bus.action_names(ref):
            faults.append('its button "%s" cannot be pressed' % bus.name(ref))
    return faults


def run_row(program, row, shots):
    bus = program.bus
    logs = program.logs
    entry = until(lambda: program.entry(row.entry), BOUND)
    if not entry:
        fail('%s: the menu bar lists no entry "%s" on the bus' % (row.name, row.entry), logs)
    # A row without a window of its own presses the menu entry that asks.
    window = None
    button = entry
    if row.window:
        program.press(entry, row.entry)
        window = until(lambda: program.window(row.window), BOUND)
        if not window:
            fail('%s: the window "%s" did not show on the bus (shown: %s)' %
                 (row.name, row.window, [bus.name(top) for top in program.tops()]), logs)
        row.prepare(program, window)
        if callable(row.button):
            button = None
        else:
            button = until(lambda: program.find(window, row.button, ('push button',)), BOUND)
        if not button and not callable(row.button):
            listed = [bus.name(ref) for ref, role in bus.walk(window) if role == 'push button']
            fail('%s: the window lists no button "%s" on the bus (it lists %s)' %
                 (row.name, row.button, listed), logs)

    press = row.button(program, window) if callable(row.button) else Press(bus.address, button)
    what = row.button.__doc__.split('\n')[0] if callable(row.button) else row.button
    box = until(lambda: program.box(row.caption), BOUND)
    if not box:
        # Where the press left the program, so that a failure names its road: the window gone (closed
        # without asking) or still there, and what the program shows.
        try:
            shown = [(bus.name(top), bus.role(top)) for top in program.tops()] if program.answers() else None
        except dbus.DBusException as e:
            shown = 'nothing it can name (%s)' % e.get_dbus_message()
        fail('%s: no box "%s" came on the bus after "%s" was pressed through it (the program %s)' %
             (row.name, row.caption, what, 'answers the bus and shows %s' % shown if shown is not None
              else 'no longer answers the bus'), logs)
    # The box is read while the press may still be on its way back: the bus's call must have ended.
    if not press.done.wait(BOUND) or press.answer is not True:
        fail('%s: the press of "%s" through the bus was not answered while its box was open (%s)' %
             (row.name, what, press.answer), logs)
    try:
        faults = bus.box_faults(box) if row.drawn else toolkit_box_faults(bus, box)
        text = bus.description(box)
    except dbus.DBusException as e:
        fail('%s: the box "%s" could not be read on the bus: %s' % (row.name, row.caption, e), logs)
    if faults:
        fail('%s: the box on the bus: %s' % (row.name, '; '.join(faults)), logs)
    if row.words not in text:
        # The toolkit's own box tells its message in its labels only.
        text = '\n'.join([t for t in (bus.text(ref) for ref, role in bus.walk(box) if role == 'label') if t] +
                         [text])
    if row.words not in text:
        fail('%s: the box tells "%s", not "%s"' % (row.name, text, row.words), logs)
    if shots:
        subprocess.run([sys.executable, os.path.join(os.path.dirname(__file__), 'xscreen.py'), 'shot',
                        os.path.join(shots, row.name + '.ppm')], check=False)
    answer = program.find(box, row.answer, ('push button',))
    if not answer:
        fail('%s: the box lists no button "%s" on the bus' % (row.name, row.answer), logs)
    program.press(answer, '%s: the box\'s "%s"' % (row.name, row.answer))
    if not until(lambda: program.box(row.caption) is None, BOUND):
        fail('%s: the box stayed open after its "%s" was pressed through the bus' % (row.name, row.answer),
             logs)
    # A later answer: the window thread is alive and the window is where the answer leaves it.
    if row.closes and not until(lambda: program.window(row.window) is None, BOUND):
        fail('%s: the window stayed open after the box was answered "%s"' % (row.name, row.answer), logs)
    if window and not row.closes:
        if not program.window(row.window):
            fail('%s: the window went with its box' % row.name, logs)
        # A window with a Close of its own is closed by it; another stays for the next row.
        close = program.find(window, 'Close', ('push button',))
        if close:
            program.press(close, '%s: the window\'s Close' % row.name)
            if not until(lambda: program.window(row.window) is None, BOUND):
                fail('%s: the window stayed open after its Close' % row.name, logs)
    if not program.answers():
        fail('%s: the program no longer answers the bus after the box was answered' % row.name, logs)
    print('button bus: %s: "%s" pressed through the bus raised "%s" ("%s"), answered "%s" through the bus' %
          (row.name, what, row.caption, text.splitlines()[0], row.answer))


def main():
    repo, tool, program_file, simulator = (os.path.abspath(arg) for arg in sys.argv[1:5])
    chosen = sys.argv[5:]
    rows = [row for row in ROWS if not chosen or row.name in chosen]
    if chosen and len(rows) != len(chosen):
        fail('no such rows: %s' % sorted(set(chosen) - {row.name for row in ROWS}))
    work = tempfile.mkdtemp()
    app = ecu = None
    try:
        # The ECU's throttle calibration both ends 255 (tps_low and tps_high, bytes 69 and 70 of page 5): the
        # simulated throttle sweeps from 0 and reads 255 at no capture, so the TPS wizard's captures always
        # differ from what the ECU holds. With its 0 and 0 the two captures, taken in one step through the
        # pages, now and then both fell on the sweep's closed throttle and matched them: the wizard then
        # rightly had nothing to ask at Cancel.
        ecu = subprocess.Popen([simulator, '1.2.23', '--link', work + '/ecu', '--set-byte', '5', '69', '255',
                                '--set-byte', '5', '70', '255'], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
        if not until(lambda: os.path.exists(work + '/ecu'), BOUND):
            fail('the simulated ECU gave no port')
        program_root(work, repo, program_file, tool, work + '/ecu')
        logs = work + '/root/logs'
        app = start(work, [], 'out.txt')
        bus = until(lambda: Bus(), 30)
        if not bus:
            fail('no accessibility bus in the session (at-spi2-core, scripts/install-deps.sh)')
        ref = joined(bus, app, work, 'out.txt', logs)
        program = Program(bus, ref, logs)
        # The new ECU's name, asked once it answers: left blank, as a user who only presses OK.
        naming = until(lambda: program.window('detected'), BOUND * 2)
        if not naming:
            fail('the program did not come online on the simulated ECU', logs)
        program.press(program.find(naming, 'OK', ('push button',)), 'the naming box\'s OK')
        if not until(lambda: program.window('detected') is None, BOUND):
            fail('the naming box stayed open', logs)
        for row in rows:
            run_row(program, row, os.environ.get('QUOR_BUTTON_BUS_SHOTS'))
        if app.poll() is not None:
            fail('the program ended during the rows', logs)
    finally:
        if app:
            stop(app)
        if ecu:
            ecu.terminate()
            ecu.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
