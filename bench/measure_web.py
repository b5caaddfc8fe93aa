#!/usr/bin/python3
"""The browser's edition measured, beside the native build, in one run:

  /usr/bin/python3 bench/measure_web.py WEB_BUILD NATIVE_BUILD [ROUNDS] [SECONDS]

- physics: the real run's table (1000 planets asked, G 1000, speed 20,
  radius 1, strewn by the native driver from Linux's generator, seeds 3 and
  7, as bench/physics_bench.cpp's real_run has it) stepped 300 frames of
  3 ms by the node driver (WEB_BUILD/tarvennix-sim.js) on the path it
  chooses (wasm) and on its baseline and portable kernels, and by the native
  driver on its baseline kernels and on the processor's own; each timed with
  and without the frames, so that start-up, reading and writing drop out;
  the drivers take turns, ROUNDS (default 7) times, medians printed. Their
  outputs are compared too: the same bytes.
- frames per second of the real page (the zip's site from dist/, served on
  127.0.0.1) in headless Chromium with WebGL on SwiftShader, 1000 planets
  asked, G 1000, speed 20, radius 1, scale 2 (strewn by the web C
  library's generator, so a layout of its own): as the window opens and
  zoomed out 30 notches (every disc in view), counted over SECONDS (default
  5) from the program's own requests for an animation frame; once at the
  browser's display rate and once with Chromium's frame-rate limit off.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..', 'tests', 'web'))
import page_test  # noqa: E402  (the tests' site, browser and page)

FRAMES = 300
FRAME_TIME = '0x1.89374cp-9'  # 0.003 s


def step_input(native, seed):
    scatter = subprocess.run([os.path.join(native, 'tarvennix-sim'), 'scatter', str(seed), '1000', '20', '1', '2'],
                             check=True, capture_output=True, text=True).stdout.split('\n')
    count = int(scatter[0])
    rows = [' '.join(line.split()[:6]) for line in scatter[1:1 + count]]
    head = '%d 0x1.f4p+9 0x1p+1\n' % count + '\n'.join(rows) + '\n'
    return head, head + (FRAME_TIME + '\n') * FRAMES


def timed(command, stdin_text):
    started = time.perf_counter()
    out = subprocess.run(command, input=stdin_text, check=True, capture_output=True, text=True).stdout
    return time.perf_counter() - started, out


def physics(web, native, rounds):
    node = 'node ' + subprocess.run(['node', '--version'], capture_output=True, text=True).stdout.strip()
    drivers = [('web (' + node + ', wasm)', ['node', os.path.join(web, 'tarvennix-sim.js'), 'step']),
               ('web, baseline kernels', ['node', os.path.join(web, 'tarvennix-sim.js'), 'step', '--kernels=baseline']),
               ('web, portable kernels', ['node', os.path.join(web, 'tarvennix-sim.js'), 'step', '--kernels=portable']),
               ('native, baseline kernels', [os.path.join(native, 'tarvennix-sim'), 'step', '--kernels=baseline']),
               ('native, the processor\'s kernels', [os.path.join(native, 'tarvennix-sim'), 'step'])]
    print('physics a frame of the real run (300 frames of 3 ms, medians of %d interleaved rounds):' % rounds)
    for seed in (3, 7):
        empty, full = step_input(native, seed)
        times = {name: [] for name, _ in drivers}
        outputs = {}
        for r in range(rounds):
            order = drivers if r % 2 == 0 else list(reversed(drivers))
            for name, command in order:
                base, _ = timed(command, empty)
                total, out = timed(command, full)
                times[name].append((total - base) / FRAMES * 1000.0)
                outputs[name] = out
        left = outputs[drivers[0][0]].split('\n')[0]
        same = len(set(outputs.values())) == 1
        baseline = statistics.median(times['native, baseline kernels'])
        web_baseline = statistics.median(times['web, baseline kernels'])
        print('  seed %d (%s planets after the first frame, outputs %s):' % (
            seed, left, 'the same bytes' if same else 'DIFFERENT'))
        for name, _ in drivers:
            ms = statistics.median(times[name])
            print('    %-34s %7.3f ms  (%.2f x the native baseline, %.2f x the web baseline)' % (
                name, ms, ms / baseline, ms / web_baseline))


def fps(site_root, seconds):
    site = page_test.Site(site_root)
    counter = ("window.__frames = 0; const ask = window.__askFrame = window.requestAnimationFrame.bind(window);"
               "window.requestAnimationFrame = (f) => { window.__frames++; return ask(f); };")
    print('frames per second of the page, 1000 planets asked, in headless Chromium (SwiftShader):')
    for label, extra in (('at the display rate', []),
                         ('frame-rate limit off', ['--disable-frame-rate-limit', '--disable-gpu-vsync'])):
        env = page_test.Environment(site, None, page_test.engines.ENGINES['chromium'])
        try:
            browser = env.browser(extra)
            browser.on_new_document(counter)
            page = page_test.Page(browser, site.url)
            page.start_run('1000 1000 20 1 2')
            page.after_frames(30)

            def rate():
                f0, t0 = page.script('return [window.__frames, performance.now()]')
                time.sleep(seconds)
                f1, t1 = page.script('return [window.__frames, performance.now()]')
                return (f1 - f0) / ((t1 - t0) / 1000.0)
            opened = rate()
            page.mouse('mouseMoved', 300, 300)
            for _ in range(30):
                page.wheel(300, 300, 120)
            page.after_frames(30)
            zoomed_out = rate()
            print('  %-22s as opened %6.1f, zoomed out 30 notches %6.1f' % (label, opened, zoomed_out))
        finally:
            env.close()


def main():
    web = os.path.abspath(sys.argv[1])
    native = os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 5
    physics(web, native, rounds)
    root = os.path.join(here, '..')
    version = [line.split()[2] for line in open(os.path.join(root, 'CMakeLists.txt'))
               if line.startswith('project(Tarvennix VERSION')][0]
    with tempfile.TemporaryDirectory() as work:
        zipfile.ZipFile(os.path.join(root, 'dist', 'tarvennix-%s-web.zip' % version)).extractall(work)
        fps(os.path.join(work, 'tarvennix-%s-web' % version), seconds)


if __name__ == '__main__':
    main()
