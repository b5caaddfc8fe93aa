#!/usr/bin/python3
"""The page in each engine the page tests run in (tests/web/engines.py):

  /usr/bin/python3 bench/measure_web_engines.py SITE_FOLDER [ROUNDS] [SECONDS] [--engines=chromium,webkit,firefox]
      [--file=ONE_PAGE]

SITE_FOLDER is the unpacked zip's folder, served on 127.0.0.1; ONE_PAGE,
the one page (dist/tarvennix-VERSION.html), is opened as a file. For each
engine, ROUNDS (default 5) fresh browsers, medians printed:
- from the page's load (its navigation's start, performance.timeOrigin) to
  the first question shown in the console, as the page's own clock has it,
  served and (with --file) opened as a file;
- frames per second of a run of 1000 planets (G 1000, speed 20, radius 1,
  scale 2), the browser's animation frames counted over SECONDS (default
  5), each the program's request for one (it asks at each presentation).
Chromium is headless with WebGL on SwiftShader; WebKit and Firefox are
headed on a private Xvfb display, WebGL on llvmpipe: software rasterizers
both, so the figures compare the engines on this machine, not on a GPU.
"""
import os
import statistics
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..', 'tests', 'web'))
import engines  # noqa: E402
import page_test  # noqa: E402

# The console's first question, as soon as it is there: the time on the
# page's clock (milliseconds since its navigation started).
FIRST_PROMPT = """
window.__prompted = null;
new MutationObserver((changes, observer) => {
  const out = document.getElementById('console-output');
  if (out && out.textContent.length > 0 && window.__prompted === null) {
    window.__prompted = performance.now();
    observer.disconnect();
  }
}).observe(document, {subtree: true, childList: true, characterData: true});
"""


def first_prompt(env, url):
    """The time to the first question, where a script can run before the
    page's own (CDP, BiDi); else polled, to within the poll's period."""
    browser = env.browser()
    try:
        browser.on_new_document(FIRST_PROMPT)
        observed = True
    except engines.Unsupported:
        observed = False
    page = page_test.Page(browser, url)
    if observed:
        return page_test.wait_for('the first question', lambda: page.script('return window.__prompted'), 60), True
    page_test.wait_for('the first question', lambda: page.stdout().startswith(page_test.COUNT), 60)
    return page.script('return performance.now()'), False


def frame_rate(env, url, seconds):
    page = page_test.Page(env.browser(), url)
    page.start_run('1000 1000 20 1 2')
    page.after_frames(30)
    # The program asks for an animation frame at each presentation: each
    # request is a frame it drew.
    page.script("window.__frames = 0; const ask = window.requestAnimationFrame.bind(window);"
                "window.requestAnimationFrame = (f) => { window.__frames++; return ask(f); };")
    f0, t0 = page.script('return [window.__frames, performance.now()]')
    time.sleep(seconds)
    f1, t1 = page.script('return [window.__frames, performance.now()]')
    return (f1 - f0) / ((t1 - t0) / 1000.0)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    chosen = list(engines.ENGINES)
    one_page = None
    for a in sys.argv[1:]:
        if a.startswith('--engines='):
            chosen = a[len('--engines='):].split(',')
        elif a.startswith('--file='):
            one_page = 'file://' + os.path.abspath(a[len('--file='):])
    root = os.path.abspath(args[0])
    rounds = int(args[1]) if len(args) > 1 else 5
    seconds = float(args[2]) if len(args) > 2 else 5
    site = page_test.Site(root)
    for key in chosen:
        engine = engines.ENGINES[key]
        print('%s: %s' % (engine.name, engine.describe()), flush=True)
        engine.start()
        try:
            prompts, from_file, rates, observed = [], [], [], True
            for _ in range(rounds):
                for url, times in ((site.url, prompts), (one_page, from_file)):
                    if url is None:
                        continue
                    env = page_test.Environment(site, None, engine)
                    try:
                        ms, seen = first_prompt(env, url)
                        times.append(ms)
                        observed = observed and seen
                    finally:
                        env.close()
                env = page_test.Environment(site, None, engine)
                try:
                    rates.append(frame_rate(env, site.url, seconds))
                finally:
                    env.close()
            print('  page load to the first question: %.0f ms served%s (median of %d; %s)' % (
                statistics.median(prompts),
                ', %.0f ms opened as a file' % statistics.median(from_file) if from_file else '', rounds,
                'observed' if observed else 'polled every 20 ms'))
            print('  1000 planets: %.1f frames a second (median of %d, %.0f s each; %s)' % (
                statistics.median(rates), rounds, seconds, ', '.join('%.1f' % r for r in rates)), flush=True)
        finally:
            engine.stop()


if __name__ == '__main__':
    main()
