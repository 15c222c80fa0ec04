#!/usr/bin/env python3
"""The standard controls served by a built application: the project of
tests/data/stdapp (a stored project: one control of each kind on its form
"Standard", its page "Home") built with `bravel --build` and served on
loopback.

- Headless Chromium, driven through the DevTools protocol over a pipe
  (--remote-debugging-pipe: no port, no network), opens the application's
  "_blank" page, puts the form fetched through "cls=form" into it and shows
  it, as the browser program does; the screenshot is compared with
  tests/data/oracle/std-served.png once its pictures have loaded (the
  movie's box is left out of the comparison: Chromium draws its missing
  plug-in placeholder when it gets to it; the box's place is checked).
  Clicking the second option button and
  the unticked check box (mouse events at their places) changes their state
  and what the page shows; the option buttons of one group stay exclusive.
  A label with a rich text format shows its bold run as HTML and its plain
  text escaped.
  No script error.
- The uploader: the served form's own upload form, given a file through the
  protocol and sent to "cls=upl", calls the page's callback with success and
  the file lands in the application's upload folder. `curl -F` posts: a file
  arrives with its bytes, a second one of the same name beside it, a name
  with a path or only dots stays inside the upload folder, a callback that
  is not a script name is refused (400) and stores nothing.

std_served.py --bravel <bravel> --data <tests/data> [--save] (--save writes
the screenshot); exit code 77 without fpc, curl or chromium."""
import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'tests', 'support'))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'tools', 'vapprender'))
from checks import Checks  # noqa: E402
from served import serve  # noqa: E402
from geometry_oracle import read_png  # noqa: E402

GOLDEN = os.path.join(HERE, 'data', 'oracle', 'std-served.png')
WIDTH, HEIGHT = 800, 640
# Pixels allowed to differ from the committed screenshot (anti-aliased text edges).
THRESHOLD = 60


class DevTools:
    """Chromium's DevTools protocol over --remote-debugging-pipe: JSON
    messages ending in a NUL byte, commands on descriptor 3, answers and
    events on descriptor 4."""

    def __init__(self, chromium, profile):
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()

        def descriptors():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        self.process = subprocess.Popen(
            [chromium, '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--no-default-browser-check',
             '--disable-background-networking', '--disable-component-update', '--disable-sync',
             '--disable-extensions', '--hide-scrollbars', '--force-device-scale-factor=1',
             '--user-data-dir=' + profile, '--remote-debugging-pipe', 'about:blank'],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=descriptors, close_fds=False)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.buffer = b''
        self.next_id = 0
        self.session = None
        self.events = []

    def _read(self):
        while b'\0' not in self.buffer:
            chunk = os.read(self.from_browser, 65536)
            if not chunk:
                raise RuntimeError('the browser closed its pipe')
            self.buffer += chunk
        message, _, self.buffer = self.buffer.partition(b'\0')
        return json.loads(message)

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

    def attach(self):
        target = self.call('Target.createTarget', session=False, url='about:blank')['targetId']
        self.session = self.call('Target.attachToTarget', session=False, targetId=target, flatten=True)['sessionId']
        for domain in ('Page.enable', 'Runtime.enable'):
            self.call(domain)
        self.call('Emulation.setDeviceMetricsOverride', width=WIDTH, height=HEIGHT, deviceScaleFactor=1,
                  mobile=False)

    def navigate(self, url):
        self.events = []
        self.call('Page.navigate', url=url)
        self.wait_event('Page.loadEventFired')

    def evaluate(self, expression, wait=False):
        result = self.call('Runtime.evaluate', expression=expression, returnByValue=True, awaitPromise=wait)
        if 'exceptionDetails' in result:
            raise RuntimeError('%s: %s' % (expression, result['exceptionDetails']))
        return result['result'].get('value')

    def click(self, element_id):
        box = self.evaluate('(function(){var r=document.getElementById(%s).getBoundingClientRect();'
                            'return [r.left+r.width/2,r.top+r.height/2];})()' % json.dumps(element_id))
        for kind in ('mousePressed', 'mouseReleased'):
            self.call('Input.dispatchMouseEvent', type=kind, x=box[0], y=box[1], button='left', clickCount=1)

    def screenshot(self):
        return base64.b64decode(self.call('Page.captureScreenshot', format='png')['data'])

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


def differing(first, second, masked=None, inside=None):
    """Pixels that differ by more than 8 in a channel, leaving out the
    rectangle masked ([left, top, width, height]), or only those of the
    rectangle inside; None when the sizes differ."""
    width, height, a = read_png(first)
    other_width, other_height, b = read_png(second)
    if (width, height) != (other_width, other_height):
        return None
    left, top, right, bottom = 0, 0, -1, -1
    if masked:
        left, top = int(masked[0]), int(masked[1])
        right, bottom = left + int(masked[2]), top + int(masked[3])
    count = 0
    for i in range(0, len(a), 3):
        x, y = (i // 3) % width, (i // 3) // width
        if left <= x < right and top <= y < bottom:
            continue
        if inside and not (inside[0] <= x < inside[0] + inside[2] and inside[1] <= y < inside[1] + inside[3]):
            continue
        if max(abs(a[i + k] - b[i + k]) for k in range(3)) > 8:
            count += 1
    return count


# Shows the served form in the page the way the browser program does: the
# form's markup into the body, then visible. The body's font is the page's.
SHOW_FORM = '''fetch('/Standard?cls=form').then(function(r){return r.text().then(function(t){
  document.body.style.cssText='margin:0;background:#fff;font-family:"Liberation Sans";font-size:12px';
  document.body.innerHTML=t;
  document.getElementById('Standard').style.visibility='visible';
  return r.status;});})'''

# Resolves once every picture has loaded or failed and two frames were drawn.
SETTLED = '''Promise.all(Array.prototype.map.call(document.images, function(i){
  return i.complete ? 1 : new Promise(function(r){i.onload=r;i.onerror=r;});})).then(function(){
  return new Promise(function(r){requestAnimationFrame(function(){requestAnimationFrame(function(){r(true);});});});})'''

# The movie's box: Chromium draws its placeholder for the missing plug-in
# when it gets to it, so the shot leaves the box out and checks its place.
MOVIE_BOX = '''(function(){var r=document.getElementById('Standard_Movie').getBoundingClientRect();
  return [r.left, r.top, r.width, r.height];})()'''

STATE = '''[document.getElementById('Standard_PostRDB').checked, document.getElementById('Standard_MailRDB').checked,
  document.getElementById('Standard_PaidCBX').checked, document.getElementById('Standard_TermsCBX').checked]'''

# The served upload form sent to the uploader with a file, as the upload
# control's script does; the answer's script calls uploaded() in this page.
UPLOAD = '''new Promise(function(resolve){
  window.uploaded=function(id,ok,message){resolve([id,ok,message]);};
  var form=document.getElementById('Standard_UploadForm');
  form.action='?cls=upl&cbf=uploaded&upid=5';
  form.submit();})'''

# The set-up calls a form's generated code makes for the tab control, its
# sheets and tab buttons, over the served markup's elements.
TAB_SETUP = '''(function(){
  var form=Create_TComponent().Create(null);
  var make=function(create,name){var c=create().Create(form);c.Name=name;c.InstanceName='Standard_'+name;return c;};
  var tabs=make(Create_TWebTabControl,'Tabs');
  tabs.SetupTabControlAttrs('Sheet1','No',false,false,24);
  make(Create_TWebTabSheet,'Sheet1');
  make(Create_TWebTabSheet,'Sheet2');
  var first=make(Create_TWebTabButton,'Tab1');
  first.SetupTabButtonAttrs('Sheet1');
  var second=make(Create_TWebTabButton,'Tab2');
  second.SetupTabButtonAttrs('Sheet2');
  [tabs,first,second].forEach(function(c){c.InitializeParts();});
  return true;})()'''

# The label the page shows where each sheet has one at the same place, and
# the two sheets' visibility.
TAB_STATE = '''(function(){var r=document.getElementById('Standard_FirstText').getBoundingClientRect();
  var e=document.elementFromPoint(r.left+r.width/2,r.top+r.height/2);
  while(e&&e.id.indexOf('Standard_')!=0)e=e.parentElement;
  return [e?e.id:null].concat(['Standard_Sheet1','Standard_Sheet2'].map(function(id){
    return getComputedStyle(document.getElementById(id)).visibility;}));})()'''

TABS_BOX = '''(function(){var r=document.getElementById('Standard_Tabs').getBoundingClientRect();
  return [r.left, r.top, r.width, r.height];})()'''


def load_browser_library(tools):
    """The browser run-time library's files in the page, system.js first,
    one after the other as the page's script elements load them."""
    folder = os.path.join(HERE, '..', '..', 'browser')
    names = sorted(name for name in os.listdir(folder) if name.endswith('.js') and name != 'system.js')
    for name in ['system.js'] + names:
        with open(os.path.join(folder, name), encoding='utf-8') as f:
            tools.evaluate(f.read())


def tab_checks(tools, check):
    load_browser_library(tools)
    check(tools.evaluate(TAB_SETUP), 'the tab control set up')
    state = tools.evaluate(TAB_STATE)
    check(state == ['Standard_FirstText', 'visible', 'hidden'], 'the active page shown, the other sheet hidden', state)
    tools.evaluate(SETTLED, wait=True)
    first = tools.screenshot()
    tools.click('Standard_Tab2')
    state = tools.evaluate(TAB_STATE)
    check(state == ['Standard_SecondText', 'hidden', 'visible'], 'a click on the second tab shows the second sheet',
          state)
    tools.evaluate(SETTLED, wait=True)
    second = tools.screenshot()
    box = tools.evaluate(TABS_BOX)
    check(differing(first, second, inside=box), 'the tab click changes what the tab control shows', box)
    tools.click('Standard_Tab1')
    state = tools.evaluate(TAB_STATE)
    check(state == ['Standard_FirstText', 'visible', 'hidden'], 'the first tab shows the first sheet again', state)


def browser_checks(chromium, port, work, save, check):
    tools = DevTools(chromium, os.path.join(work, 'profile'))
    try:
        tools.attach()
        tools.navigate('http://127.0.0.1:%d/_blank' % port)
        check(tools.evaluate(SHOW_FORM, wait=True) == 200, 'the form through "cls=form" in the page')
        tools.evaluate(SETTLED, wait=True)
        movie = tools.evaluate(MOVIE_BOX)
        check(movie == [230, 530, 200, 100], 'the movie keeps its box', movie)
        before = tools.screenshot()
        if save:
            with open(GOLDEN, 'wb') as f:
                f.write(before)
        else:
            with open(GOLDEN, 'rb') as f:
                count = differing(before, f.read(), movie)
            check(count is not None and count <= THRESHOLD, 'the served form looks as committed', count)
            if count is None or count > THRESHOLD:
                with open(os.path.join(tempfile.gettempdir(), 'std-served-actual.png'), 'wb') as f:
                    f.write(before)
        check(tools.evaluate(STATE) == [True, False, True, False], 'the form as served', tools.evaluate(STATE))
        rich = tools.evaluate("document.getElementById('Standard_Rich').innerHTML")
        check(rich.startswith('<span style="') and 'font-weight:bolder' in rich and rich.endswith('</span> &lt;today&gt;'),
              "a label's rich text caption as HTML, its plain text escaped", rich)
        tools.click('Standard_MailRDB')
        tools.click('Standard_TermsCBX')
        check(tools.evaluate(STATE) == [False, True, True, True],
              'a click moves the option group to the second button and ticks the check box', tools.evaluate(STATE))
        tools.evaluate(SETTLED, wait=True)
        after = tools.screenshot()
        check(differing(before, after, movie), 'the clicks change what the page shows')
        tab_checks(tools, check)

        # The upload control's own form, its file given as a user would pick it.
        upload = os.path.join(work, 'picked.txt')
        with open(upload, 'w') as f:
            f.write('picked in the browser\n')
        node = tools.call('DOM.getDocument')['root']['nodeId']
        field = tools.call('DOM.querySelector', nodeId=node, selector='input[type=file]')['nodeId']
        tools.call('DOM.setFileInputFiles', nodeId=field, files=[upload])
        answer = tools.evaluate(UPLOAD, wait=True)
        check(answer == ['5', True, ''], "the page's callback reports the upload", answer)
        exceptions = [event for event in tools.events if event.get('method') == 'Runtime.exceptionThrown']
        check(not exceptions, 'no script error', exceptions)
    finally:
        tools.close()


def curl_upload(port, query, name, path, fields=()):
    command = ['curl', '-s', '-o', '-', '-w', '\n%{http_code}']
    for field in fields:
        command += ['-F', field]
    command += ['-F', 'BRN$UPLOADCONTENT=@%s;filename="%s"' % (path, name),
                'http://127.0.0.1:%d/?%s' % (port, query)]
    result = subprocess.run(command, capture_output=True, timeout=30)
    body, _, status = result.stdout.rpartition(b'\n')
    return int(status or 0), body.decode('utf-8', 'replace')


def upload_checks(port, work, folder, check):
    uploads = os.path.join(folder, '_stdappUploads')
    content = os.path.join(work, 'content.bin')
    with open(content, 'wb') as f:
        f.write(bytes(range(256)) * 40)
    fields = ['BRN$CTRL_NAME=Upload', 'BRN$FORM_NAME=Standard']
    query = 'cls=upl&cbf=uploaded&upid=%d'
    # (name sent, file expected in the upload folder)
    cases = [('report.bin', 'report.bin'), ('report.bin', 'report(1).bin'),
             ('../../escape.bin', 'escape.bin'), ('/etc/passwd', 'passwd'), ('..', 'upload'),
             ('sub\\..\\..\\win.bin', 'win.bin')]
    for number, (name, stored) in enumerate(cases, 1):
        status, body = curl_upload(port, query % number, name, content, fields)
        check(status == 200 and 'window.top.window.uploaded("%d",true,"");' % number in body,
              'the callback reports the upload of ' + name, (status, body))
        path = os.path.join(uploads, stored)
        check(os.path.isfile(path) and open(path, 'rb').read() == open(content, 'rb').read(),
              '%s stored as %s' % (name, stored), sorted(os.listdir(uploads)) if os.path.isdir(uploads) else None)
    status, body = curl_upload(port, 'cls=upl&cbf=alert(1)//&upid=9', 'refused.bin', content, fields)
    check(status == 400 and 'alert' not in body, 'a callback that is not a script name is refused', (status, body))
    listed = sorted(os.listdir(uploads)) if os.path.isdir(uploads) else []
    check(listed == sorted([stored for _, stored in cases] + ['picked.txt']),
          'the upload folder holds what was stored and nothing else', listed)
    outside = [name for name in os.listdir(work) if name.endswith('.bin') and name != 'content.bin']
    check(not outside and not os.path.exists(os.path.join(folder, 'escape.bin')),
          'nothing written outside the upload folder', outside)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bravel', required=True)
    parser.add_argument('--data', required=True)
    parser.add_argument('--save', action='store_true')
    options = parser.parse_args()
    chromium = shutil.which('chromium') or shutil.which('chromium-browser')
    if not all(shutil.which(tool) for tool in ['fpc', 'curl']) or not chromium:
        print('fpc, curl or chromium is missing')
        return 77
    check = Checks()
    failures = check.failures

    work = tempfile.mkdtemp(prefix='bravel-std-served-')
    try:
        folder = os.path.join(work, 'stdapp')
        shutil.copytree(os.path.join(options.data, 'stdapp'), folder)
        env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
        result = subprocess.run([options.bravel, '--build', os.path.join(folder, 'stdapp.bvp')], capture_output=True,
                                text=True, env=env, timeout=600)
        check(result.returncode == 0, 'the application builds', result.stdout + result.stderr)
        if result.returncode != 0:
            return 1

        def ask(port):
            browser_checks(chromium, port, work, options.save, check)
            upload_checks(port, work, folder, check)
            return True

        answered, log = serve(os.path.join(folder, 'stdapp'), dict(env, STDAPP_ROOT_DIRECTORY=folder), ask)
        check(answered, 'the program serves', log)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print('%d failure(s)' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
