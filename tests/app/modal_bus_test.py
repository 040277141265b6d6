#!/usr/bin/env python3
"""A control the pointer cannot reach, pressed through the desktop's accessibility bus as a screen reader's or
a switch device's "click" presses it: a window's closing button while a box of that window is up (the SD card
window under its result window and under its "No files were selected", the ECU Setup Wizard under its "the
ECU has not taken the settings" question), and greyed buttons (TPS Calibration's Start Cal. and Stop Cal.,
the BootLoader Upgrade Wizard's Next > on its first page). Each press must be refused, as the toolkit refuses
a greyed button's (the action answers false and nothing happens): the window stays under its box, the box is
answered as the user answers it, and afterwards the program opens what its menu entries name (Help > About).
A close carried out inside the box's loop ended the window's loop from within the box's: the program then
stayed in a loop nobody ended and no menu entry opened anything again.
Run inside a session bus of its own (dbus-run-session), under a window manager, on a display of its own.
  modal_bus_test.py <repository> <quordesk_sample_log> <quordesk> <quordesk_sim_ecu> [row ...]"""
import os
import shutil
import subprocess
import sys
import tempfile

from bus_session import SENSITIVE, SHOWING, Bus, fail, joined, program_root, start, stop, until
from button_bus_test import BOUND, Press, Program, prepare_setup_wizard


def pressed(program, ref):
    """What the bus answers a press of `ref`: True, False, or the refusal's words."""
    press = Press(program.bus.address, ref)
    if not press.done.wait(BOUND):
        fail('a press through the bus was not answered within %d s' % BOUND, program.logs)
    return press.answer


def button(program, window, name, sensitive=True):
    """The window's shown push button `name`, once it is (or is not) greyed as asked."""
    bus = program.bus

    def found():
        ref = program.find(window, name, ('push button',))
        try:
            return ref if ref and bus.has(ref, SHOWING) and bus.has(ref, SENSITIVE) == sensitive else None
        except Exception:
            return None

    ref = until(found, BOUND)
    if not ref:
        listed = []
        for each, role in bus.walk(window):
            try:
                if role == 'push button' and bus.has(each, SHOWING):
                    listed.append('%s%s' % (bus.name(each), '' if bus.has(each, SENSITIVE) else ' (greyed)'))
            except Exception:
                continue
        fail('"%s" shows no %s button "%s" on the bus (it shows %s; windows: %s)' %
             (bus.name(window), 'live' if sensitive else 'greyed', name, listed,
              [bus.name(top) for top in program.tops()]), program.logs)
    return ref


def open_window(program, entry, title):
    ref = until(lambda: program.entry(entry), BOUND)
    if not ref:
        fail('the menu bar lists no entry "%s" on the bus' % entry, program.logs)
    program.press(ref, entry)
    window = until(lambda: program.window(title), BOUND)
    if not window:
        fail('"%s" opened no window "%s" (shown: %s)' %
             (entry, title, [program.bus.name(top) for top in program.tops()]), program.logs)
    return window


def close_window(program, window, title, name='Close'):
    program.press(button(program, window, name), '"%s"\'s %s' % (title, name))
    if not until(lambda: program.window(title) is None, BOUND):
        fail('"%s" stayed open after its %s' % (title, name), program.logs)


def refused_under(program, row, window, title, under, close='Close'):
    """`close` of `window` pressed through the bus while `under` (a box of the window's own) is up: refused,
    and the window and the box both stay."""
    answer = pressed(program, button(program, window, close))
    if answer is not False:
        fail('%s: "%s"\'s %s pressed through the bus under its box was not refused (it answered %s)' %
             (row, title, close, answer), program.logs)
    # Whatever the press would do comes from the event loop's next turn: a read answered after it has had
    # that turn.
    program.answers()
    if not program.window(title) or not under():
        fail('%s: "%s" or its box went after its refused %s (shown: %s)' %
             (row, title, close, [program.bus.name(top) for top in program.tops()]), program.logs)


def sd_window_with_files(program):
    window = open_window(program, 'Search SD files', 'SD Card overview')
    # The card's files are read as the window opens; its Check/uncheck all comes on once they are listed.
    button(program, window, 'Check/uncheck all')
    return window


def sd_under_result(program):
    """The SD card window's Close under its result window ("2 logs have been created")."""
    title = 'SD Card overview'
    window = sd_window_with_files(program)
    program.press(button(program, window, 'Check/uncheck all'), 'Check/uncheck all')
    program.press(button(program, window, 'Save checked files'), 'Save checked files')
    result = until(lambda: program.window('Information'), BOUND * 3)
    if not result:
        fail('SDUnderResult: the saved logs showed no result window', program.logs)
    refused_under(program, 'SDUnderResult', window, title, lambda: program.window('Information'))
    close_window(program, result, 'Information', 'Close dialog')
    if not program.window(title):
        fail('SDUnderResult: the SD card window went with its result window', program.logs)
    close_window(program, window, title)


def sd_under_no_files(program):
    """The SD card window's Close under its "No files were selected" (the toolkit's own box)."""
    title = 'SD Card overview'
    window = sd_window_with_files(program)
    program.press(button(program, window, 'Save checked files'), 'Save checked files')
    bus = program.bus

    def no_files():
        box = program.box()
        try:
            return box if box and any('No files were selected' in bus.text(ref)
                                       for ref, role in bus.walk(box) if role == 'label') else None
        except Exception:
            return None

    box = until(no_files, BOUND)
    if not box:
        fail('SDUnderNoFiles: Save checked files with none checked raised no "No files were selected" (shown: '
             '%s)' % [(bus.name(top), bus.role(top)) for top in program.tops()], program.logs)
    refused_under(program, 'SDUnderNoFiles', window, title, no_files)
    program.press(button(program, box, 'OK'), 'the box\'s OK')
    if not until(lambda: no_files() is None, BOUND):
        fail('SDUnderNoFiles: the box stayed after its OK', program.logs)
    if not program.window(title):
        fail('SDUnderNoFiles: the SD card window went with its box', program.logs)
    close_window(program, window, title)


def wizard_under_its_question(program):
    """The ECU Setup Wizard's Cancel and < Back under its own question (the settings it holds not taken)."""
    title = 'ECU Setup Wizard'
    caption = 'ECU Setup Wizard'
    wizard = open_window(program, 'ECU Setup Wizard', title)
    prepare_setup_wizard(program, wizard)
    program.press(button(program, wizard, 'Cancel'), 'the wizard\'s Cancel')
    box = until(lambda: program.box(caption), BOUND)
    if not box:
        fail('WizardUnderItsQuestion: the wizard\'s Cancel raised no question', program.logs)
    for name in ('Cancel', '< Back'):
        refused_under(program, 'WizardUnderItsQuestion', wizard, title, lambda: program.box(caption), name)
    program.press(button(program, box, 'Close without them'), 'the question\'s Close without them')
    if not until(lambda: program.window(title) is None and program.box(caption) is None, BOUND):
        fail('WizardUnderItsQuestion: the wizard stayed after "Close without them"', program.logs)


def greyed(program):
    """Greyed buttons pressed through the bus: refused, and nothing comes of them."""
    title = 'TPS calibration'
    window = open_window(program, 'TPS Calibration', title)
    for name in ('Start Cal.', 'Stop Cal.'):
        answer = pressed(program, button(program, window, name, sensitive=False))
        if answer is not False:
            fail('Greyed: TPS Calibration\'s greyed %s pressed through the bus answered %s' % (name, answer),
                 program.logs)
    program.answers()
    if program.box() or not program.window(title):
        fail('Greyed: a greyed button pressed through the bus changed the windows: %s' %
             [program.bus.name(top) for top in program.tops()], program.logs)
    # The window's own close, as a user leaves it.
    close = program.find(window, 'Close', ('push button',))
    if close:
        close_window(program, window, title)
    title = 'BootLoader Upgrade Wizard'
    wizard = open_window(program, 'BootLoader Upgrade Wizard', title)
    answer = pressed(program, button(program, wizard, 'Next >', sensitive=False))
    if answer is not False:
        fail('Greyed: the BootLoader Upgrade Wizard\'s greyed Next > pressed through the bus answered %s' % answer,
             program.logs)
    close_window(program, wizard, title, 'Finish')


def about_opens(program, row):
    """A menu entry opens its window after the row: no window's loop was left behind."""
    title = 'About'
    window = open_window(program, 'About', title)
    close = program.find(window, 'OK', ('push button',)) or program.find(window, 'Close', ('push button',))
    if not close:
        fail('%s: the About window lists no OK or Close' % row, program.logs)
    program.press(close, 'About\'s close')
    if not until(lambda: program.window(title) is None, BOUND):
        fail('%s: the About window stayed after its close' % row, program.logs)


ROWS = [('SDUnderResult', sd_under_result), ('SDUnderNoFiles', sd_under_no_files),
        ('WizardUnderItsQuestion', wizard_under_its_question), ('Greyed', greyed)]


def main():
    repo, tool, program_file, simulator = (os.path.abspath(arg) for arg in sys.argv[1:5])
    chosen = sys.argv[5:]
    rows = [row for row in ROWS if not chosen or row[0] in chosen]
    if chosen and len(rows) != len(chosen):
        fail('no such rows: %s' % sorted(set(chosen) - {name for name, _ in ROWS}))
    work = tempfile.mkdtemp()
    app = ecu = None
    try:
        ecu = subprocess.Popen([simulator, '1.2.23', '--link', work + '/ecu'], stdout=subprocess.PIPE,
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
        naming = until(lambda: program.window('detected'), BOUND * 2)
        if not naming:
            fail('the program did not come online on the simulated ECU', logs)
        program.press(program.find(naming, 'OK', ('push button',)), 'the naming box\'s OK')
        if not until(lambda: program.window('detected') is None, BOUND):
            fail('the naming box stayed open', logs)
        for name, run in rows:
            run(program)
            about_opens(program, name)
            print('modal bus: %s: refused through the bus, and a menu entry opens its window after it' % name)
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
