#!/usr/bin/env python3
"""Writes the module's version information and description resources.

versioninfo.txt: "Key=Value" lines, the form in which the framework's module
loader reads a module's version (FileVersion and ProductVersion as four
numbers, and text fields a host may show). description.txt: one line that a
design environment shows in its list of installed modules. The design-time
module gets its own description (design_description.txt) and shares the
version. Run it from any directory; it writes next to itself.
"""

import os

VERSION = (1, 3, 0, 23)

VERSION_INFO = {
    "FileVersion": ".".join(map(str, VERSION)),
    "ProductVersion": ".".join(map(str, VERSION)),
    "FileDescription": "URL label component module",
    "ProductName": "TUrlLabel",
    "LegalCopyright": "Copyright (C) the TUrlLabel authors",
}

DESCRIPTION = "TUrlLabel: clickable links to web, mail, news, FTP and local files"
DESIGN_DESCRIPTION = "TUrlLabel design-time editors: palette page Varo and the About property"


def write(name, text):
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, name), "w", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    write("versioninfo.txt", "".join(f"{k}={v}\n" for k, v in VERSION_INFO.items()))
    write("description.txt", DESCRIPTION + "\n")
    write("design_description.txt", DESIGN_DESCRIPTION + "\n")
