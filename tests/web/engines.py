"""The browser engines the page tests run in, behind one interface:

- Chromium (Debian's, headless, WebGL on SwiftShader), through chromedriver,
  and the DevTools protocol (CDP) for its input, screenshots and emulation;
- WebKit, Safari's engine: WebKitGTK's MiniBrowser through WebKitWebDriver,
  on a private Xvfb display (WebGL on Mesa's llvmpipe), W3C WebDriver
  actions for its input;
- Firefox ESR, on a private Xvfb display (llvmpipe; headless Firefox gets
  no WebGL here), through the WebDriver BiDi protocol Firefox speaks itself
  (Debian has no geckodriver): a small client below, over
  python3-websocket, with the same W3C actions.

Each engine's Browser has a .driver that answers the subset of selenium's
WebDriver the tests use (get, current_url, execute_script,
execute_async_script, find_element, an element's send_keys and click), and
the input and pictures that differ between the engines: mouse, wheel,
touch, keys, picture, cdp, on_new_document. What an engine cannot do raises
Unsupported, which the runner reports as a skipped test, with the reason.
"""
import base64
import io
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

import numpy
from PIL import Image
from selenium import webdriver
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.remote.command import Command

CHROMIUM = '/usr/bin/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'
WEBKITDRIVER = '/usr/bin/WebKitWebDriver'
MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser'
FIREFOX = '/usr/bin/firefox-esr'

# The window the page gets in every engine: room for the console and the
# window frame side by side.
VIEWPORT = (1400, 1000)
# The private X display's screen, which the browser's window covers.
SCREEN = (1600, 1200)


class Unsupported(Exception):
    """What this engine, or its automation, cannot do."""


def poll(what, probe, timeout, error=RuntimeError):
    """Polls probe until it returns something true, for at most timeout s;
    then raises error."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise error('waited %.0f s for %s' % (timeout, what))
        time.sleep(0.02)


# A paste as the page meets it: a paste event carrying the text, on the
# focused element (the browser's own insertion follows where the page lets
# it). Where the engine's automation has no clipboard to paste from.
SYNTHETIC_PASTE = ("const field = document.querySelector(arguments[0]); field.focus();"
                   "const data = new DataTransfer(); data.setData('text/plain', arguments[1]);"
                   "field.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true,"
                   " cancelable: true}));")


def png_to_rgb(data):
    return numpy.asarray(Image.open(io.BytesIO(data)).convert('RGB'))


class Display:
    """A private Xvfb server, 24-bit, which picks a free display number
    itself (-displayfd), so that any number of these run at once."""

    def __init__(self, screen='%dx%dx24' % SCREEN):
        read_end, write_end = os.pipe()
        self.log = tempfile.TemporaryFile()
        self.server = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write_end), '-screen', '0', screen, '-nolisten', 'tcp', '-noreset'],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        os.close(write_end)
        number = b''
        deadline = time.monotonic() + 30
        # Xvfb writes the number, with a line end, once it takes connections.
        while not number.endswith(b'\n'):
            if time.monotonic() > deadline:
                raise RuntimeError('Xvfb gave no display in 30 s')
            chunk = os.read(read_end, 16)
            if not chunk:
                self.log.seek(0)
                raise RuntimeError('Xvfb ended: %s' % self.log.read().decode(errors='replace'))
            number += chunk
        os.close(read_end)
        self.name = ':' + number.decode().strip()

    def close(self):
        self.server.terminate()
        try:
            self.server.wait(10)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()


# ---- W3C actions, as both WebDriver (classic) and WebDriver BiDi take them
W3C_BUTTONS = {'left': 0, 'middle': 1, 'right': 2, 'back': 3, 'forward': 4}
MODIFIERS = {Keys.CONTROL, Keys.SHIFT, Keys.ALT, Keys.META, Keys.LEFT_CONTROL, Keys.LEFT_SHIFT, Keys.LEFT_ALT}


def key_actions(*keys):
    """selenium's send_keys: each character pressed and released, a
    modifier held down until the end."""
    actions, held = [], []
    for key in keys:
        for char in str(key):
            if char in MODIFIERS:
                actions.append({'type': 'keyDown', 'value': char})
                held.append(char)
            else:
                actions += [{'type': 'keyDown', 'value': char}, {'type': 'keyUp', 'value': char}]
    actions += [{'type': 'keyUp', 'value': char} for char in reversed(held)]
    return [{'type': 'key', 'id': 'keyboard', 'actions': actions}]


class W3CInput:
    """Mouse, wheel, touch and keys as W3C actions. The input sources keep
    their state (a held button, the pointer's place) from one call to the
    next, as a user's mouse does. Subclasses send them (perform)."""

    fingers_down = 0

    def perform(self, actions):
        raise NotImplementedError

    def mouse(self, kind, x, y, button='none', buttons=0):
        steps = [{'type': 'pointerMove', 'x': round(x), 'y': round(y), 'origin': 'viewport', 'duration': 0}]
        if kind == 'mousePressed':
            steps.append({'type': 'pointerDown', 'button': W3C_BUTTONS[button]})
        elif kind == 'mouseReleased':
            steps.append({'type': 'pointerUp', 'button': W3C_BUTTONS[button]})
        elif kind != 'mouseMoved':
            raise ValueError(kind)
        self.perform([{'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'}, 'actions': steps}])

    def wheel(self, x, y, delta_y):
        self.notches(x, y, [delta_y])

    # The tests give wheel steps in wheelDeltaY's units (120 a notch), as
    # Chromium's DevTools protocol takes them. A W3C scroll's deltaY is in
    # pixels, which WebKit and Firefox report with a wheelDeltaY three times
    # as large, as their own wheels do (a notch is 40 pixels there): a step
    # goes as a third of itself.
    @staticmethod
    def in_pixels(delta):
        return round(delta / 3)

    def scroll_values(self, deltas):
        """The deltaY values to send for wheel events of these deltas."""
        return [self.in_pixels(d) for d in deltas]

    def notches(self, x, y, deltas):
        """Several wheel steps in one call, one tick each, as fast as the
        automation sends them."""
        self.perform([{'type': 'wheel', 'id': 'wheel', 'actions': [
            {'type': 'scroll', 'x': round(x), 'y': round(y), 'deltaX': 0, 'deltaY': d, 'origin': 'viewport',
             'duration': 0} for d in self.scroll_values(deltas)]}])

    def touch(self, kind, points):
        """kind as CDP names them: touchStart, touchMove (the fingers down,
        in the same order), touchEnd (the fingers beyond those still given
        lifted, the first ones moved to the points given, as CDP takes them;
        no points: every finger up)."""
        sources = []
        if kind == 'touchEnd':
            for n in range(self.fingers_down):
                if n < len(points):
                    step = {'type': 'pointerMove', 'x': round(points[n]['x']), 'y': round(points[n]['y']),
                            'origin': 'viewport', 'duration': 0}
                else:
                    step = {'type': 'pointerUp', 'button': 0}
                sources.append({'type': 'pointer', 'id': 'finger%d' % n, 'parameters': {'pointerType': 'touch'},
                                'actions': [step]})
            self.fingers_down = min(self.fingers_down, len(points))
        else:
            for n, point in enumerate(points):
                steps = [{'type': 'pointerMove', 'x': round(point['x']), 'y': round(point['y']), 'origin': 'viewport',
                          'duration': 0}]
                if kind == 'touchStart' and n >= self.fingers_down:
                    steps.append({'type': 'pointerDown', 'button': 0})
                sources.append({'type': 'pointer', 'id': 'finger%d' % n, 'parameters': {'pointerType': 'touch'},
                                'actions': steps})
            if kind == 'touchStart':
                self.fingers_down = max(self.fingers_down, len(points))
        self.perform(sources)

    def keys(self, *keys):
        """Keys typed into the focused element."""
        self.perform(key_actions(*keys))


# ---- Chromium ---------------------------------------------------------------
class ChromiumBrowser:
    """Headless Chromium with a fresh profile, nothing of its own on the
    network; extra flags switch things off (WebGL) or change the screen."""

    def __init__(self, engine, extra=()):
        from selenium.webdriver.chrome.service import Service
        self.engine = engine
        self.profile = tempfile.mkdtemp(prefix='tarvennix-chromium-')
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        flags = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-quic',
                 '--no-first-run', '--disable-background-networking', '--disable-component-update',
                 '--disable-sync', '--user-data-dir=' + self.profile, '--window-size=%d,%d' % VIEWPORT]
        if os.geteuid() == 0:
            flags.append('--no-sandbox')  # Chromium's sandbox refuses to run as root
        for flag in flags + list(extra):
            options.add_argument(flag)
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER, log_path=os.devnull), options=options)
        self.driver.set_script_timeout(60)
        self.driver.set_page_load_timeout(60)
        self.version = self.driver.capabilities.get('browserVersion', '?')

    def cdp(self, command, parameters):
        return self.driver.execute_cdp_cmd(command, parameters)

    def on_new_document(self, source):
        self.cdp('Page.addScriptToEvaluateOnNewDocument', {'source': source})

    def enable_touch(self):
        self.cdp('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})

    def picture(self, box):
        left, top, width, height = box
        shot = self.cdp('Page.captureScreenshot', {
            'format': 'png', 'clip': {'x': left, 'y': top, 'width': width, 'height': height, 'scale': 1}})
        return png_to_rgb(base64.b64decode(shot['data']))

    def mouse(self, kind, x, y, button='none', buttons=0):
        self.cdp('Input.dispatchMouseEvent', {'type': kind, 'x': x, 'y': y, 'button': button, 'buttons': buttons,
                                              'clickCount': 1 if kind != 'mouseMoved' else 0})

    def wheel(self, x, y, delta_y):
        self.cdp('Input.dispatchMouseEvent', {'type': 'mouseWheel', 'x': x, 'y': y, 'deltaX': 0, 'deltaY': delta_y})

    def notches(self, x, y, deltas):
        for delta in deltas:
            self.wheel(x, y, delta)

    def touch(self, kind, points):
        self.cdp('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': points})

    def keys(self, *keys):
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(self.driver).send_keys(*keys).perform()

    def paste(self, selector, text):
        self.driver.execute_script(SYNTHETIC_PASTE, selector, text)

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)


# ---- WebKit -----------------------------------------------------------------
class WebKitBrowser(W3CInput):
    """WebKitGTK's MiniBrowser in automation mode, through WebKitWebDriver
    on a loopback port, on the engine's Xvfb display."""

    def __init__(self, engine, extra=()):
        if extra:
            raise Unsupported('WebKitWebDriver takes no browser flags (%s)' % ' '.join(extra))
        self.engine = engine
        options = webdriver.WebKitGTKOptions()
        options.binary_location = MINIBROWSER
        options.add_argument('--automation')
        options.set_capability('browserName', 'MiniBrowser')
        old = os.environ.get('DISPLAY')
        os.environ['DISPLAY'] = engine.display.name  # MiniBrowser inherits it from the driver
        try:
            self.driver = webdriver.WebKitGTK(WEBKITDRIVER, options=options, service_log_path=os.devnull)
        finally:
            if old is None:
                os.environ.pop('DISPLAY', None)
            else:
                os.environ['DISPLAY'] = old
        self.driver.set_window_rect(0, 0, VIEWPORT[0], VIEWPORT[1])
        self.driver.set_script_timeout(60)
        self.driver.set_page_load_timeout(60)
        self.version = self.driver.capabilities.get('browserVersion', '?')

    # WebKitWebDriver (2.50) gives each scroll's page event the difference
    # between its deltaY and the previous scroll's: a second scroll of the
    # same deltaY reaches the page as nothing at all, and -30 after -120 as
    # +90. Sending the running sum makes each event the delta asked for.
    wheel_sum = 0

    def scroll_values(self, deltas):
        values = []
        for delta in deltas:
            self.wheel_sum += self.in_pixels(delta)
            values.append(self.wheel_sum)
        return values

    def cdp(self, command, parameters):
        raise Unsupported('WebKit has no DevTools protocol (%s)' % command)

    def on_new_document(self, source):
        raise Unsupported('WebKitWebDriver runs no script before a page\'s own')

    def enable_touch(self):
        # Without a touch screen WebKitGTK has no touch events, and its
        # driver turns a touch pointer's actions into mouse events.
        if not self.driver.execute_script("return typeof TouchEvent === 'function' && 'ontouchstart' in window"):
            raise Unsupported('WebKitGTK has no touch events here (its driver sends a touch pointer as the mouse)')

    def perform(self, actions):
        try:
            self.driver.execute(Command.W3C_ACTIONS, {'actions': actions})
        except Exception as error:
            if any(source['type'] == 'pointer' and source['parameters']['pointerType'] == 'touch'
                   for source in actions):
                raise Unsupported('WebKitWebDriver has no touch pointer here: %s' % str(error).strip())
            raise

    def paste(self, selector, text):
        self.driver.execute_script(SYNTHETIC_PASTE, selector, text)

    def picture(self, box):
        left, top, width, height = box
        shot = png_to_rgb(self.driver.get_screenshot_as_png())
        scale = shot.shape[1] / self.driver.execute_script('return window.innerWidth')
        return shot[round(top * scale):round((top + height) * scale), round(left * scale):round((left + width) * scale)]

    def close(self):
        self.driver.quit()


# ---- Firefox ----------------------------------------------------------------
# A fresh profile's settings: nothing of Firefox's own on the network (no
# updates, telemetry, remote settings, captive portal or safe-browsing
# checks, no prefetching), no first-run pages, and touch events on.
FIREFOX_PREFS = {
    'app.update.auto': False,
    'app.update.checkInstallTime': False,
    'app.update.disabledForTesting': True,
    'app.update.enabled': False,
    'app.normandy.enabled': False,
    'app.normandy.api_url': '',
    'app.shield.optoutstudies.enabled': False,
    'browser.aboutwelcome.enabled': False,
    'browser.contentblocking.report.lockwise.enabled': False,
    'browser.discovery.enabled': False,
    'browser.newtabpage.enabled': False,
    'browser.newtabpage.activity-stream.feeds.system.topstories': False,
    'browser.newtabpage.activity-stream.feeds.telemetry': False,
    'browser.newtabpage.activity-stream.telemetry': False,
    'browser.ping-centre.telemetry': False,
    'browser.region.network.url': '',
    'browser.region.update.enabled': False,
    'browser.safebrowsing.blockedURIs.enabled': False,
    'browser.safebrowsing.downloads.enabled': False,
    'browser.safebrowsing.downloads.remote.enabled': False,
    'browser.safebrowsing.malware.enabled': False,
    'browser.safebrowsing.phishing.enabled': False,
    'browser.safebrowsing.provider.google.updateURL': '',
    'browser.safebrowsing.provider.google4.updateURL': '',
    'browser.safebrowsing.provider.mozilla.updateURL': '',
    'browser.safebrowsing.update.enabled': False,
    'browser.search.geoip.url': '',
    'browser.search.update': False,
    'browser.sessionstore.resume_from_crash': False,
    'browser.shell.checkDefaultBrowser': False,
    'browser.startup.homepage': 'about:blank',
    'browser.startup.homepage_override.mstone': 'ignore',
    'browser.startup.page': 0,
    'browser.tabs.warnOnClose': False,
    'browser.topsites.contile.enabled': False,
    'browser.uitour.enabled': False,
    'captivedetect.canonicalURL': '',
    'datareporting.healthreport.uploadEnabled': False,
    'datareporting.policy.dataSubmissionEnabled': False,
    'datareporting.policy.firstRunURL': '',
    'dom.w3c_touch_events.enabled': 1,
    'extensions.blocklist.enabled': False,
    'extensions.getAddons.cache.enabled': False,
    'extensions.update.enabled': False,
    'extensions.systemAddon.update.enabled': False,
    'geo.provider.network.url': '',
    'media.gmp-manager.updateEnabled': False,
    'media.gmp-gmpopenh264.enabled': False,
    'network.captive-portal-service.enabled': False,
    'network.connectivity-service.enabled': False,
    'network.dns.disablePrefetch': True,
    'network.http.speculative-parallel-limit': 0,
    'network.prefetch-next': False,
    'network.trr.mode': 5,
    'services.settings.server': 'data:,',
    'toolkit.telemetry.archive.enabled': False,
    'toolkit.telemetry.enabled': False,
    'toolkit.telemetry.server': '',
    'toolkit.telemetry.unified': False,
    'toolkit.startup.max_resumed_crashes': -1,
    # WebGL on Mesa's software rasterizer, which Firefox would otherwise
    # count as a failure of a "major performance caveat".
    'webgl.disable-fail-if-major-performance-caveat': True,
}


class BiDiError(Exception):
    pass


class BiDi:
    """A WebDriver BiDi session over one websocket: commands are answered
    by id; events (none subscribed) are dropped."""

    def __init__(self, url, timeout):
        import websocket
        self.ws = websocket.create_connection(url, timeout=timeout, suppress_origin=True)
        self.next_id = 0
        self.lock = threading.Lock()

    def call(self, method, params):
        with self.lock:
            self.next_id += 1
            ident = self.next_id
            self.ws.send(json.dumps({'id': ident, 'method': method, 'params': params}))
            while True:
                message = json.loads(self.ws.recv())
                if message.get('id') != ident:
                    continue
                if message.get('type') == 'error' or 'error' in message and 'result' not in message:
                    raise BiDiError('%s: %s: %s' % (method, message.get('error'), message.get('message')))
                return message['result']

    def close(self):
        self.ws.close()


def from_remote(value):
    """A BiDi remote value as the Python value selenium would return."""
    kind = value['type']
    if kind in ('undefined', 'null'):
        return None
    if kind in ('string', 'boolean'):
        return value['value']
    if kind == 'number':
        number = value['value']
        if isinstance(number, str):  # NaN, -0, Infinity
            return float(number.replace('Infinity', 'inf'))
        return number
    if kind in ('array', 'set', 'nodelist', 'htmlcollection'):
        return [from_remote(v) for v in value.get('value', [])]
    if kind in ('object', 'map'):
        return {k if isinstance(k, str) else from_remote(k): from_remote(v) for k, v in value.get('value', [])}
    return value  # a node, a function, ...: left as BiDi describes it


def to_local(value):
    if value is None:
        return {'type': 'null'}
    if isinstance(value, bool):
        return {'type': 'boolean', 'value': value}
    if isinstance(value, (int, float)):
        return {'type': 'number', 'value': value}
    if isinstance(value, str):
        return {'type': 'string', 'value': value}
    if isinstance(value, (list, tuple)):
        return {'type': 'array', 'value': [to_local(v) for v in value]}
    raise TypeError(type(value))


class FirefoxElement:
    """An element found by a selector, as selenium's WebElement is used."""

    def __init__(self, driver, selector):
        self.driver = driver
        self.selector = selector

    def send_keys(self, *keys):
        found = self.driver.execute_script(
            "const e = document.querySelector(arguments[0]); if (!e) return false; e.focus(); return true;",
            self.selector)
        if not found:
            raise BiDiError('no element %s' % self.selector)
        self.driver.browser.keys(*keys)

    def click(self):
        box = self.driver.execute_script(
            "const e = document.querySelector(arguments[0]); if (!e) return null; e.scrollIntoView({block: 'nearest'});"
            "const b = e.getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2];", self.selector)
        if box is None:
            raise BiDiError('no element %s' % self.selector)
        self.driver.browser.mouse('mouseMoved', box[0], box[1])
        self.driver.browser.mouse('mousePressed', box[0], box[1], 'left', 1)
        self.driver.browser.mouse('mouseReleased', box[0], box[1], 'left', 0)


class FirefoxDriver:
    """The subset of selenium's WebDriver the tests use, over BiDi."""

    def __init__(self, browser):
        self.browser = browser
        self.bidi = browser.bidi
        self.context = browser.context

    def get(self, url):
        self.bidi.call('browsingContext.navigate', {'context': self.context, 'url': url, 'wait': 'complete'})

    def refresh(self):
        self.bidi.call('browsingContext.reload', {'context': self.context, 'wait': 'complete'})

    @property
    def title(self):
        return self.execute_script('return document.title')

    @property
    def current_url(self):
        tree = self.bidi.call('browsingContext.getTree', {'root': self.context, 'maxDepth': 0})
        return tree['contexts'][0]['url']

    def _call(self, declaration, args, wait):
        result = self.bidi.call('script.callFunction', {
            'functionDeclaration': declaration, 'arguments': [to_local(a) for a in args],
            'target': {'context': self.context}, 'awaitPromise': wait, 'resultOwnership': 'none',
            'userActivation': False})
        if result['type'] == 'exception':
            details = result['exceptionDetails']
            raise BiDiError('the script threw: %s' % details.get('text'))
        return from_remote(result['result'])

    def execute_script(self, source, *args):
        return self._call('function () {\n%s\n}' % source, args, False)

    def execute_async_script(self, source, *args):
        return self._call('function (...args) { return new Promise((resolve) => { args.push(resolve);'
                          ' (function () {\n%s\n}).apply(this, args); }); }' % source, args, True)

    def find_element(self, by, value):
        if by == By.ID:
            return FirefoxElement(self, '#' + value)
        if by == By.CSS_SELECTOR:
            return FirefoxElement(self, value)
        raise ValueError(by)


class FirefoxBrowser(W3CInput):
    """Firefox ESR with a fresh profile, headed on the engine's Xvfb display,
    its WebDriver BiDi server on a loopback port it picks itself."""

    def __init__(self, engine, extra=()):
        self.engine = engine
        prefs = dict(FIREFOX_PREFS)
        scale = None
        for flag in extra:  # Chromium's flags for what a Firefox pref does
            if flag in ('--disable-webgl', '--disable-3d-apis'):
                prefs['webgl.disabled'] = True
            elif flag.startswith('--force-device-scale-factor='):
                scale = float(flag.split('=', 1)[1])
            else:
                raise Unsupported('no Firefox setting for %s' % flag)
        self.profile = tempfile.mkdtemp(prefix='tarvennix-firefox-')
        with open(os.path.join(self.profile, 'user.js'), 'w') as prefs_file:
            for name, value in prefs.items():
                prefs_file.write('user_pref(%s, %s);\n' % (json.dumps(name), json.dumps(value)))
        self.log = tempfile.TemporaryFile()
        # A release build takes services.settings.server only with
        # MOZ_REMOTE_SETTINGS_DEVTOOLS set; without it Firefox looks up
        # firefox.settings.services.mozilla.com during a run.
        env = dict(os.environ, DISPLAY=engine.display.name, MOZ_CRASHREPORTER_DISABLE='1',
                   MOZ_REMOTE_SETTINGS_DEVTOOLS='1')
        env.pop('MOZ_HEADLESS', None)
        self.process = subprocess.Popen(
            [FIREFOX, '--remote-debugging-port=0', '--remote-allow-hosts=127.0.0.1', '--profile', self.profile,
             '--no-remote', '--new-instance', '--width', str(SCREEN[0]), '--height', str(SCREEN[1]), 'about:blank'],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log, env=env, start_new_session=True)
        self.bidi = None
        try:
            server = os.path.join(self.profile, 'WebDriverBiDiServer.json')

            def port():
                if self.process.poll() is not None:
                    raise RuntimeError('Firefox ended (%d): %s' % (self.process.returncode, self.log_text()))
                try:
                    with open(server) as f:
                        return json.load(f)['ws_port']
                except (OSError, ValueError, KeyError):
                    return None
            self.port = poll('Firefox\'s WebDriver BiDi server', port, 90)
            self.bidi = BiDi('ws://127.0.0.1:%d/session' % self.port, timeout=120)
            session = self.bidi.call('session.new', {'capabilities': {'alwaysMatch': {'acceptInsecureCerts': False}}})
            self.version = session['capabilities'].get('browserVersion', '?')
            tree = self.bidi.call('browsingContext.getTree', {'maxDepth': 0})
            self.context = tree['contexts'][0]['context']
            viewport = {'width': VIEWPORT[0], 'height': VIEWPORT[1]}
            self.bidi.call('browsingContext.setViewport', dict(
                {'context': self.context, 'viewport': viewport}, **({'devicePixelRatio': scale} if scale else {})))
        except Exception:
            self.close()
            raise
        self.driver = FirefoxDriver(self)

    def log_text(self):
        self.log.seek(0)
        return self.log.read().decode(errors='replace')[-2000:]

    def cdp(self, command, parameters):
        raise Unsupported('Firefox has no DevTools protocol (%s)' % command)

    def on_new_document(self, source):
        self.bidi.call('script.addPreloadScript', {'functionDeclaration': '() => {\n%s\n}' % source,
                                                   'contexts': [self.context]})

    def enable_touch(self):
        pass  # the profile has touch events on

    def perform(self, actions):
        self.bidi.call('input.performActions', {'context': self.context, 'actions': actions})

    def paste(self, selector, text):
        """A real paste: the text on the clipboard (a script with the user's
        activation may write it), then Ctrl+V in the element. Firefox gives
        a paste event made by a script no data."""
        result = self.bidi.call('script.callFunction', {
            'functionDeclaration': '(text) => navigator.clipboard.writeText(text).then(() => "", e => String(e))',
            'arguments': [to_local(text)], 'target': {'context': self.context}, 'awaitPromise': True,
            'userActivation': True, 'resultOwnership': 'none'})
        if result['type'] != 'success' or from_remote(result['result']):
            raise BiDiError('the clipboard refused the text: %s' % result)
        self.driver.execute_script('document.querySelector(arguments[0]).focus()', selector)
        self.keys(Keys.CONTROL, 'v')

    def picture(self, box):
        left, top, width, height = box
        shot = self.bidi.call('browsingContext.captureScreenshot', {
            'context': self.context, 'origin': 'viewport',
            'clip': {'type': 'box', 'x': left, 'y': top, 'width': width, 'height': height}})
        return png_to_rgb(base64.b64decode(shot['data']))

    def close(self):
        try:
            if self.bidi:
                try:
                    self.bidi.call('browser.close', {})
                except Exception:
                    pass
                self.bidi.close()
        finally:
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, 9)
                self.process.wait()
            shutil.rmtree(self.profile, ignore_errors=True)


# ---- the engines ------------------------------------------------------------
def package_version(package):
    try:
        return subprocess.run(['dpkg-query', '-W', '-f=${Version}', package], capture_output=True, text=True,
                              timeout=30).stdout.strip() or '?'
    except (OSError, subprocess.SubprocessError):
        return '?'


class Engine:
    """One engine: its name in the tests' names, its version, and a fresh
    browser of it for each test."""

    def __init__(self, key, name, browser_class, needs_display, describe):
        self.key = key
        self.name = name
        self.browser_class = browser_class
        self.needs_display = needs_display
        self.describe = describe
        self.display = None

    def start(self):
        if self.needs_display:
            self.display = Display()

    def browser(self, extra=()):
        return self.browser_class(self, extra)

    def stop(self):
        if self.display:
            self.display.close()
            self.display = None


ENGINES = {
    'chromium': Engine('chromium', 'Chromium', ChromiumBrowser, False,
                       lambda: 'Chromium %s, headless, WebGL on SwiftShader (chromedriver, DevTools protocol)' %
                       package_version('chromium')),
    'webkit': Engine('webkit', 'WebKit', WebKitBrowser, True,
                     lambda: 'WebKitGTK %s MiniBrowser on Xvfb, WebGL on llvmpipe (WebKitWebDriver)' %
                     package_version('libwebkit2gtk-4.1-0')),
    'firefox': Engine('firefox', 'Firefox', FirefoxBrowser, True,
                      lambda: 'Firefox ESR %s on Xvfb, WebGL on llvmpipe (WebDriver BiDi)' %
                      package_version('firefox-esr')),
}
