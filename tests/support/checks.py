"""The checks of one test script: each failed one is printed as it happens
and kept, so the script ends with every failure listed, not the first."""


class Checks:
    def __init__(self):
        self.failures = []

    def __call__(self, condition, text, detail=''):
        if not condition:
            self.failures.append(text)
            print('FAIL: ' + text + ('\n' + str(detail) if detail != '' else ''))
        return condition
