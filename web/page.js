// The page around the game: shows the game's name and a progress bar while the game's code
// and its font load together, hands the keys, the pad and the focus to the game (F11 and
// Alt+Enter toggle full screen instead), puts touch controls beside the picture on touch
// screens, speaks the player's language (Japanese or English), makes the page work offline
// once it has been played, and says in one line on the page why the game cannot start when
// it cannot. The game runs in the worker that loads its files, drawing on the canvas the
// page hands it, so that the page stays free for the player; where the browser cannot do
// that (or from the disk), it runs on the page.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const progress = document.getElementById('progress');
  const message = document.getElementById('message');
  const fullscreenButton = document.getElementById('fullscreen');
  const languageButton = document.getElementById('language');
  const goalsButton = document.getElementById('goals');
  const shareButton = document.getElementById('share');
  const pasteBox = document.getElementById('paste');
  const tools = document.getElementById('tools');
  const pads = [document.getElementById('pad-left'), document.getElementById('pad-right')];
  let shown = null;  // what the message line says, in the chosen language

  // --- the language -------------------------------------------------------------------
  const TEXTS = {
    en: {
      loading: 'Loading',
      cannotStart: (why) => `TEGULARIS can't start: ${why}`,
      notLoaded: (file, status) => `${file} didn't load` + (status ? ` (HTTP ${status})` : ''),
      noWasm: "this browser can't run WebAssembly",
      failedStart: "the game couldn't start",
      ended: 'The game has ended. Reload the page to play again.',
      fullscreen: 'Full screen', fullscreenTitle: 'Full screen (F11, Alt+Enter)',
      switchTo: 'Switch to Japanese', otherName: '日本語', otherLang: 'ja',
      game: 'TEGULARIS, the game',
      description: 'A small 2D puzzle-platformer: a square runs and jumps through sixteen rooms, ' +
        'takes abilities from coloured blocks and reaches one of several goals.',
      up: 'Up', down: 'Down', left: 'Left', right: 'Right', a: 'A', b: 'B',
      start: 'Start', back: 'Back', giveUp: 'Self-destruct',
      goals: 'Goals', goalsFound: (found, all) => `Goals: ${found} of ${all} found`,
      goalsTitle: 'The goals you have found (Tab)',
      share: 'Share', shareTitle: 'Copy a link to this run', shared: 'Link copied: anyone who opens it watches this run.',
      paste: "Paste a run's link or code to watch it",
      badRun: (why) => `This run can't be watched: ${why}`,
    },
    ja: {
      loading: '読み込み中',
      cannotStart: (why) => `TEGULARIS を起動できません: ${why}`,
      notLoaded: (file, status) => `${file} を読み込めませんでした` + (status ? `(HTTP ${status})` : ''),
      noWasm: 'このブラウザーは WebAssembly を実行できません',
      failedStart: 'ゲームを開始できませんでした',
      ended: 'ゲームを終了しました。もう一度遊ぶにはページを再読み込みしてください。',
      fullscreen: '全画面表示', fullscreenTitle: '全画面表示(F11、Alt+Enter)',
      switchTo: '英語に切り替える', otherName: 'English', otherLang: 'en',
      game: 'TEGULARIS ゲーム画面',
      description: '四角が走って跳んで、16 の部屋を抜けていく小さな 2D パズルアクションゲーム。' +
        '色つきのブロックから能力を受け取り、いくつもあるゴールのどれかを目指します。',
      up: '上', down: '下', left: '左', right: '右', a: 'A', b: 'B',
      start: 'スタート', back: '戻る', giveUp: '自害',
      goals: 'ゴール', goalsFound: (found, all) => `ゴール: ${all} 個中 ${found} 個発見`,
      goalsTitle: '見つけたゴール(Tab)',
      share: '共有', shareTitle: 'このプレイのリンクをコピー', shared: 'リンクをコピーしました。開くとこのプレイを観られます。',
      paste: '観たいプレイのリンクかコードを貼り付け',
      badRun: (why) => `このプレイは再生できません: ${why}`,
    },
  };
  const LANGUAGE_KEY = 'tegularis-language';
  const stored = () => { try { return localStorage.getItem(LANGUAGE_KEY); } catch { return null; } };
  // ?lang=ja|en wins, then the player's last choice here, then the browser's languages.
  function chosenLanguage() {
    const asked = new URLSearchParams(location.search).get('lang');
    if (asked === 'ja' || asked === 'en') return asked;
    const remembered = stored();
    if (remembered === 'ja' || remembered === 'en') return remembered;
    for (const tag of navigator.languages || [navigator.language || '']) {
      const primary = String(tag).toLowerCase().split('-')[0];
      if (primary === 'ja' || primary === 'en') return primary;
    }
    return 'en';
  }
  let language = chosenLanguage();
  let t = TEXTS[language];

  function showLanguage() {
    document.documentElement.lang = language;
    document.querySelector('meta[name="description"]').content = t.description;
    progress.setAttribute('aria-label', t.loading);
    canvas.setAttribute('aria-label', t.game);
    fullscreenButton.title = t.fullscreenTitle;
    fullscreenButton.setAttribute('aria-label', t.fullscreen);
    languageButton.textContent = t.otherName;
    languageButton.lang = t.otherLang;
    languageButton.title = t.switchTo;
    languageButton.setAttribute('aria-label', t.switchTo);
    goalsButton.textContent = t.goals;
    goalsButton.title = t.goalsTitle;
    goalsButton.setAttribute('aria-label', t.goalsFound(goalsFound, GOALS));
    shareButton.textContent = t.share;
    shareButton.title = t.shareTitle;
    pasteBox.placeholder = t.paste;
    pasteBox.setAttribute('aria-label', t.paste);
    for (const button of document.querySelectorAll('.pad button')) {
      button.setAttribute('aria-label', t[button.dataset.name]);
    }
    // The two small buttons say what they do, in the chosen language, not the keys they send.
    for (const button of document.querySelectorAll('.pad button.small[data-says]')) {
      button.textContent = t[button.dataset.name];
    }
    if (shown) message.textContent = shown();
  }

  // What the page tells the game (see game.js): posted to its worker, or straight to it.
  let gameWorker = null;
  function control(message) {
    if (gameWorker) gameWorker.postMessage({ control: message });
    else if (window.Module && Module.control) Module.control(message);
    else if (window.Module) Module.early.push(message);  // the game's code is on its way
  }

  languageButton.addEventListener('click', () => {
    language = t.otherLang;
    t = TEXTS[language];
    try { localStorage.setItem(LANGUAGE_KEY, language); } catch { /* not remembered, still switched */ }
    // A ?lang= in the address would undo the switch on the next reload: it follows too.
    const address = new URL(location.href);
    if (address.searchParams.has('lang')) {
      address.searchParams.set('lang', language);
      try { history.replaceState(history.state, '', address); } catch { /* a sandboxed frame */ }
    }
    showLanguage();
    control({ language });
    canvas.focus();
  });

  // --- the goals found ----------------------------------------------------------------
  // The button opens the goals screen over the paused game, as Tab does; its name says how
  // many goals are found, as the game tells it (at its start and whenever it keeps a run).
  const GOALS = 20;
  let goalsFound = 0;
  let persistenceAsked = false;
  function heardGoals(found) {
    goalsFound = Number(found) || 0;
    goalsButton.setAttribute('aria-label', t.goalsFound(goalsFound, GOALS));
    // Once there is something to keep, the browser is asked not to clear it when short of
    // room (where it can; some ask the player).
    if (goalsFound > 0 && !persistenceAsked && navigator.storage && navigator.storage.persist) {
      persistenceAsked = true;
      navigator.storage.persisted().then((kept) => kept || navigator.storage.persist()).catch(() => {});
    }
  }
  // A finger's tap opens it with the hints of the touch buttons (a click is not a pointer
  // event everywhere, so the finger is seen as it comes down).
  let goalsTapped = false;
  goalsButton.addEventListener('pointerdown', (event) => { goalsTapped = event.pointerType === 'touch'; });
  goalsButton.addEventListener('click', () => {
    control({ goals: true, touch: goalsTapped });
    goalsTapped = false;
    canvas.focus();
  });

  // --- runs as links -------------------------------------------------------------------
  // A link to the page with "#run=" and a run's code watches that run from the title, then
  // hands over to the player. The Share button makes one: of the player's run on its result
  // screen, or (the goals screen open) of the kept run under its cursor, which the game
  // hands over as the C key asks; the paste box, beside it there, opens one.
  const RUN_MARK = '#run=';
  const linkedRun = () => {
    const at = location.hash.indexOf(RUN_MARK);
    if (at !== 0) return '';
    try { return decodeURIComponent(location.hash.slice(RUN_MARK.length)).trim(); } catch { return location.hash.slice(RUN_MARK.length); }
  };
  let resultCode = '';
  let goalsOpen = false;
  function showShare() {
    shareButton.hidden = !resultCode && !goalsOpen;
    pasteBox.hidden = !goalsOpen;
  }
  function share(code) {
    const link = location.origin + location.pathname + location.search + RUN_MARK + code;
    if (navigator.share) {
      navigator.share({ title: 'TEGULARIS', url: link }).catch(() => {});
    } else if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(link).then(() => note(() => t.shared), () => {});
    }
  }
  shareButton.addEventListener('click', () => {
    if (resultCode) {
      share(resultCode);
    } else if (goalsOpen) {
      control({ key: 'KeyC', down: true });
      setTimeout(() => control({ key: 'KeyC', down: false }), 100);
    }
    canvas.focus();
  });
  pasteBox.addEventListener('keydown', (event) => {
    if (event.code !== 'Enter' && event.code !== 'NumpadEnter') return;
    const text = pasteBox.value.trim();
    const at = text.indexOf(RUN_MARK);
    const code = at >= 0 ? text.slice(at + RUN_MARK.length) : text;
    if (!code) return;
    location.hash = RUN_MARK.slice(1) + code;
    location.reload();
  });

  // The labels of the keys the game names (Z, X, G) on the player's keyboard layout.
  function tellKeyLabels() {
    const keyboard = navigator.keyboard;
    if (!keyboard || !keyboard.getLayoutMap) return;
    keyboard.getLayoutMap().then((map) => {
      for (const code of ['KeyZ', 'KeyX', 'KeyG']) {
        const label = map.get(code);
        if (label) control({ keyLabel: code, label });
      }
    }, () => {});
  }
  if (navigator.keyboard && navigator.keyboard.addEventListener) {
    navigator.keyboard.addEventListener('layoutchange', tellKeyLabels);
  }

  // --- what the page says -------------------------------------------------------------
  function say(text) {
    shown = text;
    message.textContent = text();
    message.classList.remove('note');
    message.hidden = false;
    loading.hidden = true;
  }
  // A line at the top while the game plays on, until the player's next key or tap.
  function note(text) {
    if (failed) return;
    shown = text;
    message.textContent = text();
    message.classList.add('note');
    message.hidden = false;
  }
  function unnote() {
    if (!message.classList.contains('note')) return;
    message.hidden = true;
    message.classList.remove('note');
    shown = null;
  }

  let failed = false;
  // `why` gives the reason in the chosen language (the game's own lines are as it wrote them).
  function fail(why) {
    if (failed) return;
    failed = true;
    say(() => t.cannotStart(typeof why === 'function' ? why() : why));
  }
  const failWith = (error) => fail(error && error.why ? error.why : String(error && error.message || error));

  // --- loading ------------------------------------------------------------------------
  // Both downloads started in the page's head, in a worker of their own (loader.js) so that
  // the page stays free; the bar counts their bytes as they come.
  const received = {};  // file -> bytes got and expected (the loader tells both at its start)
  function showProgress() {
    let total = 0, got = 0;
    for (const file of Object.keys(received)) {
      total += received[file].total;
      got += Math.min(received[file].got, received[file].total);
    }
    const fraction = total > 0 ? got / total : 0;
    progress.firstElementChild.style.transform = `scaleX(${fraction})`;
    progress.setAttribute('aria-valuenow', String(Math.round(100 * fraction)));
  }
  function notLoaded(file, status) {
    const error = new Error(TEXTS.en.notLoaded(file, status));
    error.why = () => t.notLoaded(file, status);
    return error;
  }
  const waiting = {};  // file -> how its promise ends
  const arrived = (file) => new Promise((resolve, reject) => { waiting[file] = { resolve, reject }; });
  const compiled = arrived('tegularis.wasm');
  const font = arrived('tegularis-gothic.ttf');
  compiled.catch(() => {});  // reported as they fail
  font.catch(() => {});
  const failAll = (error) => {
    failWith(error);
    for (const file of Object.keys(waiting)) waiting[file].reject(error);
  };
  function hear(message) {
    const file = message.file;
    if (message.game) {
      heardFromGame(message.game);
    } else if (message.worker) {
      startGame(message.worker.canPlay);
    } else if (message.got !== undefined) {
      received[file] = { got: message.got, total: message.total };
      showProgress();
    } else if (message.status !== undefined) {
      failAll(notLoaded(file, message.status));
    } else if (message.error !== undefined) {
      failAll(new Error(message.error));
    } else {
      waiting[file].resolve(message.module || message.bytes);
    }
  }
  // Where the page cannot start a worker, it loads the files itself. Opened from the disk
  // (file://), the browser starts no worker and fetches no file: tegularis-files.js (in the
  // zip only) brings the two files along instead.
  function script(file) {
    return new Promise((resolve, reject) => {
      const element = document.createElement('script');
      element.src = file;
      element.onload = resolve;
      element.onerror = () => reject(notLoaded(file, 0));
      document.head.appendChild(element);
    });
  }
  function fromFilesScript(file) {
    const text = atob(window.tegularisFiles[file]);
    delete window.tegularisFiles[file];
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    const type = file.endsWith('.wasm') ? 'application/wasm' : 'application/octet-stream';
    return new Response(bytes, { headers: { 'Content-Type': type } });
  }
  // loader.js, run as a plain script, brings loadGame along.
  function loadOnPage(scripts, fetchFile) {
    Promise.all(scripts.map(script)).then(() => loadGame(hear, fetchFile)).catch(failAll);
  }
  const loader = window.tegularisLoader;
  // Once the whole page is set up (the game starts when the worker has said it can run it).
  function startLoading() {
    if (location.protocol === 'file:') {
      loadOnPage(['loader.js', 'tegularis-files.js'], fromFilesScript);
      startGame(false);
    } else if (loader) {
      // A worker that fails after it has spoken (it tells what it can at once) ran: the
      // game in it could not go on.
      let ran = loader.said.length > 0;
      const loaderFailed = () => failAll(ran
        ? Object.assign(new Error(TEXTS.en.failedStart), { why: () => t.failedStart }) : notLoaded('loader.js', 0));
      loader.worker.onmessage = (event) => {
        ran = true;
        hear(event.data);
      };
      loader.worker.onerror = loaderFailed;
      for (const said of loader.said.splice(0)) hear(said);
      if (loader.failed) loaderFailed();
    } else {
      loadOnPage(['loader.js'], (file) => fetch(file));
      startGame(false);
    }
  }

  // --- full screen ------------------------------------------------------------------
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
    canvas.focus();
  }
  fullscreenButton.addEventListener('click', toggleFullscreen);
  // Inside a frame that does not allow it, there is no full screen to offer.
  if (document.fullscreenEnabled === false) fullscreenButton.hidden = true;

  // --- keys -------------------------------------------------------------------------
  // The page hands the game every key by its place on the keyboard (KeyboardEvent.code).
  // F11 and Alt+Enter belong to the page; arrows and space never scroll it (nor the page
  // around it, where it is embedded), and Tab and Backspace never move the focus or go back.
  const NO_SCROLL = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space', 'Tab', 'Backspace']);
  function onKey(event) {
    if (event.target === pasteBox) return;  // typed into the box, not played
    if (event.type === 'keydown') unnote();
    const enter = event.code === 'Enter' || event.code === 'NumpadEnter';
    if (event.code === 'F11' || (enter && event.altKey)) {
      event.preventDefault();
      event.stopImmediatePropagation();
      if (event.type === 'keydown' && !event.repeat) toggleFullscreen();
      return;
    }
    if (NO_SCROLL.has(event.code)) event.preventDefault();
    if (!event.repeat) control({ key: event.code, down: event.type === 'keydown', touch: fromTouch });
  }
  window.addEventListener('keydown', onKey, true);
  window.addEventListener('keyup', onKey, true);
  // Away from the page, the game lets go of its keys; hidden, it runs no pass.
  window.addEventListener('blur', () => control({ focus: false }));
  window.addEventListener('focus', () => control({ focus: true }));
  document.addEventListener('visibilitychange', () => control({ hidden: document.hidden }));

  let fromTouch = false;  // while a touch button sends its key: the texts name the touch buttons
  // One key going down or up, as the keyboard would send it: the touch controls and the
  // page's checks play through here, so they take the same path as real keys.
  function sendKey(code, down) {
    const target = document.activeElement || document.body;
    target.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup',
      { code: code, key: code, bubbles: true, cancelable: true }));
  }

  // A click or tap on the picture or the black around it gives the game the keys.
  document.addEventListener('pointerdown', (event) => {
    unnote();
    if (!event.target.closest('button, input')) canvas.focus();
  });

  // --- touch controls -----------------------------------------------------------------
  // Each finger holds the button under it, from the one it came down on: sliding to the
  // next button lets go of the first. A key goes down with the first finger on its button
  // and up with the last. A finger that came down beside every button does nothing.
  const fingers = new Map();  // pointerId -> the button it holds, or null
  const holders = new Map();  // button -> how many fingers hold it
  function hold(button, by) {
    const count = (holders.get(button) || 0) + by;
    holders.set(button, count);
    if (by > 0 ? count === 1 : count === 0) {
      fromTouch = true;
      try { sendKey(button.dataset.code, by > 0); } finally { fromTouch = false; }
    }
    button.classList.toggle('down', count > 0);
  }
  function moveFinger(id, button) {
    const before = fingers.get(id);
    if (before === button) return;
    if (before) hold(before, -1);
    fingers.set(id, button);
    if (button) hold(button, +1);
  }
  function liftFinger(id) {
    if (!fingers.has(id)) return;
    moveFinger(id, null);
    fingers.delete(id);
  }
  function releaseAll() {
    for (const id of [...fingers.keys()]) liftFinger(id);
  }
  const buttonAt = (x, y) => {
    const under = document.elementFromPoint(x, y);
    const button = under && under.closest('.pad button[data-code]');
    return button && !button.closest('[hidden]') ? button : null;
  };
  for (const pad of pads) {
    pad.addEventListener('pointerdown', (event) => {
      if (event.target.closest('input')) return;  // the paste box takes the finger as any box does
      const button = event.target.closest('button[data-code]');
      event.preventDefault();  // no focus, no text selection, no emulated mouse
      if (button) moveFinger(event.pointerId, button);
    });
    pad.addEventListener('pointermove', (event) => {
      if (fingers.has(event.pointerId)) moveFinger(event.pointerId, buttonAt(event.clientX, event.clientY));
    });
    for (const type of ['pointerup', 'pointercancel']) {
      pad.addEventListener(type, (event) => liftFinger(event.pointerId));
    }
  }
  // Lifted, cancelled or not: nothing stays held once the page loses the player.
  window.addEventListener('pointerup', (event) => liftFinger(event.pointerId));
  window.addEventListener('pointercancel', (event) => liftFinger(event.pointerId));
  window.addEventListener('blur', releaseAll);
  document.addEventListener('visibilitychange', () => { if (document.hidden) releaseAll(); });
  document.addEventListener('contextmenu', (event) => {
    if (document.body.classList.contains('touch')) event.preventDefault();
  });

  // --- layout -------------------------------------------------------------------------
  // Touch controls on a touch screen (a coarse pointer, or from the first touch), unless a
  // pad is plugged in. Landscape: a column each side of the picture; upright: below it,
  // where the picture fills the width (fitted rather than whole multiples).
  const SIDE = 184;        // CSS pixels of each column beside the picture (the D-pad and a margin)
  const BELOW_MIN = 300;   // CSS pixels kept for the controls below an upright picture
  const coarse = window.matchMedia('(pointer: coarse)');
  let touched = false;
  // The first pad plugged in, or null.
  const firstPad = () => {
    try {
      return Array.from(navigator.getGamepads ? navigator.getGamepads() : []).find((p) => p && p.connected !== false) || null;
    } catch { return null; }
  };
  const padPlugged = () => firstPad() !== null;
  function place(element, left, top, width, height) {
    Object.assign(element.style, { left: left + 'px', top: top + 'px', width: width + 'px', height: height + 'px' });
  }
  // The picture in the part of the page (CSS pixels) left for it, placed in the screen's
  // real pixels: the canvas holds the game's 640 x 480 pixels and the browser scales it,
  // nearest pixel, by the largest whole multiple that fits, centred on black (cropped where
  // even once is too large); or, fitted, as large as fits.
  function placePicture(left, top, width, height, fit) {
    const ratio = window.devicePixelRatio || 1;
    const w = Math.round(width * ratio), h = Math.round(height * ratio);
    let pictureW, pictureH;
    if (!fit) {
      const scale = Math.max(1, Math.min(Math.floor(w / 640), Math.floor(h / 480)));
      pictureW = 640 * scale;
      pictureH = 480 * scale;
    } else if (w * 480 <= h * 640) {
      pictureW = w;
      pictureH = Math.floor(w * 480 / 640);
    } else {
      pictureH = h;
      pictureW = Math.floor(h * 640 / 480);
    }
    const x = Math.round(left * ratio) + Math.trunc((w - pictureW) / 2);
    const y = Math.round(top * ratio) + Math.trunc((h - pictureH) / 2);
    // A transform rather than a size: layout rounds sizes to 1/64 of a CSS pixel, which on
    // a screen of 1.75 real pixels a CSS pixel would stretch a column of the picture.
    canvas.style.transform = `translate(${x / ratio}px, ${y / ratio}px) scale(${pictureW / 640 / ratio}, ${pictureH / 480 / ratio})`;
    canvas.style.visibility = 'visible';
  }
  function layout() {
    const touch = (coarse.matches || touched) && !padPlugged();
    const w = window.innerWidth, h = window.innerHeight;
    const ratio = window.devicePixelRatio || 1;
    document.body.classList.toggle('touch', touch);
    if (!touch) {
      releaseAll();
      for (const pad of pads) pad.hidden = true;
      document.body.appendChild(tools);
      placePicture(0, 0, w, h, false);
    } else {
      for (const pad of pads) pad.hidden = false;
      document.getElementById('tools-place').appendChild(tools);
      if (w >= h) {
        const side = Math.min(SIDE, Math.floor(w / 4));
        place(pads[0], 0, 0, side, h);
        place(pads[1], w - side, 0, side, h);
        // Too little room for the picture even once: fitted, rather than cropped.
        placePicture(side, 0, w - 2 * side, h, (w - 2 * side) * ratio < 640 || h * ratio < 480);
      } else {
        const pictureH = Math.max(0, Math.min(Math.floor(w * 3 / 4), h - BELOW_MIN));
        place(pads[0], 0, pictureH, Math.floor(w / 2), h - pictureH);
        place(pads[1], Math.floor(w / 2), pictureH, w - Math.floor(w / 2), h - pictureH);
        placePicture(0, 0, w, pictureH, true);
      }
    }
  }
  let laidOut = '';
  function relayout() {
    const key = [window.innerWidth, window.innerHeight, window.devicePixelRatio, coarse.matches, touched, padPlugged()].join();
    if (key !== laidOut) {
      laidOut = key;
      layout();
    }
  }
  window.addEventListener('resize', relayout);
  coarse.addEventListener('change', relayout);
  window.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch' && !touched) {
      touched = true;
      relayout();
    }
  }, true);
  // A pad plugged in while a finger holds a button: the finger lets go, the pad plays.
  window.addEventListener('gamepadconnected', () => { releaseAll(); relayout(); });
  window.addEventListener('gamepaddisconnected', () => setTimeout(relayout, 0));

  // --- offline ------------------------------------------------------------------------
  // Once the game runs, the service worker keeps every file of this release for the next
  // visit (only where browsers allow one: https or localhost, not file://).
  function keepOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch(() => { /* the page still plays, just not offline */ });
  }

  // --- the pad, for a game in a worker (which sees no pad itself) --------------------
  let padWatched = false;
  function watchPad() {
    if (!gameWorker || padWatched) return;
    padWatched = true;
    let sent = 'null';
    const look = () => {
      const pad = firstPad();
      const state = pad && {
        buttons: Array.from(pad.buttons).reduce((bits, b, i) => (i < 32 && b && b.pressed ? bits | (1 << i) : bits), 0),
        x: Number(pad.axes[0]) || 0, y: Number(pad.axes[1]) || 0,
      };
      const said = JSON.stringify(state);
      if (said !== sent) {
        sent = said;
        control({ pad: state });
      }
      if (pad) requestAnimationFrame(look);
      else padWatched = false;
    };
    look();
  }
  window.addEventListener('gamepadconnected', watchPad);

  // --- the game ---------------------------------------------------------------------
  function heardFromGame(event) {
    if (event.event === 'started') {
      canvas.focus();
      tellKeyLabels();
    } else if (event.event === 'firstFrame') {
      loading.hidden = true;
      keepOffline();
    } else if (event.event === 'goals') {
      heardGoals(event.found);
    } else if (event.event === 'badRun') {
      note(() => t.badRun(event.why));
    } else if (event.event === 'resultCode') {
      resultCode = event.code;
      showShare();
    } else if (event.event === 'goalsOpen') {
      goalsOpen = event.open;
      showShare();
    } else if (event.event === 'share') {
      share(event.code);
    } else if (event.event === 'ended') {
      say(() => t.ended);
    } else if (event.event === 'failed') {
      fail(event.why || (() => t.failedStart));
    }
  }
  // In the loader's worker, on the canvas handed over to it, where the browser can (the
  // worker says first whether it can draw and be paced there); else here.
  function startGame(workerCanPlay) {
    if (workerCanPlay && typeof canvas.transferControlToOffscreen === 'function') {
      let offscreen = null;
      try { offscreen = canvas.transferControlToOffscreen(); } catch { /* the game runs on the page */ }
      if (offscreen) {
        gameWorker = loader.worker;
        const start = { canvas: offscreen, language, hidden: document.hidden, watch: linkedRun() };
        if (window.allowPasses !== undefined) start.allowPasses = window.allowPasses;  // the page's checks
        gameWorker.postMessage({ play: start }, [offscreen]);
        watchPad();
        return;
      }
    }
    if (loader) loader.worker.postMessage({ handOver: true });
    window.Module = {
      canvas: canvas,
      arguments: ['--lang', language].concat(linkedRun() ? ['--watch', linkedRun()] : []),
      pageHidden: document.hidden,
      files: { code: compiled, font: font },
      tell: heardFromGame,
      early: [],  // what the page told the game before its code came
      // For the page's checks only.
      sendKey: sendKey,
    };
    script('tegularis.js').catch(failAll);
  }

  showLanguage();
  relayout();
  if (typeof WebAssembly !== 'object') fail(() => t.noWasm);
  else startLoading();
  window.addEventListener('error', (event) => {
    if (event.target && event.target.tagName === 'SCRIPT') {
      const file = event.target.src.split('/').pop();
      fail(() => t.notLoaded(file, 0));
    }
  }, true);
})();
