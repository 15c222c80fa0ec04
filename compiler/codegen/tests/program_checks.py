"""What the program checks share: running a process, finding the programs of
a folder, the output a program is expected to print, the program a build
made, and the closing report."""
import os
import subprocess


def run(arguments, folder, timeout=None, encoding=None):
    """Runs an argument vector in folder; answers its exit code and what it
    printed (standard output and error together)."""
    done = subprocess.run(arguments, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          encoding=encoding, timeout=timeout)
    return done.returncode, done.stdout


def is_program(path):
    with open(path, encoding='utf-8', errors='replace') as source:
        for line in source:
            words = line.split()
            if words:
                return words[0].lower() == 'program'
    return False


def program_names(folder, accept=is_program):
    """The programs of folder (units are built through the programs that use
    them)."""
    return sorted(f for f in os.listdir(folder) if f.endswith('.pas') and accept(os.path.join(folder, f)))


def expected_file_text(folder, stem):
    """The output kept beside a program that is not Free Pascal as written,
    or None."""
    path = os.path.join(folder, stem + '.out')
    if not os.path.exists(path):
        return None
    with open(path, encoding='latin-1', newline='') as text:
        return text.read()


def expected_output(fpc, folder, name, scratch, run_in):
    """What program name of folder prints: its kept output, else what its fpc
    build prints. Answers (output, None) or (None, failure)."""
    stem = os.path.splitext(name)[0]
    kept = expected_file_text(folder, stem)
    if kept is not None:
        return kept, None
    native = os.path.join(scratch, 'fpc-' + stem)
    os.makedirs(native)
    code, output = run_in([fpc, '-Mdelphi', '-FE' + native, '-FU' + native, os.path.join(folder, name)], folder)
    if code != 0:
        return None, f'{name}: fpc does not build it\n{output}'
    code, output = run_in([os.path.join(native, stem)], folder)
    if code != 0:
        return None, f'{name}: the fpc build exits with {code}\n{output}'
    return output, None


def built_programs(folder):
    """The executables a build wrote into folder (names without a dot)."""
    return [f for f in os.listdir(folder)
            if os.path.isfile(os.path.join(folder, f)) and os.access(os.path.join(folder, f), os.X_OK) and '.' not in f]


def report(failures):
    """Prints the failures; answers the exit code."""
    for failure in failures:
        print('FAIL ' + failure)
    return 1 if failures else 0
