#!/usr/bin/python3
"""A screen reader's side of the desktop's accessibility bus, for the tests that run the program there: it
asks the registry for every event, as a screen reader does (without a listener the toolkit's bridge tells
the bus nothing), and reads the object each event comes from (its name, role, states, children and
parents) and the object an event names (the child a window gained or lost), while that happens.
Runs until it is ended; prints how many events it read to the file given, every few seconds.
  bus_listener.py <count file>"""
import sys

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

ACC = 'org.a11y.atspi.Accessible'
PROPS = 'org.freedesktop.DBus.Properties'
NULL = '/org/a11y/atspi/null'
TIMEOUT = 25


def main():
    out = sys.argv[1]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    address = dbus.SessionBus().get_object('org.a11y.Bus', '/org/a11y/bus').GetAddress(
        dbus_interface='org.a11y.Bus')
    bus = dbus.bus.BusConnection(address)
    registry = bus.get_object('org.a11y.atspi.Registry', '/org/a11y/atspi/registry')
    for kind in ('object:', 'window:', 'focus:', 'document:'):
        registry.RegisterEvent(kind, dbus.Array([], signature='s'), '', dbus_interface='org.a11y.atspi.Registry')
    count = [0]

    def read(sender, path, depth=0):
        if depth > 8 or not path or path == NULL:
            return
        try:
            node = bus.get_object(sender, path, introspect=False)
            node.Get(ACC, 'Name', dbus_interface=PROPS, timeout=TIMEOUT)
            node.GetRoleName(dbus_interface=ACC, timeout=TIMEOUT)
            node.GetState(dbus_interface=ACC, timeout=TIMEOUT)
            for name, kid in list(node.GetChildren(dbus_interface=ACC, timeout=TIMEOUT))[:40]:
                bus.get_object(name, kid, introspect=False).GetState(dbus_interface=ACC, timeout=TIMEOUT)
            parent = node.Get(ACC, 'Parent', dbus_interface=PROPS, timeout=TIMEOUT)
            read(str(parent[0]), str(parent[1]), depth + 1)
        except dbus.DBusException:
            # An object that went while it was read is simply gone.
            pass

    def heard(*args, **where):
        count[0] += 1
        read(where['sender'], where['path'])
        for arg in args:
            if isinstance(arg, dbus.Struct) and len(arg) == 2 and isinstance(arg[1], dbus.ObjectPath):
                read(str(arg[0]), str(arg[1]))

    for interface in ('Object', 'Window', 'Focus', 'Document'):
        bus.add_signal_receiver(heard, dbus_interface='org.a11y.atspi.Event.' + interface,
                                sender_keyword='sender', path_keyword='path')

    def note():
        with open(out, 'w') as f:
            f.write('%d\n' % count[0])
        return True

    note()
    GLib.timeout_add_seconds(2, note)
    GLib.MainLoop().run()


if __name__ == '__main__':
    main()
