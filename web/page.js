// The page of Tarvennix's browser edition: its console and its window frame,
// and what the program (TarvennixSimd or TarvennixPlain, scripts of the same
// page) reads of them.
//
// - The console shows standard output byte for byte as the program writes
//   it (standard error in red), and its input line feeds standard input:
//   Enter sends the line with its line end, a paste of several lines sends
//   each line as Enter would, and Ctrl+D sends what is typed without a line
//   end or, on an empty line, ends the input, as in a terminal.
// - The window frame, titled "Tarvennix", holds the 600 x 600 canvas and a
//   close button; the program shows and hides it (showFrame, hideFrame) and
//   takes what the user does on it as raw events (takeEvent): the close
//   button, wheel notches, button presses and releases, pointer moves.
//   A wheel's small steps (a trackpad's) are summed into whole notches; on
//   a touch screen one finger drags as a held button does and two fingers
//   pinching zoom in whole notches.
// - The page is one file with the program inside it (packaging/web/
//   make_page.py), so it starts as well from the file as from a site. In a
//   browser without WebGL or without WebAssembly the page says so and does
//   not start the program; without WebAssembly's SIMD it starts the build
//   of the program that does without.
'use strict';
(function () {
  // The kinds of raw event, as src/display/web/game_window_web.cpp reads them.
  const kEvent = { close: 1, wheel: 2, press: 3, release: 4, move: 5 };
  // One wheel notch, in the units of WheelEvent.wheelDeltaY (as Windows'
  // WM_MOUSEWHEEL has them).
  const kNotch = 120;
  // A pinch zooms a notch in when the fingers' distance has grown by the
  // zoom's factor, 1.1, and a notch out when it has shrunk to 0.9 of it.
  const kPinchIn = 1.1;
  const kPinchOut = 0.9;
  // The most raw events the page keeps for the program; beyond, new ones
  // are dropped (a program that long without a frame is not taking them).
  const kMaxEvents = 65536;

  const byId = (id) => document.getElementById(id);
  const output = byId('console-output');
  const input = byId('console-input');
  const lineForm = byId('console-line');
  const pageStatus = byId('page-status');
  const frame = byId('window');
  const canvas = byId('tarvennix-canvas');
  const closeButton = byId('window-close');

  // A notice in place of the console and the window.
  function notice(html) {
    const box = document.createElement('div');
    box.className = 'notice';
    box.id = 'notice';
    box.setAttribute('role', 'alert');
    box.innerHTML = html;
    document.querySelector('main').replaceChildren(box);
  }

  function hasWebGL() {
    const probe = document.createElement('canvas');
    const gl = probe.getContext('webgl');
    if (!gl) return false;
    const lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return true;
  }

  // The program comes in two builds, each a script of the page that defines
  // its factory: TarvennixSimd, whose physics uses WebAssembly's 128-bit
  // SIMD, and TarvennixPlain, the same program without it, for browsers
  // that lack it (Safari before 16.4). A module of one function returning
  // v128.const 0 validates where the browser has SIMD.
  function hasWasmSimd() {
    const module = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 1, 5, 1, 0x60, 0, 1, 0x7b, 3, 2, 1, 0, 10, 0x16,
      1, 0x14, 0, 0xfd, 0x0c, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0b]);
    return WebAssembly.validate(module);
  }

  // The page's policy lets scripts evaluate strings ('unsafe-eval') only
  // because Safari before 16 compiles no wasm without it. Where the browser
  // knows the narrower 'wasm-unsafe-eval' a second policy takes it away, for
  // the rest of the page's life: both policies hold, and the second lets no
  // script start and nothing be evaluated, only wasm be compiled. Every
  // browser with WebAssembly's SIMD and Array.prototype.findLast knows it
  // (Chrome 97, Firefox 104, Safari 16.4; Firefox before 102 held wasm to no
  // policy at all).
  function tightenPolicy() {
    if (!hasWasmSimd() || typeof [].findLast !== 'function') return;
    const policy = document.createElement('meta');
    policy.httpEquiv = 'Content-Security-Policy';
    policy.content = "script-src 'wasm-unsafe-eval'";
    document.head.appendChild(policy);
  }

  if (typeof WebAssembly !== 'object') {
    notice('<p><strong>Tarvennix cannot run in this browser: it has no WebAssembly.</strong></p>' +
      '<p>Every browser of the last years has it (Chrome and Edge since 57, Firefox since 52, Safari since 11); ' +
      'it may be switched off here by a setting or a policy. Open the page in another browser.</p>');
    return;
  }
  if (!hasWebGL()) {
    notice('<p><strong>Tarvennix cannot draw here: this browser gives the page no WebGL.</strong></p>' +
      '<p>Tarvennix draws its window with WebGL. Turn on WebGL (or hardware acceleration) in the ' +
      'browser\'s settings, or open the page in another current browser.</p>');
    return;
  }

  // ---- The console: standard output and error ----------------------------
  const outDecoder = new TextDecoder();
  const errDecoder = new TextDecoder();
  let pendingOut = [];
  let pendingErr = [];
  let flushQueued = false;
  function append(text, className) {
    if (text === '') return;
    const last = output.lastChild;
    if (last && last.nodeType === Node.ELEMENT_NODE && last.className === className) {
      last.textContent += text;
    } else {
      const span = document.createElement('span');
      span.className = className;
      span.textContent = text;
      output.appendChild(span);
    }
    output.scrollTop = output.scrollHeight;
  }
  function flushOutput() {
    flushQueued = false;
    if (pendingOut.length) append(outDecoder.decode(new Uint8Array(pendingOut), { stream: true }), 'out');
    if (pendingErr.length) append(errDecoder.decode(new Uint8Array(pendingErr), { stream: true }), 'error');
    pendingOut = [];
    pendingErr = [];
  }
  // The program writes a byte at a time; the page shows them as soon as the
  // program gives the browser a turn, which it does before every read.
  function writeByte(byte, toError) {
    (toError ? pendingErr : pendingOut).push(byte);
    if (!flushQueued) {
      flushQueued = true;
      queueMicrotask(flushOutput);
    }
  }

  // ---- The console: standard input ---------------------------------------
  const encoder = new TextEncoder();
  let inputChunks = [];  // Uint8Arrays not yet read
  let inputEnded = false;
  let reader = null;  // { capacity, resolve } while the program waits
  function take(capacity) {
    const chunk = inputChunks[0];
    if (chunk.length <= capacity) {
      inputChunks.shift();
      return chunk;
    }
    inputChunks[0] = chunk.subarray(capacity);
    return chunk.subarray(0, capacity);
  }
  function wakeReader() {
    if (!reader) return;
    if (inputChunks.length) {
      const { capacity, resolve } = reader;
      reader = null;
      resolve(take(capacity));
    } else if (inputEnded) {
      const { resolve } = reader;
      reader = null;
      resolve(new Uint8Array(0));
    }
  }
  function send(text) {
    if (inputEnded) return;
    append(text, 'echo');
    if (text !== '') inputChunks.push(encoder.encode(text));
    wakeReader();
  }
  function endInput() {
    if (inputEnded) return;
    inputEnded = true;
    input.disabled = true;
    wakeReader();
  }
  lineForm.addEventListener('submit', (event) => {
    event.preventDefault();
    const text = input.value;
    input.value = '';
    send(text + '\n');
  });
  input.addEventListener('keydown', (event) => {
    if (event.ctrlKey && !event.altKey && (event.key === 'd' || event.key === 'D')) {
      event.preventDefault();
      const text = input.value;
      input.value = '';
      if (text === '') endInput();
      else send(text);
    }
  });
  // A single-line input would join pasted lines into one: each pasted line
  // goes as Enter would send it, the last one stays on the line.
  input.addEventListener('paste', (event) => {
    const text = event.clipboardData ? event.clipboardData.getData('text') : '';
    if (!/[\r\n]/.test(text)) return;
    event.preventDefault();
    const lines = text.split(/\r\n|\r|\n/);
    const before = input.value.slice(0, input.selectionStart);
    const after = input.value.slice(input.selectionEnd);
    lines[0] = before + lines[0];
    const last = lines.pop();
    for (const line of lines) send(line + '\n');
    input.value = last + after;
  });
  byId('console').addEventListener('click', () => {
    if (!input.disabled && window.getSelection().isCollapsed) input.focus();
  });

  // ---- The window frame and its events -----------------------------------
  let events = [];
  let eventHead = 0;
  function push(kind, a, b) {
    if (frame.hidden) return;
    if (events.length - eventHead >= kMaxEvents) return;
    events.push([kind, a | 0, b | 0]);
  }
  function takeEvent() {
    if (eventHead >= events.length) {
      events = [];
      eventHead = 0;
      return null;
    }
    return events[eventHead++];
  }
  // 600 x 600 CSS pixels, drawn at the screen's density.
  function sizeCanvas() {
    const side = Math.round(600 * (window.devicePixelRatio || 1));
    if (canvas.width !== side) canvas.width = side;
    if (canvas.height !== side) canvas.height = side;
  }
  window.addEventListener('resize', sizeCanvas);
  function showFrame() {
    sizeCanvas();
    frame.hidden = false;
  }
  // What the page still holds for a closed window is gone with it, as a
  // desktop window's messages are; what the program took stays in its queue.
  function hideFrame() {
    frame.hidden = true;
    events = [];
    eventHead = 0;
    wheelSum = 0;
    touch = null;
    if (document.activeElement === closeButton || !document.activeElement) input.focus();
  }
  closeButton.addEventListener('click', () => push(kEvent.close, 0, 0));

  function place(clientX, clientY) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((clientX - box.left) * 600 / box.width);
    const y = Math.floor((clientY - box.top) * 600 / box.height);
    push(kEvent.move, x, y);
  }
  canvas.addEventListener('mousemove', (event) => place(event.clientX, event.clientY));
  canvas.addEventListener('mousedown', (event) => {
    event.preventDefault();
    push(kEvent.press, event.button, 0);
  });
  canvas.addEventListener('mouseup', (event) => {
    event.preventDefault();  // the side buttons would otherwise go back and forward in the history
    push(kEvent.release, event.button, 0);
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  // Wheel: each notch one zoom step. A trackpad sends many small steps;
  // they are summed until they make a notch, and the rest is kept for the
  // next (a change of direction starts the sum afresh). SFML on the desktop
  // drops any step below a notch.
  let wheelSum = 0;
  // A wheel's notch comes as wheelDeltaY +-120 (Chrome, Safari, Edge) with
  // a step of about 100 pixels or more; a trackpad's steps are a few pixels
  // each, and count as 100 pixels a notch (3 lines, or a page, where the
  // browser counts in those).
  function wheelUnits(event) {
    const pixels = event.deltaMode === WheelEvent.DOM_DELTA_PIXEL;
    if (pixels && Math.abs(event.deltaY) >= 50 && event.wheelDeltaY && event.wheelDeltaY % kNotch === 0) {
      return event.wheelDeltaY;
    }
    if (event.deltaMode === WheelEvent.DOM_DELTA_LINE) return -event.deltaY * kNotch / 3;
    if (event.deltaMode === WheelEvent.DOM_DELTA_PAGE) return -event.deltaY * kNotch;
    return -event.deltaY * kNotch / 100;
  }
  canvas.addEventListener('wheel', (event) => {
    event.preventDefault();
    const units = wheelUnits(event);
    if (units === 0) return;
    if (Math.sign(units) !== Math.sign(wheelSum)) wheelSum = 0;
    wheelSum += units;
    const notches = Math.trunc(wheelSum / kNotch);
    if (notches !== 0) {
      wheelSum -= notches * kNotch;
      push(kEvent.wheel, notches, 0);
    }
  }, { passive: false });

  // Touch: one finger is a held button that moves the pointer; two fingers
  // pinch, a notch at a time, about the view's centre (the zoom's own).
  let touch = null;  // { mode: 'drag' | 'pinch' | 'done', distance }
  function spread(touches) {
    return Math.hypot(touches[0].clientX - touches[1].clientX, touches[0].clientY - touches[1].clientY);
  }
  canvas.addEventListener('touchstart', (event) => {
    event.preventDefault();
    const touches = event.touches;
    if (touches.length === 1 && touch === null) {
      place(touches[0].clientX, touches[0].clientY);
      push(kEvent.press, 0, 0);
      touch = { mode: 'drag' };
    } else if (touches.length === 2) {
      if (touch && touch.mode === 'drag') push(kEvent.release, 0, 0);
      touch = { mode: 'pinch', distance: spread(touches) };
    }
  }, { passive: false });
  canvas.addEventListener('touchmove', (event) => {
    event.preventDefault();
    const touches = event.touches;
    if (!touch) return;
    if (touch.mode === 'drag' && touches.length === 1) {
      place(touches[0].clientX, touches[0].clientY);
    } else if (touch.mode === 'pinch' && touches.length >= 2) {
      const now = spread(touches);
      let notches = 0;
      while (touch.distance > 0 && now >= touch.distance * kPinchIn) {
        touch.distance *= kPinchIn;
        ++notches;
      }
      while (touch.distance > 0 && now <= touch.distance * kPinchOut) {
        touch.distance *= kPinchOut;
        --notches;
      }
      if (notches !== 0) push(kEvent.wheel, notches, 0);
    }
  }, { passive: false });
  function touchEnd(event) {
    event.preventDefault();
    if (!touch) return;
    if (touch.mode === 'drag') push(kEvent.release, 0, 0);
    // After a pinch, no drag until every finger is up.
    touch = event.touches.length === 0 ? null : { mode: 'done' };
  }
  canvas.addEventListener('touchend', touchEnd, { passive: false });
  canvas.addEventListener('touchcancel', touchEnd, { passive: false });

  // ---- The program --------------------------------------------------------
  const page = {
    hasWebGL,
    showFrame,
    hideFrame,
    takeEvent,
    // A promise of the next bytes of standard input, at most capacity of
    // them; no bytes at the end of input.
    readInput(capacity) {
      return new Promise((resolve) => {
        reader = { capacity, resolve };
        wakeReader();
      });
    },
  };
  function ended(text) {
    flushOutput();
    frame.hidden = true;
    input.disabled = true;
    pageStatus.textContent = text;
  }
  tightenPolicy();
  const simd = hasWasmSimd();
  const factory = simd ? window.TarvennixSimd : window.TarvennixPlain;
  document.documentElement.dataset.build = simd ? 'simd' : 'plain';
  if (typeof factory !== 'function') {
    ended('The program is missing from this page: download it again.');
    return;
  }
  const program = {
    tarvennixPage: page,
    canvas,
    stdout: (byte) => writeByte(byte, false),
    stderr: (byte) => writeByte(byte, true),
    print: (text) => append(text + '\n', 'out'),
    printErr: (text) => append(text + '\n', 'error'),
    onAbort: () => ended('Tarvennix stopped on an error (see above). Reload the page to start it again.'),
    onRuntimeInitialized() {
      pageStatus.textContent = '';
      input.focus();
      program.ccall('main', 'number', ['number', 'number'], [0, 0], { async: true }).then((status) => {
        program._fflush(0);
        ended('Tarvennix has ended (exit status ' + status + '). Reload the page to start it again.');
      });
    },
  };
  pageStatus.textContent = 'Loading Tarvennix...';
  factory(program);

  // Served as a site (whose page names its manifest), a service worker keeps
  // the site, so that it starts again without a network, and takes each new
  // version from the site at the next visit (web/service-worker.js).
  if (document.querySelector('link[rel="manifest"]') && 'serviceWorker' in navigator &&
      window.isSecureContext) {
    navigator.serviceWorker.register('service-worker.js').catch(() => {});
  }
})();
