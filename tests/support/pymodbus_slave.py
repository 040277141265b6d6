#!/usr/bin/python3
"""A Modbus ASCII slave of another make for the Modbus link's tests, on a serial path.

    pymodbus_slave.py PORT FIXTURE.json

The fixture gives the slave's address, the line rate and its holding registers:
    {"slave": 1, "baudrate": 19200, "registers": {"0x2100": 1500, ...}}
Registers not in the fixture read as 0. Prints "ready" once the port is open, then
"write 0xAAAA 0xVVVV" (address, value) for every register written, one line each.
"""
import json
import logging
import sys

from pymodbus.datastore import ModbusServerContext, ModbusSlaveContext, ModbusSequentialDataBlock
from pymodbus.server.async_io import ModbusSerialServer
from pymodbus.transaction import ModbusAsciiFramer
import asyncio


class PrintingBlock(ModbusSequentialDataBlock):
    """Holding registers that print every write."""

    def setValues(self, address, values):  # noqa: N802 (the library's name)
        if not isinstance(values, list):
            values = [values]
        for offset, value in enumerate(values):
            print("write 0x%04X 0x%04X" % (address + offset, value), flush=True)
        super().setValues(address, values)


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: pymodbus_slave.py PORT FIXTURE.json\n")
        return 2
    port, fixture = sys.argv[1], sys.argv[2]
    with open(fixture, encoding="utf-8") as f:
        spec = json.load(f)
    registers = [0] * 0x10000
    for address, value in spec.get("registers", {}).items():
        registers[int(address, 0) & 0xFFFF] = int(value) & 0xFFFF
    store = ModbusSlaveContext(hr=PrintingBlock(0, registers), zero_mode=True)
    context = ModbusServerContext(slaves={int(spec.get("slave", 1)): store}, single=False)
    logging.basicConfig(stream=sys.stderr, level=logging.WARNING)

    async def run():
        server = ModbusSerialServer(
            context, ModbusAsciiFramer, port=port, baudrate=int(spec.get("baudrate", 19200)),
            bytesize=8, parity="N", stopbits=1, ignore_missing_slaves=True)
        await server.start()
        print("ready", flush=True)
        await asyncio.Event().wait()

    try:
        asyncio.run(run())
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
