"""A built application program served on loopback for one test: started
with its address and port, waited for until it listens (its start, not a
timed check), asked, and stopped with SIGTERM."""
import os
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
