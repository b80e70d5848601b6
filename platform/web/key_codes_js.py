"""Makes the page's script: the codes _getch gives for each key the page passes on, from the
console host's one table of them (console_host/windows_console/key_codes.h), as a constant
windowsKeyCodes, then page.js.

Usage: key_codes_js.py KEY_CODES_H PAGE_JS OUT"""
import re
import sys

ROW = re.compile(r'\{Key::\w+,\s*(nullptr|"(\w+)"),\s*(\w+)(?:\(([^()]*)\))?,')


def fail(why):
    sys.exit("key_codes_js: " + why)


def constant(source, name):
    found = re.search(r"const uint8_t " + name + r" = (\d+);", source)
    if not found:
        fail("no " + name + " in the table of key codes")
    return int(found.group(1))


def code_of(argument):
    """A code as the table writes it: a number, or a character in quotes."""
    character = re.fullmatch(r"'(.)'", argument)
    return ord(character.group(1)) if character else int(argument, 0)


def page_key_codes(source):
    """Each browser key's name and its codes, in the table's order."""
    prefixes = {"extended": [constant(source, "extendedPrefix")],
                "function": [constant(source, "functionPrefix")], "single": []}
    table = re.search(r"const KeyCodes keyCodes\[\] = \{(.*?)\n\};", source, re.S)
    if not table:
        fail("no table keyCodes[]")
    keys = []
    for line in table.group(1).splitlines():
        if "{Key::" not in line:
            continue
        row = ROW.search(line)
        if not row or row.group(3) not in prefixes:
            fail("a row it cannot read: " + line.strip())
        if row.group(2):
            keys.append((row.group(2), prefixes[row.group(3)] + [code_of(row.group(4))]))
    if not keys:
        fail("no key of the table has a browser's name")
    return keys


def main():
    header, page, out = sys.argv[1:4]
    with open(header, encoding="utf-8") as f:
        keys = page_key_codes(f.read())
    with open(page, encoding="utf-8") as f:
        script = f.read()
    rows = "".join(f"  {name}: [{', '.join(map(str, codes))}],\n" for name, codes in keys)
    with open(out, "w", encoding="utf-8") as f:
        f.write("// The key codes a console program reads with _getch for each key the page passes on (an\n"
                "// extended key is a prefix, then its code), from the console host's table of them\n"
                "// (key_codes.h), by the key's name in the browser.\n"
                "const windowsKeyCodes = Object.freeze({\n" + rows + "});\n\n" + script)


if __name__ == "__main__":
    main()
