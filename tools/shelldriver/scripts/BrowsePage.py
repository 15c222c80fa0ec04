#!/usr/bin/env python3
"""Loads a page in headless Chromium and clicks an element of it as a user
does (the mouse moved over the element's middle, then pressed and
released there), for the shell driver's
`browse NAME PATH click ID`.

BrowsePage.py URL PROFILE ID [PICTURE] [--upload FILE]

Chromium is driven through its DevTools protocol over a pipe
(--remote-debugging-pipe: no port). Once the page has loaded, the element
is waited for (the application puts its form into the page after the
page's own load), clicked, and the document is written to standard output
as Chromium's --dump-dom writes it. The page's console messages, uncaught
exceptions and log entries go to standard error in Chromium's own log form
('[...:CONSOLE(0)] "text", source: URL (0)'), which the driver reads as it
reads Chromium's; a missing element is reported the same way. With
PICTURE, the page after the click is saved there as a PNG image. With
--upload, the page's file field takes FILE before the click (as a user's
choice does), and the document is taken once the page's frames have
loaded what the click sent."""
import base64
import json
import os
import shutil
import subprocess
import sys

# How long the page may take to show the element, in milliseconds.
ELEMENT_WAIT_MS = 10000


class DevTools:
    """JSON messages ending in a NUL byte: commands on descriptor 3,
    answers and events on descriptor 4."""

    def __init__(self, chromium, profile):
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()

        def descriptors():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)
            # A pipe that already had the number kept its close-on-exec
            # mark (dup2 onto itself changes nothing).
            os.set_inheritable(3, True)
            os.set_inheritable(4, True)

        self.process = subprocess.Popen(
            [chromium, '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--no-default-browser-check',
             '--disable-background-networking', '--disable-component-update', '--disable-sync',
             '--disable-extensions', '--user-data-dir=' + profile, '--remote-debugging-pipe', 'about:blank'],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=descriptors, close_fds=False)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.buffer = b''
        self.next_id = 0
        self.session = None
        self.events = []
        self.messages = []

    def _read(self):
        while b'\0' not in self.buffer:
            chunk = os.read(self.from_browser, 65536)
            if not chunk:
                raise RuntimeError('the browser closed its pipe')
            self.buffer += chunk
        message, _, self.buffer = self.buffer.partition(b'\0')
        message = json.loads(message)
        self._note(message)
        return message

    def _note(self, event):
        """Keeps what the page's console would show."""
        method, params = event.get('method'), event.get('params', {})
        if method == 'Runtime.consoleAPICalled':
            texts = [str(arg.get('value', arg.get('description', ''))) for arg in params.get('args', [])]
            self.messages.append(' '.join(texts))
        elif method == 'Runtime.exceptionThrown':
            details = params.get('exceptionDetails', {})
            exception = details.get('exception', {})
            self.messages.append(exception.get('description') or details.get('text', 'exception'))
        elif method == 'Log.entryAdded':
            self.messages.append(params.get('entry', {}).get('text', ''))

    def call(self, method, session=True, **params):
        self.next_id += 1
        message = {'id': self.next_id, 'method': method, 'params': params}
        if session and self.session:
            message['sessionId'] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b'\0')
        while True:
            answer = self._read()
            if answer.get('id') == self.next_id:
                if 'error' in answer:
                    raise RuntimeError('%s: %s' % (method, answer['error']))
                return answer['result']
            self.events.append(answer)

    def wait_event(self, method):
        for index, event in enumerate(self.events):
            if event.get('method') == method:
                return self.events.pop(index)
        while True:
            event = self._read()
            if event.get('method') == method:
                return event
            self.events.append(event)

    def evaluate(self, expression, wait=False):
        result = self.call('Runtime.evaluate', expression=expression, returnByValue=True, awaitPromise=wait)
        if 'exceptionDetails' in result:
            raise RuntimeError('%s: %s' % (expression, result['exceptionDetails']))
        return result['result'].get('value')

    def close(self):
        try:
            self.call('Browser.close', session=False)
        except (RuntimeError, OSError):
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)


def console_line(text, url):
    return '[0:0:0/000000.000000:INFO:CONSOLE(0)] "%s", source: %s (0)' % (text.replace('\n', ' '), url)


def main():
    args = sys.argv[1:]
    upload = None
    if '--upload' in args:
        at = args.index('--upload')
        upload = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    url, profile, element = args[0], args[1], args[2]
    chromium = shutil.which('chromium') or shutil.which('chromium-browser')
    if not chromium:
        print(console_line('BrowsePage: chromium is not installed', url), file=sys.stderr)
        return 1
    tools = DevTools(chromium, profile)
    try:
        target = tools.call('Target.createTarget', session=False, url='about:blank')['targetId']
        tools.session = tools.call('Target.attachToTarget', session=False, targetId=target, flatten=True)['sessionId']
        for domain in ('Page.enable', 'Runtime.enable', 'Log.enable'):
            tools.call(domain)
        tools.events = []
        tools.call('Page.navigate', url=url)
        tools.wait_event('Page.loadEventFired')
        found = tools.evaluate(
            '(function(id){return new Promise(function(done){'
            'var shown=function(){var e=document.getElementById(id);'
            'return e!=null&&getComputedStyle(e).visibility!="hidden"&&e.getClientRects().length>0;};'
            'if(shown())return done(true);'
            'var o=new MutationObserver(function(){if(shown()){o.disconnect();done(true);}});'
            'o.observe(document,{childList:true,subtree:true,attributes:true});'
            'setTimeout(function(){o.disconnect();done(shown());},%d);});})(%s)'
            % (ELEMENT_WAIT_MS, json.dumps(element)), wait=True)
        if found and upload:
            root = tools.call('DOM.getDocument', depth=-1, pierce=True)['root']['nodeId']
            field = tools.call('DOM.querySelector', nodeId=root, selector='input[type=file]')['nodeId']
            if field:
                tools.call('DOM.setFileInputFiles', files=[upload], nodeId=field)
            else:
                tools.messages.append('BrowsePage: no file field on the page')
        if found:
            box = tools.evaluate('(function(){var r=document.getElementById(%s).getBoundingClientRect();'
                                 'return [r.left+r.width/2,r.top+r.height/2];})()' % json.dumps(element))
            # The mouse comes over the element before it presses, as a
            # user's does: the element sees it enter first.
            tools.call('Input.dispatchMouseEvent', type='mouseMoved', x=box[0], y=box[1], button='none')
            for kind in ('mousePressed', 'mouseReleased'):
                tools.call('Input.dispatchMouseEvent', type=kind, x=box[0], y=box[1], button='left', clickCount=1)
        else:
            tools.messages.append('BrowsePage: no element "%s" shown on the page' % element)
        if found and upload:
            # The answer of the upload loads into one of the page's frames.
            tools.evaluate(
                '(function(){return new Promise(function(done){'
                'var loaded=function(){return Array.prototype.some.call(document.querySelectorAll("iframe"),'
                'function(f){try{return f.contentWindow.location.href!="about:blank"&&'
                'f.contentDocument.readyState=="complete";}catch(e){return true;}});};'
                'var tick=function(n){if(loaded()||n<=0)return done(loaded());setTimeout(function(){tick(n-1);},100);};'
                'tick(%d);});})()' % (ELEMENT_WAIT_MS // 100), wait=True)
        if len(args) > 3:
            with open(args[3], 'wb') as picture:
                picture.write(base64.b64decode(tools.call('Page.captureScreenshot', format='png')['data']))
        document = tools.evaluate('document.documentElement.outerHTML')
        print(document)
        for text in tools.messages:
            print(console_line(text, url), file=sys.stderr)
    finally:
        tools.close()
    return 0


if __name__ == '__main__':
    sys.exit(main())
