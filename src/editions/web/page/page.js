// The page of Tarvennix's browser edition: its console and its window frame,
// and what the program (TarvennixSimd or TarvennixPlain, scripts of the same
// page) reads of them.
//
// - The console shows standard output byte for byte as the program writes
//   it (standard error in red), and its input line feeds standard input:
//   Enter sends the line with its line end, a paste of several lines sends
//   each line as Enter would, and Ctrl+D sends what is typed without a line
//   end or, on an empty line, ends the input, as in a terminal. It keeps a
//   terminal's scrollback: the last 2000 rows of 80 characters.
// - The window frame, titled "Tarvennix", holds the canvas and a close
//   button; the program shows and hides it (showFrame, hideFrame) and takes
//   what the user does on it as raw events (takeEvent): the close button,
//   wheel notches (one event each), button presses and releases, pointer
//   moves in the view's 600 x 600 units. Shown, it is above the page and
//   whole on the screen, its canvas 600 CSS pixels a side or less where
//   the screen is smaller, at the screen's density. A wheel's small steps
//   (a trackpad's) are summed into whole notches; on a touch screen one
//   finger drags as a held button does and two fingers pinching zoom in
//   whole notches. Gestures on the window never scroll or zoom the page.
// - The page is one file with the program inside it (packaging/web/
//   make_page.py), so it starts as well from the file as from a site. In a
//   browser without WebGL or without WebAssembly the page says so and does
//   not start the program; without WebAssembly's SIMD it starts the build
//   of the program that does without.
'use strict';
(function () {
  // The kinds of raw event, as src/editions/web/game_window_web.cpp reads them.
  const kEvent = { close: 1, wheel: 2, press: 3, release: 4, move: 5 };
  // One wheel notch, in the units of WheelEvent.wheelDeltaY (as Windows'
  // WM_MOUSEWHEEL has them).
  const kNotch = 120;
  // A pinch zooms a notch in when the fingers' distance has grown by the
  // zoom's factor for a notch forward, 1 + 1 / divisor (1.1), and a notch
  // out when it has shrunk to 1 - 1 / divisor (0.9) of it: the program
  // gives its zoom step's divisor (display/camera_controls.h,
  // kZoomStepDivisor) as it shows the frame; no pinch zooms before that.
  let pinchIn = Infinity;
  let pinchOut = 0;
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
  // script start and nothing be evaluated, only wasm be compiled (and the
  // site's service worker be registered, which the first allows). Every
  // browser with WebAssembly's SIMD and Array.prototype.findLast knows it
  // (Chrome 97, Firefox 104, Safari 16.4; Firefox before 102 held wasm to no
  // policy at all).
  function tightenPolicy(simd) {
    if (!simd || typeof [].findLast !== 'function') return;
    const policy = document.createElement('meta');
    policy.httpEquiv = 'Content-Security-Policy';
    policy.content = "script-src 'wasm-unsafe-eval'; worker-src 'self'";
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
  // The console keeps what a terminal would: the last kScrollbackRows rows,
  // a line counting as the rows of kColumns characters it wraps into (an
  // empty line as one). Past that, the oldest rows go, kTrimRows at a time,
  // a line longer than what is left kept by its last whole rows. A line the
  // user sends is echoed whole up to kEchoLimit characters; a longer one (a
  // paste) shows its first and last kEchoEnds characters and how many were
  // left out between them; the program still reads all of it.
  const kColumns = 80;
  const kScrollbackRows = 2000;
  const kTrimRows = 200;
  const kEchoLimit = 4096;
  const kEchoEnds = 2048;
  const outDecoder = new TextDecoder();
  const errDecoder = new TextDecoder();
  let pendingOut = [];
  let pendingErr = [];
  let flushQueued = false;
  let rowsBefore = 0;   // rows of the lines held before the last one
  let lastLength = 0;   // characters of the last line, not yet ended
  const rowsOf = (length) => Math.max(1, Math.ceil(length / kColumns));
  function count(text) {
    let start = 0;
    for (let end = text.indexOf('\n'); end >= 0; end = text.indexOf('\n', start)) {
      rowsBefore += rowsOf(lastLength + end - start);
      lastLength = 0;
      start = end + 1;
    }
    lastLength += text.length - start;
  }
  const rowsHeld = () => rowsBefore + rowsOf(lastLength);
  // Drops the oldest rows until kScrollbackRows - kTrimRows are left.
  function trimScrollback() {
    const text = output.textContent;
    let drop = rowsHeld() - (kScrollbackRows - kTrimRows);
    let cut = 0;
    while (drop > 0 && cut < text.length) {
      const end = text.indexOf('\n', cut);
      const length = (end < 0 ? text.length : end) - cut;
      const rows = rowsOf(length);
      if (rows <= drop && end >= 0) {
        cut = end + 1;
        drop -= rows;
      } else {
        cut += Math.min(drop, rows - 1) * kColumns;
        drop = 0;
      }
    }
    const unit = text.charCodeAt(cut);
    if (unit >= 0xdc00 && unit <= 0xdfff) ++cut;  // not half of a character
    let left = cut;
    while (left > 0 && output.firstChild) {
      const node = output.firstChild;
      const length = node.textContent.length;
      if (length <= left) {
        node.remove();
        left -= length;
      } else {
        node.textContent = node.textContent.slice(left);
        left = 0;
      }
    }
    rowsBefore = 0;
    lastLength = 0;
    count(output.textContent);
  }
  // Text goes into the last span when it is of the same kind and not yet
  // kSpanLength long, else into a new one: adding to a span copies it.
  const kSpanLength = 4096;
  function addSpan(text, className) {
    const last = output.lastChild;
    if (last && last.nodeType === Node.ELEMENT_NODE && last.className === className &&
        last.textContent.length < kSpanLength) {
      last.textContent += text;
    } else {
      const span = document.createElement('span');
      span.className = className;
      span.textContent = text;
      output.appendChild(span);
    }
    count(text);
  }
  // The console scrolls to its end once the writes of a turn are in, not
  // once a write: each scroll lays the console out anew. (A timer, not an
  // animation frame: those are the program's presentations.)
  let scrollQueued = false;
  function scrollToEnd() {
    scrollQueued = false;
    output.scrollTop = output.scrollHeight;
  }
  function append(text, className) {
    if (text === '') return;
    if (className === 'echo' && text.length > kEchoLimit) {
      const left = text.length - 2 * kEchoEnds;
      addSpan(text.slice(0, kEchoEnds), 'echo');
      addSpan(' [... ' + left.toLocaleString('en') + ' more characters ...] ', 'elided');
      addSpan(text.slice(-kEchoEnds), 'echo');
    } else {
      addSpan(text, className);
    }
    if (rowsHeld() > kScrollbackRows) trimScrollback();
    if (!scrollQueued) {
      scrollQueued = true;
      setTimeout(scrollToEnd, 0);
    }
    if (asking && className === 'out') announceQuestion();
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
    answered();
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
  const titleBar = frame.querySelector('.title-bar');
  let events = [];
  let eventHead = 0;
  // What the program has done with the page, for whoever watches it (the
  // page's tests wait on it): the raw events queued for the program (less
  // those a closing window drops), those it has taken, and the frames it
  // has presented, each counted as the browser's next animation frame
  // comes, once what the program drew before it has been through the
  // browser's drawing. Read only: window.tarvennixProgress is a copy.
  const progress = { queued: 0, taken: 0, frames: 0 };
  Object.defineProperty(window, 'tarvennixProgress', { get: () => Object.assign({}, progress) });
  function push(kind, a, b) {
    if (frame.hidden) return;
    if (events.length - eventHead >= kMaxEvents) return;
    events.push([kind, a | 0, b | 0]);
    ++progress.queued;
  }
  // The program takes the page's events in fetches, each until takeEvent
  // gives null, and sets the pointer's position as it fetches a move, not
  // as it acts on it; it pans by where the pointer is once it has acted on a
  // frame's events, and not at all once it has acted on a release. So:
  // - a fetch ends after a press, so that the drag starts where the press
  //   was, not where a later move of the same fetch went;
  // - a release that follows moves taken in the same turn waits for the
  //   program's next turn, so that the drag's last stretch is panned first.
  // (A fast drag's press, moves and release often come between two frames;
  // without these, that part of the drag was lost.)
  let movedThisTurn = false;
  let fetchEnds = false;
  function takeEvent() {
    if (fetchEnds) {
      fetchEnds = false;
      return null;
    }
    if (eventHead >= events.length) {
      events = [];
      eventHead = 0;
      return null;
    }
    const event = events[eventHead];
    if (event[0] === kEvent.release && movedThisTurn) return null;
    if (event[0] === kEvent.move && !movedThisTurn) {
      movedThisTurn = true;
      queueMicrotask(() => { movedThisTurn = false; });  // once the program yields
    }
    fetchEnds = event[0] === kEvent.press;
    ++eventHead;
    ++progress.taken;
    return event;
  }

  // The window is shown above the page, centred in what the screen shows of
  // it, its canvas square and at most 600 CSS pixels a side, smaller where
  // the frame would not fit whole; the drawing buffer has as many pixels as
  // the screen under it (the canvas's CSS side is a whole number of device
  // pixels). Kept in step as the screen turns, the window is resized or the
  // page zoomed.
  const kFrameMargin = 8;  // CSS pixels between the frame and the screen's edges
  function fitWindow() {
    if (frame.hidden) return;
    const density = window.devicePixelRatio || 1;
    const root = document.documentElement;
    const shown = window.visualViewport;
    const width = shown ? shown.width : root.clientWidth;
    const height = shown ? shown.height : root.clientHeight;
    const borders = frame.offsetWidth - frame.clientWidth;
    const bar = titleBar.getBoundingClientRect().height;
    const room = Math.min(width - 2 * kFrameMargin - borders, height - 2 * kFrameMargin - borders - bar);
    const pixels = Math.max(1, Math.floor(Math.min(600, Math.max(room, 60)) * density));
    const side = pixels / density;
    canvas.style.width = side + 'px';
    canvas.style.height = side + 'px';
    if (canvas.width !== pixels) canvas.width = pixels;
    if (canvas.height !== pixels) canvas.height = pixels;
    const onDevice = (v) => Math.round(v * density) / density;
    const left = (shown ? shown.offsetLeft : 0) + Math.max(0, (width - side - borders) / 2);
    const top = (shown ? shown.offsetTop : 0) + Math.max(0, (height - side - borders - bar) / 2);
    frame.style.left = onDevice(left) + 'px';
    frame.style.top = onDevice(top) + 'px';
  }
  window.addEventListener('resize', fitWindow);
  window.addEventListener('orientationchange', fitWindow);
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', fitWindow);
    window.visualViewport.addEventListener('scroll', fitWindow);
  }
  // A change of density alone (the page zoomed, the window moved to another
  // screen) need not resize the viewport.
  let density = null;
  function watchDensity() {
    if (density) density.removeEventListener('change', onDensity);
    density = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    if (density.addEventListener) density.addEventListener('change', onDensity);
  }
  function onDensity() {
    watchDensity();
    fitWindow();
  }
  if (window.matchMedia) watchDensity();

  // What the status line says of the window, for those who follow the page
  // by its announcements: the window open, then the question the program
  // asks once it is closed (its words, as the console shows them).
  let asking = false;
  let windowStatus = '';
  function say(text) {
    windowStatus = text;
    pageStatus.textContent = text;
  }
  function announceQuestion() {
    const text = output.textContent;
    const question = text.slice(text.lastIndexOf('\n') + 1).trim();
    if (question === '') return;
    asking = false;
    say('The window is closed. The console asks: ' + question);
  }
  // Once the user answers, the status line has nothing more to say.
  function answered() {
    asking = false;
    if (windowStatus !== '' && pageStatus.textContent === windowStatus) say('');
  }

  function showFrame(zoomStepDivisor) {
    pinchIn = 1 + 1 / zoomStepDivisor;
    pinchOut = 1 - 1 / zoomStepDivisor;
    frame.hidden = false;
    fitWindow();
    // The on-screen keyboard goes; the keyboard's focus is on the window,
    // from which Tab reaches its Close button.
    if (document.activeElement === input) input.blur();
    frame.focus({ preventScroll: true });
    say('The Tarvennix window is open: the mouse wheel or a pinch zooms, a drag pans, Close ends the run.');
  }
  // What the page still holds for a closed window is gone with it, as a
  // desktop window's messages are; what the program took stays in its queue.
  function hideFrame() {
    frame.hidden = true;
    progress.queued -= events.length - eventHead;
    events = [];
    eventHead = 0;
    fetchEnds = false;
    wheelSum = 0;
    touch = null;
    say('The window is closed.');
    asking = true;
    if (!input.disabled) input.focus({ preventScroll: true });
  }
  closeButton.addEventListener('click', () => push(kEvent.close, 0, 0));

  // A position in the view's units (0 to 600 across the canvas, y down),
  // however large the canvas is shown; outside the canvas too, while a
  // button is held.
  function place(clientX, clientY) {
    const box = canvas.getBoundingClientRect();
    const x = Math.round((clientX - box.left) * 600 / box.width);
    const y = Math.round((clientY - box.top) * 600 / box.height);
    push(kEvent.move, x, y);
  }
  // The mouse and a pen: the canvas captures the pointer while a button is
  // held (pointer events), so that moves and the release outside it still
  // come; presses and releases are the mouse's own events, which every
  // engine gives for each of the five buttons, also while another is held
  // (WebKit gives no pointer event for the side buttons). Their default
  // actions stay away: a selection or a drag of the canvas's picture, the
  // side buttons' going back and forward in the history.
  const isTouch = (event) => event.pointerType === 'touch';  // taken by the touch events below
  canvas.addEventListener('pointerdown', (event) => {
    if (isTouch(event)) return;
    try {
      canvas.setPointerCapture(event.pointerId);
    } catch (error) {
      // a pointer the browser no longer knows: no capture, the rest holds
    }
  });
  canvas.addEventListener('pointermove', (event) => {
    if (!isTouch(event)) place(event.clientX, event.clientY);
  });
  canvas.addEventListener('mousedown', (event) => {
    event.preventDefault();
    place(event.clientX, event.clientY);
    push(kEvent.press, event.button, 0);
  });
  canvas.addEventListener('mouseup', (event) => {
    event.preventDefault();
    place(event.clientX, event.clientY);
    push(kEvent.release, event.button, 0);
  });
  // A pointer the system takes away (a gesture of its own) has no mouseup.
  canvas.addEventListener('pointercancel', (event) => {
    if (!isTouch(event)) push(kEvent.release, Math.max(0, event.button), 0);
  });
  canvas.addEventListener('auxclick', (event) => event.preventDefault());
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  // Each notch goes to the program as a wheel event of its own, +1 or -1:
  // the program zooms once by a factor of delta / 10 + 1 for each event, as
  // the desktop does for each of its messages, so three notches that the
  // browser gives as one event are three steps of 1.1, not one of 1.3.
  function pushNotches(notches) {
    const step = Math.sign(notches);
    for (let n = Math.abs(notches); n > 0; --n) push(kEvent.wheel, step, 0);
  }
  // Wheel: each notch one zoom step. A trackpad sends many small steps;
  // they are summed until they make a notch, and the rest is kept for the
  // next (a change of direction starts the sum afresh; a part of a notch
  // counts for nothing). SFML on the desktop drops any step below a notch.
  let wheelSum = 0;
  // A wheel's notch comes as wheelDeltaY +-120 in every engine, with a step
  // of 40 pixels (Safari, Firefox) to 100 or more (Chrome, Edge); several
  // notches that come together in one event (a browser coalesces quick
  // ones) are counted by wheelDeltaY, or by deltaY at 120 pixels a notch
  // where that says more (Chrome gives a wheelDeltaY of 120 for a step of
  // several). A trackpad's steps are a few pixels each, summed as the
  // engine measures them in wheelDeltaY (120 a notch) where that is less
  // than a notch, or else at 100 pixels a notch (Chrome gives a step of
  // any size a wheelDeltaY of 120; 3 lines, or a page, where the browser
  // counts in those).
  function wheelUnits(event) {
    const pixels = event.deltaMode === WheelEvent.DOM_DELTA_PIXEL;
    if (pixels && Math.abs(event.deltaY) >= 35 && event.wheelDeltaY && event.wheelDeltaY % kNotch === 0) {
      const notches = Math.max(Math.abs(event.wheelDeltaY) / kNotch, Math.round(Math.abs(event.deltaY) / kNotch));
      return Math.sign(event.wheelDeltaY) * notches * kNotch;
    }
    if (pixels && Math.abs(event.wheelDeltaY) < kNotch && event.wheelDeltaY) return event.wheelDeltaY;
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
      pushNotches(notches);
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
    } else if (touches.length >= 2) {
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
      while (touch.distance > 0 && now >= touch.distance * pinchIn) {
        touch.distance *= pinchIn;
        ++notches;
      }
      while (touch.distance > 0 && now <= touch.distance * pinchOut) {
        touch.distance *= pinchOut;
        --notches;
      }
      pushNotches(notches);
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
  // Nothing done on the frame scrolls or zooms the page: its wheel, its
  // touches' moves, Safari's gestures. (A tap on Close stays a click.)
  frame.addEventListener('wheel', (event) => event.preventDefault(), { passive: false });
  frame.addEventListener('touchmove', (event) => event.preventDefault(), { passive: false });
  for (const name of ['gesturestart', 'gesturechange', 'gestureend']) {
    frame.addEventListener(name, (event) => event.preventDefault(), { passive: false });
  }

  // ---- The program --------------------------------------------------------
  const page = {
    hasWebGL,
    showFrame,
    hideFrame,
    takeEvent,
    // A promise kept at the browser's next animation frame: the program's
    // presentation, by which what it drew is shown.
    nextFrame() {
      return new Promise((resolve) => requestAnimationFrame(() => {
        ++progress.frames;
        resolve();
      }));
    },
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
  const simd = hasWasmSimd();
  tightenPolicy(simd);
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
  // version from the site at the next visit (src/editions/web/page/service-worker.js).
  if (document.querySelector('link[rel="manifest"]') && 'serviceWorker' in navigator &&
      window.isSecureContext) {
    // A visit asks at once for a new worker (a new version), whatever the
    // browser's own schedule for that.
    navigator.serviceWorker.register('service-worker.js').then((registration) => registration.update())
      .catch(() => {});
  }
})();
