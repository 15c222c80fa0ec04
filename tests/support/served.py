"""A built application program served on loopback for one test: started
with its address and port, waited for until it listens (its start, not a
timed check), asked, and stopped with SIGTERM."""
import glob
import http.client
import os
import shutil
import signal
import socket
import subprocess
import time


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def serve(program, environment, ask, port=None, waits=2000, arguments=()):
    """ask(port)'s answer and '', or None and the program's output when it
    ended before listening. environment adds to the process's own;
    arguments (a mode switch) go before the address and port."""
    port = port or free_port()
    process = subprocess.Popen([program] + list(arguments) +
                               ['--address', '127.0.0.1', '--port', str(port), '--workers', '2'],
                               env=dict(os.environ, **environment), stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
    try:
        for _ in range(waits):
            try:
                with socket.create_connection(('127.0.0.1', port), timeout=1):
                    break
            except OSError:
                if process.poll() is not None:
                    return None, process.stdout.read().decode()
                time.sleep(0.01)
        return ask(port), ''
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def post_json(port, method, body):
    """A JSON web-method call on loopback: its status and body."""
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=30)
    connection.request('POST', '/?cls=json&jsonmethod=' + method, body=body,
                       headers={'Content-Type': 'application/json'})
    response = connection.getresponse()
    return response.status, response.read().decode()


def walk_engine(home):
    """The environment isql-fb needs beside the embedded engine that a
    shell-driver walk on home used, and the engine folders found: None
    unless exactly one is there."""
    engines = glob.glob(os.path.join(home, '.local', 'share', '*', 'Firebird', 'root'))
    if len(engines) != 1:
        return None, engines
    engine = os.path.dirname(engines[0])
    return {'FIREBIRD': engines[0], 'FIREBIRD_LOCK': os.path.join(engine, 'lock'),
            'FIREBIRD_TMP': os.path.join(engine, 'tmp')}, engines


def headless_build(bravel, project_file, work):
    """bravel --build of a project, offscreen, in a home folder of its own
    below work: the finished run and its error rows."""
    environment = dict(os.environ, QT_QPA_PLATFORM='offscreen', HOME=os.path.join(work, 'home'),
                       XDG_DATA_HOME=os.path.join(work, 'home', 'data'),
                       XDG_CONFIG_HOME=os.path.join(work, 'home', 'config'))
    built = subprocess.run([bravel, '--build', project_file], capture_output=True, text=True, timeout=600,
                           env=environment)
    return built, [line for line in built.stdout.splitlines() if line.startswith('Error\t')]


def installation(bravel, folder):
    """A copy of the program in the folder, beside links to every file of
    its own installation, the System folder holding links to the real one's
    entries; the program takes its System folder from where it runs, so a
    test adds what the installation should hold (adapters) there."""
    source = os.path.dirname(os.path.abspath(bravel))
    os.makedirs(os.path.join(folder, 'System'))
    for name in os.listdir(source):
        if name not in ('bravel', 'System'):
            os.symlink(os.path.join(source, name), os.path.join(folder, name))
    for name in os.listdir(os.path.join(source, 'System')):
        os.symlink(os.path.join(source, 'System', name), os.path.join(folder, 'System', name))
    program = os.path.join(folder, 'bravel')
    try:
        os.link(os.path.realpath(bravel), program)
    except OSError:
        shutil.copy2(bravel, program)
    return program
