"""The stored record of a test project, edited in place."""
import os
import re


def set_options(folder, values, name='Tally'):
    """Sets options of the project's own record (its "Directories" section)."""
    record = os.path.join(folder, '_%s Source' % name, '%s.bvs' % name)
    with open(record, encoding='utf-8') as text:
        content = text.read()
    head, rest = content.split('brn:name="Directories"', 1)
    section, tail = rest.split('/>', 1)
    for key, value in values.items():
        if re.search(r'\s%s="[^"]*"' % key, section):
            section = re.sub(r'(\s%s=)"[^"]*"' % key, r'\1"%s"' % value, section)
        else:
            section += ' %s="%s"' % (key, value)
    with open(record, 'w', encoding='utf-8') as text:
        text.write(head + 'brn:name="Directories"' + section + ' />' + tail)
