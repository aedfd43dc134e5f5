#!/usr/bin/python3
"""A Modbus TCP server for the tests (pymodbus, an implementation independent of ours).

Serves unit 1 on 127.0.0.1 with 1 000 registers and bits in each table (address 1000 and up are
illegal addresses), preset with the values the tests expect (FIXTURES below). Prints
"READY <port>" once it listens. --delay-ms makes every read answer that much later.
"""

import argparse
import asyncio
import logging
import socket
import sys
import time

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server.async_io import ModbusTcpServer

SIZE = 1000

# Holding registers: (address, [words]); each value in the word order its name says.
FIXTURES = [
    (0, [1234]),  # the demo's value
    (10, [0xFFFB]),  # int16 -5, uint16 65531
    (20, [0x3FC0, 0x0000]),  # float32 1.5, ABCD
    (22, [0x0000, 0x3FC0]),  # float32 1.5, CDAB
    (24, [0xC03F, 0x0000]),  # float32 1.5, BADC
    (26, [0x0000, 0xC03F]),  # float32 1.5, DCBA
    (30, [0xFFFE, 0x7960]),  # int32 -100000, ABCD
    (32, [0x5678, 0x1234]),  # uint32 0x12345678, CDAB
    (34, [0x1234, 0x5678]),  # uint32 0x12345678, ABCD
    (36, [0x7960, 0xFFFE]),  # int32 -100000, CDAB
]
for i in range(100):  # 100 … 199: the value is the address (the combined-read checks)
    FIXTURES.append((100 + i, [100 + i]))


class SlowBlock(ModbusSequentialDataBlock):
    """Answers late: the whole server waits, as a device that cannot keep up does."""

    delay = 0.0

    def getValues(self, address, count=1):
        if self.delay:
            time.sleep(self.delay)
        return super().getValues(address, count)


def store():
    hr = SlowBlock(0, [0] * SIZE)
    for address, words in FIXTURES:
        hr.setValues(address, words)
    ir = SlowBlock(0, [0] * SIZE)
    ir.setValues(5, [777])
    co = SlowBlock(0, [False] * SIZE)
    co.setValues(7, [True])
    di = SlowBlock(0, [False] * SIZE)
    di.setValues(3, [True])
    return ModbusSlaveContext(di=di, co=co, hr=hr, ir=ir, zero_mode=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--delay-ms", type=int, default=0)
    args = parser.parse_args()
    # A client closing its connection is no error here.
    logging.getLogger("pymodbus").setLevel(logging.CRITICAL)
    SlowBlock.delay = args.delay_ms / 1000.0
    port = args.port or free_port()
    context = ModbusServerContext(slaves={1: store()}, single=False)
    server = ModbusTcpServer(context, address=("127.0.0.1", port), allow_reuse_address=True)
    task = asyncio.create_task(server.serve_forever())
    while server.server is None and not task.done():
        await asyncio.sleep(0.01)
    if task.done():
        task.result()
    print(f"READY {port}", flush=True)
    await task


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
