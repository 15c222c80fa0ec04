"""The browser units' text as the browser side reads it, for the checks that
read the units' declarations as text."""
import os
import re


DIRECTIVE = re.compile(r'\{\$(I|IFDEF|IFNDEF|ELSE|ENDIF|EXTERNAL)\b\s*([^}]*)\}', re.I)


def browser_text(path):
    """A unit's text as the browser side reads it: its include files (beside it
    or in the framework's shared folder) in place, the server's sections left
    out, and each bare External naming the module that the unit (or the
    {$EXTERNAL name} before it) names."""
    with open(path, encoding='utf-8') as source:
        text = source.read()
    folders = [os.path.dirname(path), os.path.join(os.path.dirname(path), '..', 'shared')]
    heading = re.search(r"^unit\s+\w+\s*;\s*\['External=([^']*)'", text, re.I | re.M)
    unit_module = heading.group(1) if heading else None
    result, active, module, at = [], [], None, 0

    def keep(piece):
        if all(active):
            name = module or unit_module
            result.append(piece.replace("'External'", f"'External={name}'") if name else piece)

    while True:
        match = DIRECTIVE.search(text, at)
        if not match:
            keep(text[at:])
            return ''.join(result)
        keep(text[at:match.start()])
        at = match.end()
        word, argument = match.group(1).upper(), match.group(2).strip()
        if word == 'I' and all(active):
            found = [os.path.join(f, argument) for f in folders if os.path.isfile(os.path.join(f, argument))]
            if not found:
                raise FileNotFoundError(f'{path}: no include file {argument}')
            with open(found[0], encoding='utf-8') as included:
                text = text[:at] + included.read() + text[at:]
        elif word == 'IFDEF':
            active.append(argument.lower() != 'server')
        elif word == 'IFNDEF':
            active.append(argument.lower() == 'server')
        elif word == 'ELSE':
            active[-1] = not active[-1]
        elif word == 'ENDIF':
            active.pop()
        elif word == 'EXTERNAL' and all(active):
            module = argument or None
