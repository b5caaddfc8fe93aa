#!/usr/bin/python3
"""The browser's edition as its users meet it: the unpacked zip served on
127.0.0.1, and the one page opened as a file, in the three engines users
have (tests/web/engines.py): headless Chromium (Debian's, through
chromedriver) with WebGL on SwiftShader, WebKit (WebKitGTK's MiniBrowser
through WebKitWebDriver) and Firefox ESR (through WebDriver BiDi), the last
two on a private Xvfb display with WebGL on llvmpipe.

  /usr/bin/python3 tests/web/page_test.py SITE_FOLDER ONE_FILE [--gtest_filter=PATTERNS]
      [--engines=chromium,webkit,firefox]

Each test loads the page afresh, types into its console, reads the canvas
back from a screenshot and sends the mouse, wheel and touch input: through
the DevTools protocol in Chromium, as W3C WebDriver actions in the others.
A test runs in every engine but those it is marked not_in; what an engine
cannot do is a skipped test, with the reason, one line each. Tests are
named with their engine (WebPage.Firefox.ADragPansOneToOne); a filter may
leave the engine out (WebPage.ADrag*) to pick a test in each. Every wait is
a bounded poll. Ends with GoogleTest's summary lines, which
tests/support/suites.sh adds up.
"""
import fnmatch
import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time
import traceback

import numpy
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import engines  # noqa: E402  (beside this file)
from engines import Unsupported  # noqa: E402

# The console's texts, byte for byte, kept apart from the program's own copy.
COUNT = 'Scrie numarul "miniplanetelor" care vor forma sistemul solar (intre 2 si 1000):'
GRAVITY = 'Scrie "G",constanta gravitatinala (intre 100 si 100000):'
SPEED = ('La inceput "miniplanetelor" li se dau o viteza initiala intimplatoare. Scrie cat de mare va fi '
         'aceasta (intre 0 si 199.9):')
RADIUS = ('"Miniplanetele" vor fi reprezentate ca niste cercuri si vor avea o raza, scrieti marimea ei (intre '
          '1 si 9.999):')
SCALE = ('Sa se vada mai bine puteti mari raza planetei, dar ciocnirile vor aparea mai ciudate...: (intre 1 si '
         '9.999):')
PAUSE = 'Ai 3 secunde sa minimalizezi consola.'
AGAIN = '\nInca odata? (d sau n)'
DIALOGUE = COUNT + GRAVITY + SPEED + RADIUS + SCALE
ENDED = 'Tarvennix has ended (exit status 0).'

# A still scene: planets far apart, no starting speed, G at its least, so
# that in the fraction of a second between two pictures nothing moves by a
# tenth of a pixel; discs drawn 9 pixels in radius. The scatter strews the
# planets over a disc of radius 600 about the view's centre, so about a
# fifth of them fall where a picture and its zoomed or panned copy both show
# them whole: 100 planets leave some 19 single discs to compare (fewer than
# the three a check needs about once in a million layouts; 40 left that
# about once in a hundred).
STILL_SCENE = '100 100 0 3 3'
# The same planets, each velocity component -50, 0 or +50.
MOVING_SCENE = '100 100 50 3 3'
DISC_AREA = 3.14159 * 9 * 9


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, timeout=30.0):
    """Polls probe until it returns something true, for at most timeout s."""
    return engines.poll(what, probe, timeout, Failure)


def not_in(**reasons):
    """Marks a test that an engine cannot do, with the reason:
    @not_in(webkit='...'). Every other engine runs it."""
    def mark(test):
        test.not_in = reasons
        return test
    return mark


class Site:
    """The folder served on 127.0.0.1, on a port the system picks."""

    def __init__(self, root):
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=root))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = 'http://127.0.0.1:%d/' % self.server.server_address[1]
        self.root = root

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Page:
    """The page as loaded in a browser."""

    def __init__(self, browser, url):
        self.browser = browser
        self.d = browser.driver
        self.d.get(url)

    def script(self, source, *args):
        return self.d.execute_script(source, *args)

    def cdp(self, command, parameters):
        """Chromium's DevTools protocol; elsewhere Unsupported."""
        return self.browser.cdp(command, parameters)

    # ---- the console
    def stdout(self):
        return self.script("return Array.from(document.querySelectorAll('#console-output .out'))"
                           ".map(s => s.textContent).join('')")

    def status(self):
        return self.script("return document.getElementById('page-status').textContent")

    def wait_stdout(self, expected, timeout=30.0):
        try:
            wait_for('the console to show %r' % expected[-60:], lambda: self.stdout() == expected, timeout)
        except Failure:
            raise Failure('the console shows %r, not %r' % (self.stdout()[-300:], expected[-300:]))

    def type_line(self, text):
        field = self.d.find_element(By.ID, 'console-input')
        field.send_keys(text + Keys.ENTER)

    def send_long_line(self, text):
        """A long line as a paste and Enter would leave it (typing a
        megabyte key by key would take an hour)."""
        self.script("const field = document.getElementById('console-input'); field.value = arguments[0];"
                    "document.getElementById('console-line').requestSubmit();", text)

    def start_run(self, answers):
        self.wait_stdout(COUNT)
        self.type_line(answers)
        self.wait_window(True, 20)

    # ---- the window
    def window_shown(self):
        return self.script("return !document.getElementById('window').hidden")

    def wait_window(self, shown, timeout=20.0):
        wait_for('the window to be %s' % ('shown' if shown else 'hidden'), lambda: self.window_shown() == shown,
                 timeout)

    def canvas_box(self):
        return self.script("const b = document.getElementById('tarvennix-canvas').getBoundingClientRect();"
                           "return [b.left, b.top, b.width, b.height];")

    def progress(self):
        """What the program has done with the page (src/editions/web/page/page.js keeps it):
        the events queued for it, those it has taken, its frames shown."""
        return self.script("const p = window.tarvennixProgress; return [p.queued, p.taken, p.frames];")

    def after_frames(self, frames=1, timeout=30.0):
        """Returns once the program has taken every event the page had
        queued for it when called, and then shown frames frames: what it
        drew after acting on them is on the screen. (Every engine's input
        call returns once the page has handled the event, so what a test
        sent is queued by then.) Polls the page's counts, bounded."""
        queued, _, _ = self.progress()
        counts = []

        def taken():
            counts[:] = self.progress()
            return counts[1] >= queued
        try:
            wait_for('the program to take the %d events queued' % queued, taken, timeout)
        except Failure:
            raise Failure('the program took %d of the %d events the page queued (frames shown: %d)' % (
                counts[1], queued, counts[2]))
        # The fetch that took the last of them came in the frame counted
        # last or before it; each frame counted after is one drawn since.
        shown = counts[2] + frames
        try:
            wait_for('%d frames of the program' % frames, lambda: self.progress()[2] >= shown, timeout)
        except Failure:
            raise Failure('the program showed %d frames, not %d, after taking the page\'s events' % (
                self.progress()[2] - shown + frames, frames))

    def picture(self):
        """The canvas as shown, one pixel of the screenshot a device pixel."""
        return self.browser.picture(self.canvas_box())

    def to_page(self, x, y):
        left, top, width, height = self.canvas_box()
        return left + x * width / 600.0, top + y * height / 600.0

    def mouse(self, kind, x, y, button='none', buttons=0):
        """kind: mouseMoved, mousePressed or mouseReleased (as CDP names
        them), at (x, y) in the canvas' CSS pixels; button as CDP names it
        (left, right, back, ...), buttons the mask held after."""
        px, py = self.to_page(x, y)
        self.browser.mouse(kind, px, py, button, buttons)

    def wheel(self, x, y, delta_y):
        px, py = self.to_page(x, y)
        self.browser.wheel(px, py, delta_y)

    def touch(self, kind, points):
        placed = []
        for ident, (x, y) in enumerate(points):
            px, py = self.to_page(x, y)
            placed.append({'x': px, 'y': py, 'id': ident})
        self.browser.touch(kind, placed)

    def enable_touch(self):
        """A touch screen: CDP's emulation in Chromium."""
        self.browser.enable_touch()

    def keys(self, *keys):
        """Keys typed into the focused element, as selenium's send_keys
        takes them (a modifier held until the end)."""
        self.browser.keys(*keys)

    def paste(self, text):
        """text pasted into the console's input line."""
        self.browser.paste('#console-input', text)

    def close_window(self):
        self.d.find_element(By.CSS_SELECTOR, 'button[aria-label="Close"]').click()


# ---- pictures --------------------------------------------------------------
def only_black_and_white(picture):
    black = numpy.all(picture == 0, axis=2)
    white = numpy.all(picture == 255, axis=2)
    return int(numpy.count_nonzero(~(black | white)))


def discs(picture):
    """The black areas of a picture: (centre x, centre y, area, touches the
    border), centres in the picture's pixels."""
    black = numpy.all(picture < 128, axis=2)
    height, width = black.shape
    seen = numpy.zeros_like(black)
    found = []
    for y0, x0 in zip(*numpy.nonzero(black)):
        if seen[y0, x0]:
            continue
        stack = [(y0, x0)]
        seen[y0, x0] = True
        xs, ys = [], []
        while stack:
            y, x = stack.pop()
            xs.append(x)
            ys.append(y)
            for ny, nx in ((y - 1, x), (y + 1, x), (y, x - 1), (y, x + 1)):
                if 0 <= ny < height and 0 <= nx < width and black[ny, nx] and not seen[ny, nx]:
                    seen[ny, nx] = True
                    stack.append((ny, nx))
        edge = min(xs) == 0 or min(ys) == 0 or max(xs) == width - 1 or max(ys) == height - 1
        found.append((sum(xs) / len(xs) + 0.5, sum(ys) / len(ys) + 0.5, len(xs), edge))
    return found


def single_discs(picture, area, margin):
    """The discs of about the given area that lie wholly inside the picture,
    margin pixels from its border."""
    size = picture.shape[1]
    return [(x, y, a) for x, y, a, edge in discs(picture)
            if not edge and abs(a - area) < 0.15 * area and margin < x < size - margin and margin < y < size - margin]


def check_mapped(before, after, mapping, area_factor, what, tolerance=1.5):
    """Every single disc of before, mapped, is a disc of after: at the mapped
    centre (within tolerance pixels), its area times area_factor. Discs
    with another within 40 pixels are left out: two planets that near pull
    each other hard and may merge within the test, as a pair drawn as one
    disc may too, which is why all but one disc must be found. A wrong zoom
    or pan moves every disc.
    """
    size = before.shape[1]
    later = discs(after)
    centres = [(x, y) for x, y, _, _ in discs(before)]
    apart = 40 * size / 600.0
    checked = 0
    missed = []
    for x, y, area in single_discs(before, DISC_AREA * (size / 600.0) ** 2, 12):
        if sum(1 for cx, cy in centres if abs(cx - x) < apart and abs(cy - y) < apart) > 1:
            continue  # a neighbour near enough to pull it away
        mx, my = mapping(x, y)
        if not (30 < mx < size - 30 and 30 < my < size - 30):
            continue
        near = [(ax, ay, aa) for ax, ay, aa, _ in later if abs(ax - mx) < tolerance and abs(ay - my) < tolerance]
        if not near or abs(near[0][2] - area * area_factor) >= 0.12 * area * area_factor:
            missed.append('the disc at (%.1f, %.1f) is not at (%.1f, %.1f) after%s' % (
                x, y, mx, my, ' with about %d pixels (it has %d)' % (area * area_factor, near[0][2]) if near else ''))
        checked += 1
    check(len(missed) <= 1, '%s: %d of %d discs are not where they should be: %s; discs after: %s' % (
        what, len(missed), checked, '; '.join(missed[:3]), sorted((round(a), round(b)) for a, b, _, _ in later)[:40]))
    check(checked - len(missed) >= 3, '%s: only %d discs to compare (a scene of few planets in view)' % (
        what, checked - len(missed)))
    return checked


def zoom_about_centre(factor, size=600):
    half = size / 2.0
    return lambda x, y: (half + (x - half) * factor, half + (y - half) * factor)


# ---- the tests -------------------------------------------------------------
def test_two_runs_as_a_user_meets_them(env):
    """Answers one per line, the window with its discs, the close button,
    d, answers on one line, close, n: the console's bytes and the page's
    word that the program has ended."""
    page = Page(env.browser(), env.site.url)
    page.wait_stdout(COUNT)
    check(not page.window_shown(), 'a window before the dialogue')
    for answer, shown in (('30', COUNT + GRAVITY), ('1000', COUNT + GRAVITY + SPEED),
                          ('20', DIALOGUE[:-len(SCALE)]), ('3', DIALOGUE)):
        page.type_line(answer)
        page.wait_stdout(shown)
    page.type_line('2')
    page.wait_stdout(DIALOGUE + PAUSE)
    check(not page.window_shown(), 'the window is up during the pause')
    page.wait_window(True)
    check(page.script("return document.getElementById('window-title').textContent") == 'Tarvennix',
          'the frame is not titled Tarvennix')
    wait_for('discs on the canvas', lambda: discs(page.picture()))
    picture = page.picture()
    check(picture.shape[:2] == (600, 600), 'the canvas is %s pixels, not 600 x 600' % (picture.shape[:2],))
    check(only_black_and_white(picture) == 0, '%d pixels neither black nor white' % only_black_and_white(picture))
    check(numpy.count_nonzero(numpy.all(picture == 255, axis=2)) > 300000, 'the background is not white')
    page.close_window()
    page.wait_stdout(DIALOGUE + PAUSE + AGAIN)
    check(not page.window_shown(), 'the window stays after its close button')
    page.type_line('d')
    page.wait_stdout(DIALOGUE + PAUSE + AGAIN + COUNT)
    page.type_line('5 1000 0 3 3')
    page.wait_stdout(DIALOGUE + PAUSE + AGAIN + DIALOGUE + PAUSE)
    page.wait_window(True)
    page.close_window()
    page.wait_stdout(2 * (DIALOGUE + PAUSE + AGAIN))
    page.type_line('n')
    wait_for('the page to say the program ended', lambda: ENDED in page.status())
    check(page.stdout() == 2 * (DIALOGUE + PAUSE + AGAIN), 'more output after n: %r' % page.stdout()[-100:])
    check(page.script("return document.getElementById('console-input').disabled"), 'the input line stays open')


def test_wrong_answers_ask_again(env):
    """Out of range, a word, empty and blank lines, a decimal comma, nan
    and inf in their spellings (which the web C++ library reads as values,
    and the desktop's does not): the same question again, and only it, the
    rest of the line gone with them."""
    page = Page(env.browser(), env.site.url)
    page.wait_stdout(COUNT)
    expected = COUNT
    for answer, asked in (('0', COUNT), ('1001', COUNT), ('abc', COUNT), ('', ''), ('   ', ''),
                          ('150,5', GRAVITY + GRAVITY), ('99.99', GRAVITY), ('100', SPEED), ('200.01', SPEED),
                          ('-0.5', SPEED), ('200', RADIUS), ('0.5', RADIUS), ('10.5', RADIUS), ('10', SCALE),
                          ('ten', SCALE), ('nan', SCALE), ('inf', SCALE), ('-Infinity 3', SCALE),
                          ('NAN(1)', SCALE)):
        page.type_line(answer)
        expected += asked
        page.wait_stdout(expected)
    check(not page.window_shown(), 'a window before every answer was in range')


def test_a_pasted_megabyte_asks_again_and_the_page_answers(env):
    page = Page(env.browser(), env.site.url)
    page.wait_stdout(COUNT)
    started = time.monotonic()
    page.send_long_line('1' * 1000000)  # beyond an int: not a number of planets
    page.wait_stdout(COUNT + COUNT)
    page.send_long_line('x' * 1000000)
    page.wait_stdout(COUNT * 3)
    check(time.monotonic() - started < 30, 'two megabytes took %.0f s' % (time.monotonic() - started))
    page.type_line('7')
    page.wait_stdout(COUNT * 3 + GRAVITY)


def test_pasted_lines_answer_in_turn(env):
    """A paste of several lines sends each as Enter would; the last stays
    on the input line."""
    page = Page(env.browser(), env.site.url)
    page.wait_stdout(COUNT)
    page.paste('10\r\n1000\n20\n3')
    page.wait_stdout(COUNT + GRAVITY + SPEED + RADIUS)
    check(page.script("return document.getElementById('console-input').value") == '3',
          'the last pasted line is not left on the input line')


def test_ctrl_d_ends_the_input(env):
    page = Page(env.browser(), env.site.url)
    page.wait_stdout(COUNT)
    page.type_line('12')
    page.wait_stdout(COUNT + GRAVITY)
    field = page.d.find_element(By.ID, 'console-input')
    field.send_keys('5')
    field.send_keys(Keys.CONTROL, 'd')  # "5" without a line end: the read waits for more
    check(page.stdout() == COUNT + GRAVITY, 'the console shows %r' % page.stdout())
    field.send_keys(Keys.CONTROL, 'd')  # on the empty line: the end of input
    # The read ends at the end of input with G 5, out of range: G is asked
    # again, and its read meets the end.
    wait_for('the page to say the program ended', lambda: ENDED in page.status())
    check(page.stdout() == COUNT + GRAVITY + GRAVITY, 'the console shows %r' % page.stdout())


def test_a_wheel_notch_zooms_about_the_centre(env):
    """One notch forward, with the cursor away from the centre: every disc
    1.1 times as far from the centre and 1.21 times the area; one back."""
    page = Page(env.browser(), env.site.url)
    page.start_run(STILL_SCENE)
    page.after_frames(4)
    before = page.picture()
    page.mouse('mouseMoved', 150, 420)
    page.wheel(150, 420, -120)
    page.after_frames()
    zoomed = page.picture()
    check_mapped(before, zoomed, zoom_about_centre(1.1), 1.21, 'a notch forward')
    # A notch back divides by 0.9: 1.1 x 0.9 = 0.99 of the first picture.
    page.wheel(150, 420, 120)
    page.after_frames()
    check_mapped(before, page.picture(), zoom_about_centre(0.99), 0.9801, 'a notch forward and one back')


def test_trackpad_steps_are_summed_into_notches(env):
    """Steps of 30 pixels: one alone changes nothing, four make one notch."""
    page = Page(env.browser(), env.site.url)
    page.start_run(STILL_SCENE)
    page.after_frames(4)
    before = page.picture()
    page.mouse('mouseMoved', 300, 300)
    page.wheel(300, 300, -30)
    page.after_frames()
    check_mapped(before, page.picture(), lambda x, y: (x, y), 1.0, 'a step below a notch')
    for _ in range(3):
        page.wheel(300, 300, -30)
    page.after_frames()
    check_mapped(before, page.picture(), zoom_about_centre(1.1), 1.21, 'four steps of 30 pixels')


def test_a_drag_pans_one_to_one(env):
    page = Page(env.browser(), env.site.url)
    page.start_run(STILL_SCENE)
    page.after_frames(4)
    before = page.picture()
    page.mouse('mouseMoved', 300, 300)
    page.mouse('mousePressed', 300, 300, 'left', 1)
    page.after_frames()
    for step in range(1, 6):
        page.mouse('mouseMoved', 300 + 10 * step, 300 + 4 * step, 'left', 1)
    page.after_frames()
    page.mouse('mouseReleased', 350, 320, 'left', 0)
    page.after_frames()
    check_mapped(before, page.picture(), lambda x, y: (x + 50, y + 20), 1.0, 'a drag of (50, 20)')
    page.mouse('mouseMoved', 200, 200)  # released: no more pan
    page.after_frames()
    check_mapped(before, page.picture(), lambda x, y: (x + 50, y + 20), 1.0, 'a move after the release')


def test_any_button_drags_and_the_side_buttons_leave_the_page_be(env):
    """The right button and the back button drag as the left one does; the
    back button does not take the browser back from the page."""
    browser = env.browser()
    browser.driver.get('data:text/html,before')  # a page to go back to
    page = Page(browser, env.site.url)
    page.start_run(STILL_SCENE)
    page.after_frames(4)
    before = page.picture()
    shift = [0, 0]
    for button, mask, (dx, dy) in (('right', 2, (20, 0)), ('back', 8, (0, 15))):
        page.mouse('mouseMoved', 300, 300)
        page.mouse('mousePressed', 300, 300, button, mask)
        page.after_frames()
        page.mouse('mouseMoved', 300 + dx, 300 + dy, button, mask)
        page.after_frames()
        page.mouse('mouseReleased', 300 + dx, 300 + dy, button, 0)
        page.after_frames()
        shift = [shift[0] + dx, shift[1] + dy]
        check(page.d.current_url.startswith(env.site.url), 'the %s button left the page for %s' % (
            button, page.d.current_url))
    check_mapped(before, page.picture(), lambda x, y: (x + shift[0], y + shift[1]), 1.0,
                 'drags with the right and the back button')


def test_touch_drags_with_one_finger_and_pinches_with_two(env):
    page = Page(env.browser(), env.site.url)
    page.enable_touch()
    page.start_run(STILL_SCENE)
    page.after_frames(4)
    before = page.picture()
    page.touch('touchStart', [(300, 300)])
    page.after_frames()
    page.touch('touchMove', [(330, 290)])
    page.after_frames()
    page.touch('touchEnd', [])
    page.after_frames()
    panned = page.picture()
    check_mapped(before, panned, lambda x, y: (x + 30, y - 10), 1.0, 'a one-finger drag of (30, -10)')
    # Fingers 100 pixels apart, then 115: more than 1.1 times, less than
    # 1.21, so one notch in.
    page.touch('touchStart', [(250, 300), (350, 300)])
    page.after_frames()
    page.touch('touchMove', [(242.5, 300), (357.5, 300)])
    page.after_frames()
    page.touch('touchEnd', [])
    page.after_frames()
    check_mapped(panned, page.picture(), zoom_about_centre(1.1), 1.21, 'a pinch apart by 1.15')


def test_a_dense_screen_gets_a_canvas_at_its_resolution(env):
    page = Page(env.browser(['--force-device-scale-factor=2']), env.site.url)
    page.start_run(STILL_SCENE)
    page.after_frames(4)
    sizes = page.script("const c = document.getElementById('tarvennix-canvas');"
                        "return [c.width, c.height, c.getBoundingClientRect().width];")
    check(sizes == [1200, 1200, 600], 'the canvas is %s (drawing buffer, CSS width), not 1200, 1200, 600' % sizes)
    picture = page.picture()
    check(picture.shape[:2] == (1200, 1200), 'a screenshot of %s device pixels' % (picture.shape[:2],))
    check(only_black_and_white(picture) == 0, '%d pixels neither black nor white' % only_black_and_white(picture))
    found = single_discs(picture, DISC_AREA * 4, 12)
    check(found, 'no disc of four times the area (18 device pixels in radius)')
    page.wheel(300, 300, -120)
    page.after_frames()
    check_mapped(picture, page.picture(), zoom_about_centre(1.1, 1200), 1.21, 'a notch at density 2')


def test_without_webgl_the_page_says_so(env):
    page = Page(env.browser(['--disable-webgl', '--disable-3d-apis']), env.site.url)
    text = wait_for('the notice', lambda: page.script(
        "const n = document.getElementById('notice'); return n && n.textContent"), 30)
    check('no WebGL' in text, 'the notice says %r' % text)
    check(page.script("return document.getElementById('tarvennix-canvas') === null"), 'a blank canvas stays')


def test_without_wasm_simd_the_page_runs_the_build_without_it(env):
    """A browser whose WebAssembly lacks SIMD (Safari before 16.4), as the
    page's check sees it: the page runs the program's build without SIMD,
    and it draws its discs as the other does."""
    browser = env.browser()
    browser.on_new_document("""
        const validate = WebAssembly.validate;
        const simdProbe = (bytes) => bytes.length < 64 && Array.from(bytes).includes(0xfd);
        WebAssembly.validate = (bytes) => !simdProbe(new Uint8Array(bytes)) && validate(bytes);""")
    page = Page(browser, env.site.url)
    page.start_run('30 1000 0 3 2')
    check(page.script("return document.documentElement.dataset.build") == 'plain',
          'the page took the build %r' % page.script("return document.documentElement.dataset.build"))
    wait_for('discs on the canvas', lambda: discs(page.picture()))
    page.close_window()
    page.wait_stdout(DIALOGUE + PAUSE + AGAIN)


def walk_through(page):
    """A run as a user makes it, from the first question to the end."""
    page.start_run('30 1000 20 3 2')
    wait_for('discs on the canvas', lambda: discs(page.picture()))
    check(only_black_and_white(page.picture()) == 0, 'pixels neither black nor white')
    page.close_window()
    page.wait_stdout(DIALOGUE + PAUSE + AGAIN)
    page.type_line('n')
    wait_for('the page to say the program ended', lambda: ENDED in page.status())


def test_the_one_file_runs_opened_as_a_file(env):
    """The one page as downloaded, opened from the file: it runs, with the
    SIMD build, and asks for nothing, not even a file beside it."""
    page = Page(env.browser(), 'file://' + env.one_file)
    walk_through(page)
    check(page.script("return document.documentElement.dataset.build") == 'simd', 'not the SIMD build')
    names = page.script("return performance.getEntriesByType('resource').map(e => e.name)")
    check(not names, 'the one file loaded %s' % names)


def test_the_site_loads_nothing_from_elsewhere(env):
    """Every request the page makes, through a whole run, is to the site."""
    browser = env.browser()
    page = Page(browser, env.site.url)
    page.start_run('3 1000 0 3 3')
    page.close_window()
    page.wait_stdout(DIALOGUE + PAUSE + AGAIN)
    names = page.script("return performance.getEntriesByType('resource').map(e => e.name)")
    names.append(page.script("return location.href"))
    foreign = [n for n in names if not n.startswith(env.site.url)]
    check(not foreign, 'requests beyond the site: %s' % foreign)


class Recorder:
    """A server on 127.0.0.1 that answers every request and records its
    path: the other address a page must not load anything from."""

    def __init__(self):
        self.paths = []
        paths = self.paths

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                paths.append(self.path)
                self.send_response(200)
                self.send_header('Access-Control-Allow-Origin', '*')
                self.end_headers()

            do_POST = do_GET

            def log_message(self, *args):
                pass
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = 'http://127.0.0.1:%d/' % self.server.server_address[1]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


# Tries, from within the page, every way of loading something from another
# address, and an inline script the page does not name; resolves with the
# directives the browser reported blocking.
TRY_TO_LOAD = """
const other = arguments[0], done = arguments[arguments.length - 1];
const blocked = [];
document.addEventListener('securitypolicyviolation', (e) => blocked.push(e.effectiveDirective));
const add = (element) => document.body.appendChild(element);
const script = document.createElement('script'); script.src = other + 'script.js'; add(script);
const inline = document.createElement('script'); inline.textContent = 'window.__ran = true;'; add(inline);
const image = document.createElement('img'); image.src = other + 'image.png'; add(image);
const sheet = document.createElement('link'); sheet.rel = 'stylesheet'; sheet.href = other + 'sheet.css'; add(sheet);
const frame = document.createElement('iframe'); frame.src = other + 'frame.html'; add(frame);
fetch(other + 'fetch').catch(() => {});
// A string given to a timer is compiled in the page's own context (eval
// here would be the automation's, which the policy does not hold).
setTimeout('window.__evaluated = true;', 0);
// (A worker from another address is refused before the policy is asked.)
try { new Worker(other + 'worker.js'); } catch (e) {}
const wanted = ['script-src-elem', 'img-src', 'style-src-elem', 'frame-src', 'connect-src', 'script-src'];
const started = performance.now();
(function poll() {
  const seen = new Set(blocked);
  if (wanted.every((d) => seen.has(d)) || performance.now() - started > 10000) {
    done({blocked: Array.from(seen).sort(), ran: window.__ran === true, evaluated: window.__evaluated === true});
  } else {
    setTimeout(poll, 20);
  }
})();
"""


def test_the_pages_refuse_to_load_from_elsewhere(env):
    """Under the pages' Content-Security-Policy, a script, an image, a style
    sheet, a frame and a fetch from another address are refused before any
    request leaves (and a worker, which the browser refuses itself), and an inline script the page does not name
    does not run: in the one file and in the site, with the program
    running."""
    recorder = Recorder()
    try:
        for where in ('file://' + env.one_file, env.site.url):
            page = Page(env.browser(), where)
            page.wait_stdout(COUNT)
            result = page.d.execute_async_script(TRY_TO_LOAD, recorder.url)
            check(result['blocked'] == ['connect-src', 'frame-src', 'img-src', 'script-src', 'script-src-elem',
                                        'style-src-elem'],
                  '%s: the browser blocked only %s' % (where, result['blocked']))
            check(not result['ran'], '%s: an inline script the page does not name ran' % where)
            check(not result['evaluated'], '%s: a string was evaluated as a script' % where)
            check(not recorder.paths, '%s: requests reached the other address: %s' % (where, recorder.paths))
            page.type_line('2 1000 0 3 3')  # and the program still runs
            page.wait_window(True)
    finally:
        recorder.close()


WORKERS = """
navigator.serviceWorker.getRegistration().then((r) => arguments[arguments.length - 1](
  r ? [r.active, r.waiting, r.installing].map((w) => w && w.scriptURL + ' ' + w.state) : null));
"""


def caches_now(page):
    return page.d.execute_async_script("caches.keys().then(arguments[arguments.length - 1])")


def test_the_site_runs_again_without_the_network_and_updates_at_the_next_visit(env):
    """Once visited, the site starts again with its server gone (its
    service worker keeps it); a new version of the site is what the next
    visit shows, and the old one's cache goes."""
    root = tempfile.mkdtemp(prefix='tarvennix-site-')
    try:
        site = Site(shutil.copytree(env.site.root, os.path.join(root, 'site')))
        page = Page(env.browser(), site.url)
        page.wait_stdout(COUNT)
        try:
            wait_for('the service worker to control the page', lambda: page.script(
                "return navigator.serviceWorker.controller !== null"), 30)
        except Failure:
            raise Failure('no service worker controls the page; the workers (active, waiting, installing): %s' %
                          page.d.execute_async_script(WORKERS))
        wait_for('the worker to be active', lambda: (page.d.execute_async_script(WORKERS) or [''])[0].endswith(
            ' activated'), 30)
        first = wait_for('the site to be kept', lambda: caches_now(page), 30)
        check(len(first) == 1, 'caches after the first visit: %s' % first)
        scope, version = first[0].rsplit(' ', 1)
        # A new version: another page title, another worker.
        for name, old, new in (('index.html', '<title>Tarvennix</title>', '<title>Tarvennix, the next</title>'),
                               ('service-worker.js', version, 'next-version')):
            path = os.path.join(site.root, name)
            with open(path, encoding='utf-8') as f:
                text = f.read()
            check(text.count(old) == 1, '%s holds %r %d times' % (name, old, text.count(old)))
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text.replace(old, new))
        page.d.refresh()
        page.wait_stdout(COUNT)
        check(page.d.title == 'Tarvennix, the next', 'the next visit shows %r' % page.d.title)
        try:
            wait_for('the old version\'s cache to go', lambda: caches_now(page) == [scope + ' next-version'], 30)
        except Failure:
            raise Failure('the caches are %s, the workers (active, waiting, installing) %s' % (
                caches_now(page), page.d.execute_async_script(WORKERS)))
        site.close()
        page.d.refresh()
        page.wait_stdout(COUNT)
        check(page.d.title == 'Tarvennix, the next', 'offline, the page is %r' % page.d.title)
        page.type_line('30 1000 20 3 2')
        page.wait_window(True)
        wait_for('discs on the canvas', lambda: discs(page.picture()))
    finally:
        shutil.rmtree(root, ignore_errors=True)


# Holds the page's clock (performance.now, which the program reads at each
# presentation) where it is, at window.__heldClock, which a test moves on.
HOLD_THE_CLOCK = """
window.__heldClock = performance.now();
performance.now = () => window.__heldClock;
"""


def test_the_motion_follows_the_clock(env):
    """FrameTime is the time between presentations by the page's clock:
    with the clock held the planets stay where they are, and when it moves
    on by 0.4 s, planets of speed 50 move 20 pixels along each axis they
    move on (each velocity component is -50, 0 or +50)."""
    page = Page(env.browser(), env.site.url)
    page.start_run(MOVING_SCENE)
    page.after_frames(4)
    page.script(HOLD_THE_CLOCK)
    # The first frame after the hold takes the time up to it; none after.
    page.after_frames(3)
    before = page.picture()
    page.after_frames(3)
    check_mapped(before, page.picture(), lambda x, y: (x, y), 1, 'with the clock held', tolerance=0.5)
    seconds = 0.4
    page.script("window.__heldClock += %d" % (seconds * 1000))
    page.after_frames(3)
    after = page.picture()
    later = discs(after)
    matched = moving = total = 0
    for x, y, _ in single_discs(before, DISC_AREA, 40):
        total += 1
        for vx in (-50, 0, 50):
            for vy in (-50, 0, 50):
                mx, my = x + vx * seconds, y + vy * seconds
                if any(abs(ax - mx) < 3 and abs(ay - my) < 3 for ax, ay, _, _ in later):
                    matched += 1
                    moving += (vx, vy) != (0, 0)
                    break
            else:
                continue
            break
    check(total >= 5, 'only %d discs in view' % total)
    check(matched >= 0.7 * total, 'only %d of %d discs moved by 50 pixels a second in %.3f s' % (
        matched, total, seconds))
    check(moving >= 2, 'only %d of the matched discs moved' % moving)


# Records, for every frame the program presents (each of its requests for
# an animation frame ends one), the colours it clears to and its draws.
FRAME_RECORDER = """
window.__presented = [];
let current = {clears: [], draws: 0};
const proto = WebGLRenderingContext.prototype;
const clearColor = proto.clearColor, drawElements = proto.drawElements, drawArrays = proto.drawArrays;
proto.clearColor = function (r, g, b, a) { current.clears.push([r, g, b, a].map(v => Math.round(v * 255))); return clearColor.apply(this, arguments); };
proto.drawElements = function () { current.draws++; return drawElements.apply(this, arguments); };
proto.drawArrays = function () { current.draws++; return drawArrays.apply(this, arguments); };
const ask = window.__askFrame = window.requestAnimationFrame.bind(window);
window.requestAnimationFrame = (f) => { window.__presented.push(current); current = {clears: [], draws: 0}; return ask(f); };
"""


def test_a_run_starts_grey_twice_then_draws_each_frame_in_one_call(env):
    """Every presentation yields to the browser once: the first two of a run
    are grey with nothing drawn, every one after is white with the discs in
    one draw call."""
    browser = env.browser()
    browser.on_new_document(FRAME_RECORDER)
    page = Page(browser, env.site.url)
    page.start_run('30 1000 20 3 2')
    page.after_frames(12)
    frames = page.script('return window.__presented')
    check(len(frames) >= 12, 'only %d presentations' % len(frames))
    grey, white = [100, 100, 100, 255], [255, 255, 255, 255]
    for n, frame in enumerate(frames):
        if n < 2:
            check(frame == {'clears': [grey], 'draws': 0}, 'start frame %d: %s' % (n, frame))
        else:
            check(frame == {'clears': [white], 'draws': 1}, 'frame %d: %s' % (n, frame))



# ---- the window on every screen, input in every engine, accessibility ------
def emulate(browser, width, height, density, mobile):
    """Chromium's device emulation: a screen of width x height CSS pixels at
    the given density, a phone's or tablet's (mobile) or a desktop's, with a
    touch screen."""
    browser.cdp('Emulation.setDeviceMetricsOverride', {
        'width': width, 'height': height, 'deviceScaleFactor': density, 'mobile': mobile,
        'screenWidth': width, 'screenHeight': height})
    browser.cdp('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})


GEOMETRY = """
const box = (id) => { const b = document.getElementById(id).getBoundingClientRect();
  return [b.left, b.top, b.right, b.bottom]; };
const c = document.getElementById('tarvennix-canvas'), s = document.scrollingElement;
const root = document.documentElement;
return {frame: box('window'), close: box('window-close'), canvas: box('tarvennix-canvas'),
  buffer: [c.width, c.height], density: devicePixelRatio,
  viewport: [Math.min(innerWidth, root.clientWidth), Math.min(innerHeight, root.clientHeight)],
  scroll: [s.scrollWidth, s.scrollHeight, scrollX, scrollY], scale: visualViewport.scale,
  bar: document.querySelector('#window .title-bar').getBoundingClientRect().height};
"""


def apart(picture, distance=40):
    """The picture with only the discs that have no other within distance
    view units (centre to centre) kept, the rest painted white: planets near
    each other drift together and merge within seconds, so a comparison of
    pictures taken apart in time looks at the lone ones."""
    scale = picture.shape[1] / 600.0
    found = discs(picture)
    kept = picture.copy()
    for x, y, _, _ in found:
        if any(0 < (x - ox) ** 2 + (y - oy) ** 2 < (distance * scale) ** 2 for ox, oy, _, _ in found):
            half = int(14 * scale)
            kept[max(0, int(y) - half):int(y) + half, max(0, int(x) - half):int(x) + half] = 255
    return kept


def fit_faults(g):
    """What is wrong with the window's place and size on its screen: the
    frame and its Close button wholly inside the viewport, nothing to
    scroll, a square canvas of at most 600 CSS pixels, as large as the
    screen has room for, its drawing buffer its CSS size times the density."""
    width, height = g['viewport']
    faults = []
    for name in ('frame', 'close'):
        left, top, right, bottom = g[name]
        if left < 0 or top < 0 or right > width or bottom > height:
            faults.append('the %s at %s is not inside the viewport of %s' % (name, g[name], g['viewport']))
    if g['scroll'][0] > width or g['scroll'][1] > height or g['scroll'][2:] != [0, 0]:
        faults.append('the page scrolls: %s (scroll width, height, x, y) in %s' % (g['scroll'], g['viewport']))
    left, top, right, bottom = g['canvas']
    side = right - left
    if abs(side - (bottom - top)) > 0.01:
        faults.append('the canvas is %.2f x %.2f CSS pixels, not square' % (side, bottom - top))
    if side > 600.01:
        faults.append('the canvas is %.2f CSS pixels wide, above 600' % side)
    room = min(600, width - 40, height - g['bar'] - 40)
    if side < room:
        faults.append('the canvas is %.2f CSS pixels wide where %.0f fit' % (side, room))
    want = side * g['density']
    if g['buffer'] != [round(want), round(want)] or abs(want - round(want)) > 0.01:
        faults.append('the drawing buffer is %s, not the CSS side %.3f times the density %s' % (
            g['buffer'], side, g['density']))
    if g['scale'] != 1:
        faults.append('the page is zoomed (visualViewport.scale %s)' % g['scale'])
    return faults


def wait_fitted(page, what):
    """Polls until the window fits its screen (the page answers a change of
    screen within a few frames)."""
    faults = []

    def fitted():
        faults[:] = fit_faults(page.script(GEOMETRY))
        return not faults
    try:
        wait_for('the window to fit', fitted, 10)
    except Failure:
        raise Failure('%s: %s' % (what, '; '.join(faults)))


def tap(page, element_id):
    box = page.script("const b = document.getElementById(arguments[0]).getBoundingClientRect();"
                      "return [(b.left + b.right) / 2, (b.top + b.bottom) / 2];", element_id)
    for kind, points in (('touchStart', [{'x': box[0], 'y': box[1], 'id': 0}]), ('touchEnd', [])):
        page.cdp('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': points})


def pinch_on_title_bar(page):
    """Two fingers on the title bar, moved apart."""
    left, top, right, bottom = page.script(GEOMETRY)['frame']
    y = top + 12
    middle = (left + right) / 2

    def fingers(apart):
        return [{'x': middle - apart, 'y': y, 'id': 0}, {'x': middle + apart, 'y': y, 'id': 1}]
    page.cdp('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': fingers(20)})
    for apart in range(25, 90, 5):
        page.cdp('Input.dispatchTouchEvent', {'type': 'touchMove', 'touchPoints': fingers(apart)})
    page.cdp('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})


# Screens from a small phone to a 4K monitor: (what, width and height in CSS
# pixels, density, a phone's or tablet's browser).
SCREENS = [
    ('a phone upright', 390, 844, 3, True),
    ('a phone on its side', 844, 390, 3, True),
    ('a small phone', 320, 480, 2, True),
    ('a tablet', 820, 1180, 2, True),
    ('a laptop', 1366, 768, 1, False),
    ('a 4K screen', 3840, 2160, 1, False),
    ('a 4K screen at 200 %', 1920, 1080, 2, False),
]


def test_the_window_fits_every_screen(env):
    """On every screen: the whole window on screen, nothing to scroll, the
    canvas as large as fits (600 CSS pixels at most) at the screen's
    density; a finger's drag moves the picture one to one on screen; a pinch
    zooms the view and not the page, on the canvas as on the title bar; a
    tap on Close ends the run."""
    for what, width, height, density, mobile in SCREENS:
        browser = env.browser()
        emulate(browser, width, height, density, mobile)
        page = Page(browser, env.site.url)
        page.start_run(STILL_SCENE)
        page.after_frames(4)
        wait_fitted(page, what)
        before = apart(page.picture())
        size = before.shape[1]
        check(size == page.script(GEOMETRY)['buffer'][0], '%s: a picture of %d device pixels, the canvas %s' % (
            what, size, page.script(GEOMETRY)['buffer']))
        unit = size / 600.0  # device pixels a view unit
        page.touch('touchStart', [(300, 300)])
        page.touch('touchMove', [(320, 290)])
        page.touch('touchMove', [(340, 275)])
        page.touch('touchEnd', [])
        page.after_frames()
        panned = page.picture()
        check_mapped(before, panned, lambda x, y: (x + 40 * unit, y - 25 * unit), 1.0,
                     '%s: a one-finger drag of (40, -25) view units' % what, 1.5 + unit / 2)
        panned = apart(panned)
        pinch_on_title_bar(page)
        page.after_frames()
        barred = page.picture()
        check_mapped(panned, barred, lambda x, y: (x, y), 1.0, '%s: a pinch on the title bar' % what)
        barred = apart(barred)  # the picture just before the next pinch
        # 100 view units apart, then 115: one notch in.
        page.touch('touchStart', [(250, 300), (350, 300)])
        page.touch('touchMove', [(246, 300), (354, 300)])
        page.touch('touchMove', [(242.5, 300), (357.5, 300)])
        page.touch('touchEnd', [])
        page.after_frames()
        check_mapped(barred, page.picture(), zoom_about_centre(1.1, size), 1.21, '%s: a pinch apart by 1.15' % what,
                     1.5 + unit / 2)
        wait_fitted(page, what + ', after the pinches')
        tap(page, 'window-close')
        page.wait_stdout(DIALOGUE + PAUSE + AGAIN)
        check(not page.window_shown(), '%s: the window stays after a tap on Close' % what)
        env.close()


def test_the_window_keeps_fitting_as_the_screen_changes(env):
    """The screen turned from upright to its side and back, and a laptop's
    page zoomed to 200 % (half the CSS pixels, twice the density): the window
    fits again each time, its canvas still one view mapped onto all of it."""
    for what, changes in (('a phone turned', [(390, 844, 3, True), (844, 390, 3, True), (390, 844, 3, True)]),
                          ('a laptop zoomed', [(1366, 768, 1, False), (683, 384, 2, False)])):
        browser = env.browser()
        emulate(browser, *changes[0])
        page = Page(browser, env.site.url)
        page.start_run(STILL_SCENE)
        page.after_frames(4)
        for screen in changes:
            emulate(browser, *screen)
            page.after_frames(4)
            wait_fitted(page, '%s to %s' % (what, screen[:3]))
            page.after_frames(2)
            picture = page.picture()
            size = picture.shape[1]
            found = single_discs(picture, DISC_AREA * (size / 600.0) ** 2, 12)
            check(len(found) >= 3, '%s to %s: %d discs of a radius of 9 view units on a canvas of %d pixels' % (
                what, screen[:3], len(found), size))
        env.close()


@not_in(firefox='on an X display without a window manager its window never has the focus (document.hasFocus() '
                'is false), and a button then takes Enter and Space as keys, not as a click')
def test_the_keyboard_reaches_close_and_presses_it(env):
    """The console's input has the focus during the dialogue, loses it while
    the window is shown (the on-screen keyboard goes) and has it again at the
    question; Tab reaches Close; Enter presses it, and in the next run Space."""
    from selenium.webdriver.common.action_chains import ActionChains
    page = Page(env.browser(), env.site.url)
    active = "return document.activeElement ? document.activeElement.id : ''"
    page.wait_stdout(COUNT)
    check(page.script(active) == 'console-input', 'the input has no focus at the first question: %r' %
          page.script(active))
    output = COUNT
    for run, key in enumerate((Keys.ENTER, Keys.SPACE)):
        page.type_line(STILL_SCENE)
        page.wait_window(True)
        check(page.script(active) != 'console-input', 'run %d: the input keeps the focus while the window is shown'
              % run)
        ActionChains(page.d).send_keys(Keys.TAB).perform()
        check(page.script(active) == 'window-close', 'run %d: Tab reaches %r, not Close' % (run, page.script(active)))
        ActionChains(page.d).send_keys(key).perform()
        output += DIALOGUE[len(COUNT):] + PAUSE + AGAIN
        page.wait_stdout(output)
        check(not page.window_shown(), 'run %d: the window stays after %r on Close' % (run, key))
        wait_for('the input to have the focus at the question', lambda: page.script(active) == 'console-input', 5)
        page.type_line('d' if run == 0 else 'n')
        output += COUNT if run == 0 else ''
    wait_for('the page to say the program ended', lambda: ENDED in page.status())


# Wheel events in turn in one run: what each sends (CDP's deltaY; -120 is a
# notch forward, small steps are a trackpad's) and the zoom it makes.
WHEEL_STEPS = [
    ('one event of three notches forward', [-360], 1.1 ** 3),
    ('a trackpad step forward, then a notch back', [-30, 120], 0.9),
    ('a 30-pixel step back', [30], 1.0),
]


def test_wheel_notches_zoom_one_step_each(env):
    page = Page(env.browser(), env.site.url)
    page.start_run(STILL_SCENE)
    page.after_frames(4)
    before = page.picture()
    factor = 1.0
    page.mouse('mouseMoved', 200, 380)
    for what, deltas, zoom in WHEEL_STEPS:
        for delta in deltas:
            page.wheel(200, 380, delta)
        page.after_frames()
        factor *= zoom
        check_mapped(before, page.picture(), zoom_about_centre(factor), factor * factor,
                     '%s (a zoom of %.4f in all)' % (what, factor))


def test_each_run_sums_the_wheel_afresh(env):
    """A trackpad's step below a notch, then the window closed and opened
    again ("d"): the part of a notch goes with the window, so in the next
    run three steps of 30 pixels make no notch, and a fourth makes one."""
    page = Page(env.browser(), env.site.url)
    page.start_run(STILL_SCENE)
    page.after_frames(4)
    page.mouse('mouseMoved', 300, 300)
    page.wheel(300, 300, -30)
    page.after_frames()
    page.close_window()
    page.wait_stdout(DIALOGUE + PAUSE + AGAIN)
    page.type_line('d')
    page.wait_stdout(DIALOGUE + PAUSE + AGAIN + COUNT)
    page.type_line(STILL_SCENE)
    page.wait_window(True)
    page.after_frames(4)
    before = page.picture()
    page.mouse('mouseMoved', 300, 300)
    for _ in range(3):
        page.wheel(300, 300, -30)
    page.after_frames()
    check_mapped(before, page.picture(), lambda x, y: (x, y), 1.0, 'three steps of 30 pixels in the next run')
    page.wheel(300, 300, -30)
    page.after_frames()
    check_mapped(before, page.picture(), zoom_about_centre(1.1), 1.21, 'a fourth step')


# Drags sent as fast as the browser takes them, no frame between: a press,
# moves that leave the canvas (600 x 600 view units), the release where the
# last move had not gone (a fast pointer's last stretch comes with the
# release); and where the pointer went in all.
FAST_DRAGS = [
    ('a drag out of the canvas, released outside', [(560, 300), (640, 300), (700, 330), (630, 310)], (70, 10)),
    ('a drag out of the canvas and back', [(500, 300), (700, 250), (650, 350), (450, 280)], (-50, -20)),
    ('a drag out over the top, released there', [(300, 40), (320, -60), (280, -30)], (-20, -70)),
]


def test_a_fast_drag_pans_as_far_as_the_pointer_went(env):
    page = Page(env.browser(), env.site.url)
    page.start_run(STILL_SCENE)
    page.after_frames(4)
    for what, path, (dx, dy) in FAST_DRAGS:
        before = apart(page.picture())  # each drag's own
        page.mouse('mouseMoved', *path[0])
        page.mouse('mousePressed', path[0][0], path[0][1], 'left', 1)
        for x, y in path[1:-1]:
            page.mouse('mouseMoved', x, y, 'left', 1)
        page.mouse('mouseReleased', path[-1][0], path[-1][1], 'left', 0)
        page.after_frames()
        check_mapped(before, page.picture(), lambda x, y: (x + dx, y + dy), 1.0, what)
    before = apart(page.picture())
    page.mouse('mouseMoved', 100, 500)  # released: no more pan
    page.after_frames()
    check_mapped(before, page.picture(), lambda x, y: (x, y), 1.0, 'a move after the drags')


# Pinches, each ended as fingers are lifted: (what, the fingers' touch
# points in turn, in view units). Each spreads them by less than a notch's
# 1.1, so that the picture stays as it was.
PINCHES = [
    ('both fingers down and up at once', [[(250, 300), (350, 300)], [(247, 300), (353, 300)], []]),
    ('one finger, then two, lifted one by one',
     [[(250, 300)], [(250, 300), (350, 300)], [(247, 300), (353, 300)], [(353, 300)], []]),
    ('two fingers, then one lifted and the other moved',
     [[(250, 300), (350, 300)], [(247, 300), (353, 300)], [(247, 300)], [(200, 260)], []]),
]


def test_a_pinch_that_ends_leaves_no_drag_held(env):
    """After a pinch with every finger lifted, the mouse moving over the
    canvas does not pan the picture."""
    page = Page(env.browser(), env.site.url)
    page.enable_touch()
    page.start_run(STILL_SCENE)
    page.after_frames(4)
    for what, steps in PINCHES:
        before = apart(page.picture())  # each pinch's own
        kinds = ['touchStart'] + ['touchMove' if len(b) == len(a) else ('touchStart' if len(b) > len(a) else 'touchEnd')
                                  for a, b in zip(steps, steps[1:])]
        for kind, points in zip(kinds, steps):
            page.touch(kind, points)
        page.after_frames()
        pinched = page.picture()
        check_mapped(before, pinched, lambda x, y: (x, y), 1.0, what)
        pinched = apart(pinched)
        for x, y in ((300, 300), (350, 330), (420, 360)):
            page.mouse('mouseMoved', x, y)
        page.after_frames()
        check_mapped(pinched, page.picture(), lambda x, y: (x, y), 1.0, '%s, then the mouse moved' % what)


def test_the_scrollback_is_bounded(env):
    """A pasted megabyte leaves the console small (a few thousand characters,
    a few hundred accessibility nodes), the dialogue answers, and the next
    question shows whole. Nine thousand wrong answers ask again nine thousand
    times: the console keeps the last rows of what the program wrote, byte
    for byte, within a terminal's scrollback (2000 rows of 80 characters),
    and the next question whole."""
    page = Page(env.browser(), env.site.url)
    page.wait_stdout(COUNT)
    page.send_long_line('1' * 1000000)
    page.wait_stdout(COUNT + COUNT)
    held = page.script("return document.getElementById('console-output').textContent.length")
    check(held < 10000, 'the console holds %d characters after a pasted megabyte' % held)
    nodes = len(page.cdp('Accessibility.getFullAXTree', {})['nodes'])
    check(nodes < 1000, 'the page has %d accessibility nodes after a pasted megabyte' % nodes)
    page.type_line('7')
    page.wait_stdout(COUNT * 2 + GRAVITY)

    page.script("const field = document.getElementById('console-input'); field.focus();"
                "const data = new DataTransfer(); data.setData('text/plain', arguments[0]);"
                "field.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true,"
                " cancelable: true}));", 'abc\n' * 9000 + '100\n')
    written = COUNT * 2 + GRAVITY * 9001 + SPEED
    wait_for('the speed question', lambda: page.stdout().endswith(GRAVITY + SPEED), 60)
    shown = page.stdout()
    check(written.endswith(shown), 'the console does not end with what the program wrote: %r' % shown[-200:])
    held = page.script("return document.getElementById('console-output').textContent.length")
    check(held <= 2000 * 81, 'the console holds %d characters, beyond 2000 rows of 80' % held)
    check(len(shown) >= 100000, 'the console keeps only %d characters of what the program wrote' % len(shown))
    check(len(shown) < len(written) - 100000, 'the console keeps all %d characters' % len(shown))


def ax_node(page, selector):
    """The accessibility tree's node of the element the selector names."""
    root = page.cdp('DOM.getDocument', {'depth': 0})['root']['nodeId']
    node = page.cdp('DOM.querySelector', {'nodeId': root, 'selector': selector})['nodeId']
    found = page.cdp('Accessibility.getPartialAXTree', {'nodeId': node, 'fetchRelatives': False})['nodes'][0]
    value = lambda key: (found.get(key) or {}).get('value', '')
    return {'role': value('role'), 'name': value('name'), 'description': value('description'),
            'ignored': found.get('ignored', False)}


def test_the_canvas_is_named_and_the_status_line_follows_the_run(env):
    """The canvas is an image named and described for screen readers (what
    it shows, how to zoom and pan), Close a button named Close; the status
    line says when the window opens, the question once it closes, and the
    end."""
    page = Page(env.browser(), env.site.url)
    page.wait_stdout(COUNT)
    status = ax_node(page, '#page-status')
    check(status['role'] == 'status' and not status['ignored'], 'the status line is %s' % status)
    page.type_line(STILL_SCENE)
    page.wait_window(True)
    canvas = ax_node(page, '#tarvennix-canvas')
    check(canvas['role'] == 'image' and canvas['name'] and not canvas['ignored'], 'the canvas is %s' % canvas)
    for word in ('disc', 'zoom', 'drag'):
        check(word in canvas['description'].lower(), 'the canvas\'s description has no %r: %r' % (
            word, canvas['description']))
    close = ax_node(page, '#window-close')
    check(close['role'] == 'button' and close['name'] == 'Close', 'the close button is %s' % close)
    check('window is open' in page.status(), 'the status line says %r as the window opens' % page.status())
    page.close_window()
    wait_for('the status line to say the question', lambda: 'Inca odata? (d sau n)' in page.status(), 10)
    page.type_line('n')
    wait_for('the page to say the program ended', lambda: ENDED in page.status())
@not_in(firefox='on an X display without a window manager its window never has the focus (document.hasFocus() '
                'is false), and a button then takes Enter and Space as keys, not as a click')
def test_the_close_button_takes_enter_and_space(env):
    """From the input line Tab reaches the window's close button; Enter on
    it closes the window, and in the next run Space does."""
    page = Page(env.browser(), env.site.url)
    page.wait_stdout(COUNT)
    for run, key in enumerate((Keys.ENTER, Keys.SPACE)):
        if run:
            page.type_line('d')
            page.wait_stdout((DIALOGUE + PAUSE + AGAIN) + COUNT)
        page.type_line('5 1000 0 3 3')
        page.wait_window(True)
        page.script("document.getElementById('console-input').focus()")
        page.keys(Keys.TAB)
        focused = page.script('return document.activeElement.id')
        check(focused == 'window-close', 'Tab from the input line reaches %r, not the close button' % focused)
        page.keys(key)
        page.wait_window(False, 10)
        page.wait_stdout((DIALOGUE + PAUSE + AGAIN) * (run + 1))
        check(page.script('return document.activeElement.id') == 'console-input',
              'the input line does not have the focus back after the window closed')


class OneFile:
    """The one page opened as a file, where a test asks for the site."""

    def __init__(self, path):
        self.url = 'file://' + path
        self.root = os.path.dirname(path)


def from_the_file(test):
    """The test with the one page opened as a file in place of the site."""
    @functools.wraps(test)
    def opened_as_a_file(env):
        env.site = OneFile(env.one_file)
        return test(env)
    return opened_as_a_file


TESTS = [
    ('WebPage.TwoRunsAsAUserMeetsThem', test_two_runs_as_a_user_meets_them),
    ('WebPage.ARunStartsGreyTwiceThenDrawsEachFrameInOneCall',
     test_a_run_starts_grey_twice_then_draws_each_frame_in_one_call),
    ('WebPage.TheMotionFollowsTheClock', test_the_motion_follows_the_clock),
    ('WebPage.WrongAnswersAskAgain', test_wrong_answers_ask_again),
    ('WebPage.APastedMegabyteAsksAgainAndThePageAnswers', test_a_pasted_megabyte_asks_again_and_the_page_answers),
    ('WebPage.PastedLinesAnswerInTurn', test_pasted_lines_answer_in_turn),
    ('WebPage.CtrlDEndsTheInput', test_ctrl_d_ends_the_input),
    ('WebPage.AWheelNotchZoomsAboutTheCentre', test_a_wheel_notch_zooms_about_the_centre),
    ('WebPage.TrackpadStepsAreSummedIntoNotches', test_trackpad_steps_are_summed_into_notches),
    ('WebPage.ADragPansOneToOne', test_a_drag_pans_one_to_one),
    ('WebPage.AnyButtonDragsAndTheSideButtonsLeaveThePageBe',
     test_any_button_drags_and_the_side_buttons_leave_the_page_be),
    ('WebPage.TouchDragsWithOneFingerAndPinchesWithTwo', test_touch_drags_with_one_finger_and_pinches_with_two),
    ('WebPage.ADenseScreenGetsACanvasAtItsResolution', test_a_dense_screen_gets_a_canvas_at_its_resolution),
    ('WebPage.WithoutWebGLThePageSaysSo', test_without_webgl_the_page_says_so),
    ('WebPage.WithoutWasmSimdThePageRunsTheBuildWithoutIt', test_without_wasm_simd_the_page_runs_the_build_without_it),
    ('WebPage.TheOneFileRunsOpenedAsAFile', test_the_one_file_runs_opened_as_a_file),
    ('WebPage.TheSiteLoadsNothingFromElsewhere', test_the_site_loads_nothing_from_elsewhere),
    ('WebPage.ThePagesRefuseToLoadFromElsewhere', test_the_pages_refuse_to_load_from_elsewhere),
    ('WebPage.TheSiteRunsAgainWithoutTheNetworkAndUpdatesAtTheNextVisit',
     test_the_site_runs_again_without_the_network_and_updates_at_the_next_visit),
    ('WebPage.TheWindowFitsEveryScreen', test_the_window_fits_every_screen),
    ('WebPage.TheWindowKeepsFittingAsTheScreenChanges', test_the_window_keeps_fitting_as_the_screen_changes),
    ('WebPage.TheKeyboardReachesCloseAndPressesIt', test_the_keyboard_reaches_close_and_presses_it),
    ('WebPage.WheelNotchesZoomOneStepEach', test_wheel_notches_zoom_one_step_each),
    ('WebPage.EachRunSumsTheWheelAfresh', test_each_run_sums_the_wheel_afresh),
    ('WebPage.AFastDragPansAsFarAsThePointerWent', test_a_fast_drag_pans_as_far_as_the_pointer_went),
    ('WebPage.APinchThatEndsLeavesNoDragHeld', test_a_pinch_that_ends_leaves_no_drag_held),
    ('WebPage.TheScrollbackIsBounded', test_the_scrollback_is_bounded),
    ('WebPage.TheCanvasIsNamedAndTheStatusLineFollowsTheRun',
     test_the_canvas_is_named_and_the_status_line_follows_the_run),
    ('WebPage.TheCloseButtonTakesEnterAndSpace', test_the_close_button_takes_enter_and_space),
    # The walk-through again, in the one page opened as a file.
    ('WebPage.TwoRunsAsAUserMeetsThemFromTheFile', from_the_file(test_two_runs_as_a_user_meets_them)),
    ('WebPage.WrongAnswersAskAgainFromTheFile', from_the_file(test_wrong_answers_ask_again)),
    ('WebPage.APastedMegabyteAsksAgainAndThePageAnswersFromTheFile',
     from_the_file(test_a_pasted_megabyte_asks_again_and_the_page_answers)),
    ('WebPage.CtrlDEndsTheInputFromTheFile', from_the_file(test_ctrl_d_ends_the_input)),
    ('WebPage.AWheelNotchZoomsAboutTheCentreFromTheFile', from_the_file(test_a_wheel_notch_zooms_about_the_centre)),
    ('WebPage.ADragPansOneToOneFromTheFile', from_the_file(test_a_drag_pans_one_to_one)),
]


class Environment:
    def __init__(self, site, one_file, engine):
        self.site = site
        self.one_file = one_file
        self.engine = engine
        self.browsers = []

    def browser(self, extra=()):
        browser = self.engine.browser(extra)
        self.browsers.append(browser)
        return browser

    def close(self):
        for browser in self.browsers:
            browser.close()
        self.browsers = []


def selected(names, patterns):
    """Whether a test is chosen: its name with the engine
    (WebPage.Firefox.ADragPansOneToOne) or without (WebPage.ADragPansOneToOne)
    matches the filter."""
    if not patterns:
        return True
    positive, negative = patterns.split('-', 1) if '-' in patterns else (patterns, '')
    matches = lambda part: any(fnmatch.fnmatchcase(n, p) for n in names for p in part.split(':') if p)
    return (not positive or matches(positive)) and not matches(negative)


def engine_name(name, engine):
    return name.replace('WebPage.', 'WebPage.%s.' % engine.name, 1)


def run_engine(engine, site, one_file, patterns):
    """Every chosen test in one engine: GoogleTest's lines, a skipped test
    with the reason the engine cannot do it."""
    chosen = [(engine_name(name, engine), test) for name, test in TESTS
              if selected((name, engine_name(name, engine)), patterns)]
    print('[ ENGINE   ] %s: %s' % (engine.name, engine.describe()), flush=True)
    print('[==========] Running %d tests in %s.' % (len(chosen), engine.name), flush=True)
    began = time.monotonic()
    failed, skipped = [], []
    engine.start()
    try:
        for name, test in chosen:
            reason = getattr(test, 'not_in', {}).get(engine.key)
            print('[ RUN      ] %s' % name, flush=True)
            if reason:
                print('[  SKIPPED ] %s: not in %s: %s (0 ms)' % (name, engine.name, reason), flush=True)
                skipped.append(name)
                continue
            env = Environment(site, one_file, engine)
            started = time.monotonic()
            try:
                test(env)
                print('[       OK ] %s (%d ms)' % (name, (time.monotonic() - started) * 1000), flush=True)
            except Unsupported as error:
                print('[  SKIPPED ] %s: %s cannot: %s (%d ms)' % (name, engine.name, error,
                                                                  (time.monotonic() - started) * 1000), flush=True)
                skipped.append(name)
            except Exception as error:  # a failed check, or the browser's own error
                detail = str(error) if isinstance(error, Failure) else traceback.format_exc()
                print('%s\n[  FAILED  ] %s (%d ms)' % (detail, name, (time.monotonic() - started) * 1000),
                      flush=True)
                failed.append(name)
            finally:
                env.close()
    finally:
        engine.stop()
    print('[==========] %d tests ran in %s. (%d ms total)' % (len(chosen), engine.name,
                                                            (time.monotonic() - began) * 1000), flush=True)
    return len(chosen) - len(failed) - len(skipped), skipped, failed


def main():
    root = os.path.abspath(sys.argv[1])
    one_file = os.path.abspath(sys.argv[2])
    patterns = ''
    chosen_engines = list(engines.ENGINES)
    for arg in sys.argv[3:]:
        if arg.startswith('--gtest_filter='):
            patterns = arg[len('--gtest_filter='):]
        elif arg.startswith('--engines='):
            chosen_engines = [e for e in arg[len('--engines='):].split(',') if e]
            unknown = [e for e in chosen_engines if e not in engines.ENGINES]
            if unknown:
                sys.exit('page_test.py: no engine %s (there are %s)' % (', '.join(unknown), ', '.join(engines.ENGINES)))
    site = Site(root)
    passed, skipped, failed = 0, [], []
    for key in chosen_engines:
        ok, engine_skipped, engine_failed = run_engine(engines.ENGINES[key], site, one_file, patterns)
        passed += ok
        skipped += engine_skipped
        failed += engine_failed
    print('[==========] %d tests ran.' % (passed + len(skipped) + len(failed)))
    print('[  PASSED  ] %d tests.' % passed)
    if skipped:
        print('[  SKIPPED ] %d tests, listed below:' % len(skipped))
        for name in skipped:
            print('[  SKIPPED ] %s' % name)
    if failed:
        print('[  FAILED  ] %d tests, listed below:' % len(failed))
        for name in failed:
            print('[  FAILED  ] %s' % name)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
