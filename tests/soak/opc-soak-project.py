#!/usr/bin/env python3
"""The OPC demo as the soak runs it: opc-soak-project.py DEMO PORT OUT

The demo's hosts point at this run's server port, and one OPC input more reads the server's
counter (ns=1;s=Device1.Counter) into a watched design twin, so that every value it receives goes
into the program's value trace under the caption "Счётчик". Everything else stays as in the demo.
"""
import re
import sys

COUNTER_GUID = "{6E0000C0-0000-4000-8000-0000000000C0}"
OPC_INPUT = ('ProgID="QOV.OPCInput.1" CLSID="{5A1C0101-7D3E-4B8A-9C21-0F5E3A6B7D01}"')
ITEM = ('Items="ns=1;s=Device1.Counter" Servers="urn:stendor:testpeer" '
        'Hosts="127.0.0.1:{port}" Output="0"')


def twin(operator, port):
    geometry = ('Width="180" height="40" Left="40" Top="170"' if operator else
                'Width="62" height="52" Left="-200" Top="90"')
    return (f'\t\t<Component GUID="{COUNTER_GUID}" {OPC_INPUT} '
            f'IsOperatorView="{operator}" Caption="Счётчик" '
            f'IsVisibleLable="{not operator}" IsDebug="{not operator}" IsVisibleAtRunTime="True" '
            f'm_sHelpString="Счётчик" {geometry} SortIndex="0" {ITEM.format(port=port)}/>\n')


def soak_project(demo, port):
    text = demo.replace("127.0.0.1:4840", f"127.0.0.1:{port}")
    count = re.search(r'ComponentCount="(\d+)"', text)
    if not count or text.count("</Page>") != 1:
        raise ValueError("not the one-page OPC demo")
    text = text.replace(count.group(0), f'ComponentCount="{int(count.group(1)) + 2}"', 1)
    return text.replace("\t</Page>", twin(True, port) + twin(False, port) + "\t</Page>", 1)


if __name__ == "__main__":
    demo_path, port, out_path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(demo_path, encoding="utf-8") as f:
        project = soak_project(f.read(), port)
    with open(out_path, "w", encoding="utf-8", newline="") as f:
        f.write(project)
