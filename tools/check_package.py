#!/usr/bin/env python3
"""Checks the tables of a Tavrin setup package with msiinfo (msitools).

Usage: check_package.py PACKAGE ARCH VERSION SOURCE_DIR

ARCH is x86 (the product) or x64 (the test build). Reports every difference
from what the package must hold and exits with 1 when there is one: the
product's identity and version, the install folder below the Program Files
folder the program itself uses, the files (the programs built for ARCH with
VERSION in their version resource, the other files as in SOURCE_DIR), and the
custom actions that register the program with the still-image service, start
it, end every running copy and remove what it created, in their places and
contexts in the installation sequence, the startup shortcut, and the older
version's removal inside the installation script.
"""

import os
import struct
import subprocess
import sys
import tempfile

FILES = {
    # file name: folder below the install folder ("" for the folder itself)
    "Tavrin.exe": "",
    "TavrinSetupHelper.exe": "",
    "ResENG.ini": "",
    "ResCHS.ini": "",
    "LICENSE.txt": "",
    "NOTICE-fonts.txt": "",
    "Tavrin-c.pdf": "Help",
}

# Custom action: (what it runs, arguments, type, condition, sequenced after,
# sequenced before). Types: 18 runs an installed file; 50 runs the file a
# property names; 51 sets a property; 64 ignores the exit code; 1024 deferred
# into the script; 2048 as SYSTEM (no impersonation).
UNINSTALL = 'REMOVE~="ALL"'
UPGRADE = 'WIX_UPGRADE_DETECTED AND NOT REMOVE~="ALL"'
ACTIONS = {
    # Every copy ends before InstallValidate looks for files in use: as the
    # installing user, whose windows only it reaches.
    "StopTavrin": ("SetupHelperExe", "stop", 18 + 64, UNINSTALL, "CostFinalize", "InstallValidate"),
    "SetOlderHelper": ("OLDERHELPER", "[INSTALLFOLDER]TavrinSetupHelper.exe", 51, UPGRADE,
                       "CostFinalize", "StopOlderTavrin"),
    "StopOlderTavrin": ("OLDERHELPER", "stop", 50 + 64, UPGRADE, "CostFinalize", "InstallValidate"),
    # As SYSTEM, which reaches every session's copies, before any file goes.
    "StopTavrinEverywhere": ("SetupHelperExe", "stop", 18 + 64 + 1024 + 2048, UNINSTALL,
                             "InstallInitialize", "RemoveFiles"),
    "UnregisterLaunch": ("SetupHelperExe", "unregister", 18 + 64 + 1024 + 2048, UNINSTALL,
                         "StopTavrinEverywhere", "RemoveFiles"),
    "RemoveStartupShortcut": ("SetupHelperExe", "remove-shortcut", 18 + 64 + 1024 + 2048,
                              UNINSTALL, "StopTavrinEverywhere", "RemoveFiles"),
    "RegisterLaunch": ("SetupHelperExe", "register", 18 + 1024 + 2048, 'NOT REMOVE~="ALL"',
                       "InstallFiles", "InstallFinalize"),
    # Never elevated: immediate, as the installing user, after the script.
    "StartTavrin": ("SetupHelperExe", "start", 18 + 64,
                    'NOT REMOVE~="ALL" AND NOT UserSID="S-1-5-18"', "InstallFinalize", None),
}

# The startup shortcut, as the program itself writes it, in the Startup
# folder, which is the all-users one as the package is per machine: (folder, name,
# component, target, arguments, icon index, working folder).
SHORTCUT = ("StartupFolder", "Tavrin Panel", "Program", "[#TavrinExe]", "/HideUI", "0",
            "INSTALLFOLDER")


def table(package, name):
    """The rows of a table as dictionaries by column name."""
    # Binary columns are written out as files below the working folder.
    with tempfile.TemporaryDirectory() as scratch:
        text = subprocess.run(["msiinfo", "export", os.path.abspath(package), name], check=True,
                              capture_output=True, text=True, cwd=scratch).stdout
    lines = text.split("\r\n") if "\r\n" in text else text.split("\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


# Files shipped as they are in the repository.
SOURCES = {
    "ResENG.ini": "lang/ResENG.ini",
    "ResCHS.ini": "lang/ResCHS.ini",
    "LICENSE.txt": "LICENSE",
    "NOTICE-fonts.txt": "panel/glyphs/NOTICE",
    "Help/Tavrin-c.pdf": "lang/help/Tavrin-c.pdf",
}
PROGRAMS = ["Tavrin.exe", "TavrinSetupHelper.exe"]
MACHINES = {"x86": 0x14C, "x64": 0x8664}


def program_facts(path):
    """The machine type of a Windows program and the file version of its
    version resource ("" when it has none)."""
    with open(path, "rb") as program:
        data = program.read()
    header = struct.unpack_from("<I", data, 0x3C)[0]
    machine = struct.unpack_from("<H", data, header + 4)[0]
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    version = ""
    if at >= 0:
        ms, ls = struct.unpack_from("<II", data, at + 8)
        version = f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    return machine, version


def check_payload(package, arch, version, source_dir, expect):
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["msiextract", "-C", folder, package], check=True, capture_output=True)
        # msiextract names some standard folders and not others: find ours.
        root = next((path for path, _, names in os.walk(folder) if "Tavrin.exe" in names), None)
        if root is None or not root.replace(os.sep, "/").endswith("Orlentex/Tavrin"):
            expect("folder of the extracted Tavrin.exe", root, ".../Orlentex/Tavrin")
            return
        for name in PROGRAMS:
            machine, file_version = program_facts(os.path.join(root, name))
            expect(f"machine of {name}", hex(machine), hex(MACHINES[arch]))
            if name == "Tavrin.exe":
                expect("file version of Tavrin.exe", file_version, version + ".0")
        for name, source in SOURCES.items():
            with open(os.path.join(root, name), "rb") as packaged, \
                    open(os.path.join(source_dir, source), "rb") as original:
                if packaged.read() != original.read():
                    expect(f"content of {name}", "different", f"as {source}")


def long_name(name):
    return name.split("|")[-1]


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: check_package.py PACKAGE ARCH VERSION SOURCE_DIR")
    package, arch, version, source_dir = sys.argv[1:]
    if not os.path.isfile(package):
        sys.exit(f"no package {package}: build it first (./test.sh builds both presets)")
    failures = []

    def expect(what, actual, wanted):
        if actual != wanted:
            failures.append(f"{what}: {actual!r}, expected {wanted!r}")

    summary = subprocess.run(["msiinfo", "suminfo", package], check=True, capture_output=True,
                             text=True).stdout
    template = next((line.split(":", 1)[1].strip() for line in summary.splitlines()
                     if line.startswith("Template:")), "")
    expect("platform", template, ("Intel" if arch == "x86" else "x64") + ";1033")

    properties = {row["Property"]: row["Value"] for row in table(package, "Property")}
    expect("ProductName", properties.get("ProductName"), "Tavrin Panel")
    expect("Manufacturer", properties.get("Manufacturer"), "Orlentex")
    expect("ProductVersion", properties.get("ProductVersion"), version)
    expect("ALLUSERS (per machine)", properties.get("ALLUSERS"), "1")
    icons = {row["Name"] for row in table(package, "Icon")}
    if properties.get("ARPPRODUCTICON") not in icons:
        failures.append("the installed-programs entry has no icon (ARPPRODUCTICON)")

    directories = {row["Directory"]: row for row in table(package, "Directory")}

    def path_of(directory):
        parts = []
        while directory in directories and directories[directory]["Directory_Parent"]:
            default = long_name(directories[directory]["DefaultDir"].split(":")[-1])
            parts.append(directory if default == "." else default)
            directory = directories[directory]["Directory_Parent"]
        return "\\".join(reversed(parts))

    program_files = "ProgramFilesFolder" if arch == "x86" else "ProgramFiles64Folder"
    install_folder = f"{program_files}\\Orlentex\\Tavrin"
    expect("install folder", path_of("INSTALLFOLDER"), install_folder)

    components = {row["Component"]: row["Directory_"] for row in table(package, "Component")}
    files = {long_name(row["FileName"]): path_of(components[row["Component_"]])
             for row in table(package, "File")}
    for name, folder in FILES.items():
        wanted = install_folder + ("\\" + folder if folder else "")
        expect(f"folder of {name}", files.get(name), wanted)
    for name in sorted(set(files) - set(FILES)):
        failures.append(f"unexpected file {name} in {files[name]}")

    actions = {row["Action"]: row for row in table(package, "CustomAction")}
    sequence = {row["Action"]: row for row in table(package, "InstallExecuteSequence")}

    def position(action):
        return int(sequence[action]["Sequence"]) if action in sequence else None

    def in_order(*names):
        """True when every action is sequenced, each before the next."""
        places = [position(name) for name in names]
        return None not in places and places == sorted(places) and len(set(places)) == len(places)

    for name, (source, target, kind, condition, after, before) in ACTIONS.items():
        action = actions.get(name)
        if not action:
            failures.append(f"no custom action {name}")
            continue
        expect(f"{name} runs", (action["Source"], action["Target"]), (source, target))
        expect(f"{name} type", int(action["Type"]), kind)
        if name not in sequence:
            failures.append(f"{name} is not in the installation sequence")
            continue
        expect(f"{name} condition", sequence[name]["Condition"], condition)
        if after and not in_order(after, name):
            failures.append(f"{name} does not come after {after}")
        if before and not in_order(name, before):
            failures.append(f"{name} does not come before {before}")
    # The older version's removal is part of this installation's script, so a
    # failing upgrade rolls it back; its copies end before it (its own removal
    # ends them everywhere) and before this package validates files in use.
    if not in_order("InstallInitialize", "RemoveExistingProducts", "ProcessComponents"):
        failures.append("RemoveExistingProducts is not between InstallInitialize and "
                        "ProcessComponents")
    if not in_order("StopOlderTavrin", "InstallValidate"):
        failures.append("the older version's copies are not ended before InstallValidate")

    shortcuts = table(package, "Shortcut")
    wanted_shortcut = [SHORTCUT]
    found_shortcuts = [(row["Directory_"], long_name(row["Name"]), row["Component_"],
                        row["Target"], row["Arguments"], row["IconIndex"], row["WkDir"])
                       for row in shortcuts]
    expect("shortcuts", found_shortcuts, wanted_shortcut)
    if shortcuts and shortcuts[0]["Icon_"] != properties.get("ARPPRODUCTICON"):
        failures.append(f"the startup shortcut's icon {shortcuts[0]['Icon_']!r} is not the "
                        "program's")
    if "StartupFolder" not in directories:
        failures.append("no StartupFolder in the Directory table")

    check_payload(package, arch, version, source_dir, expect)

    if failures:
        sys.exit(f"{package}:\n  " + "\n  ".join(failures))
    print(f"{package}: {len(files)} files in {install_folder}, version {version}")


if __name__ == "__main__":
    main()
