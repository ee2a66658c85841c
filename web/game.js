// The game's side of the page, built into tegularis.js: the same wherever the game runs, on
// the page itself or in the worker that loaded its files (to which the page hands its
// canvas). Whoever runs it sets up Module first with
//   canvas     where the picture goes (the page's canvas, or the worker's copy of it);
//   arguments  the command line (--lang CODE, --watch CODE for a link's run,
//              --controls touch where the only pointer is a finger, and --board URL for
//              the board the goals screen opens a run's page on);
//   files      { code, font }: promises of the compiled code and of the font's bytes (a
//              file that fails to load has been reported already, and rejects);
//   tell       hears how the game goes: { event: 'started' }, { event: 'firstFrame' },
//              { event: 'ended' }, { event: 'goals', found } (how many goals the player
//              has found, at the start and whenever the records change),
//              { event: 'badRun', why } (a link's run that cannot be watched: the game's
//              own sentence; the game plays on), { event: 'resultCode', code } (the code of
//              the player's run on the result screen, "" off it), { event: 'goalsOpen',
//              open }, { event: 'share', code } (the goals screen shares a kept run),
//              { event: 'openUrl', url } (the goals screen asks for an address to be opened
//              in a new tab: the board's page for a run, with --board URL), or
//              { event: 'storeClosed' } (a later page's upgrade of the store: this one
//              keeps no more records), or { event: 'failed', why } (why: the game's own
//              line).
// The player's input comes in through Module.control(message); see there.
(function () {
  let lastError = '';
  let fontState = 0;  // 1 in the game's file system, -1 failed to load
  const tell = (event) => Module.tell(event);
  const failed = (why) => tell({ event: 'failed', why: lastError || why || '' });

  Module.print = (line) => console.log(line);
  Module.printErr = (line) => {
    console.error(line);
    lastError = line.replace(/^tegularis: /, '');
  };
  Module.instantiateWasm = (imports, receive) => {
    Module.files.code.then((module) => WebAssembly.instantiate(module, imports)
      .then((instance) => receive(instance, module), (error) => failed(String(error && error.message || error))),
    () => { /* reported by whoever loaded it */ });
    return {};
  };
  // --- the player's records -----------------------------------------------------------
  // The goals found and their kept runs live in the browser's store (IndexedDB: kept across
  // reloads, offline, and a new version of the page), one entry a file of the game's records
  // folder. Before the game starts they are copied into that folder; each file the game then
  // writes, removes or moves aside is copied back at once. Two tabs lose nothing: the game
  // writes files of new names only, and removes only runs it read and beat.
  const RECORDS = '/records';
  const STORE = 'records';
  let store = null;  // the open database, or null: the game plays on without keeping records
  const cannotKeep = (why) => console.error(`tegularis: records cannot be kept in this browser (${why})`);
  const fileName = (name) => typeof name === 'string' && /^[^/]+$/.test(name) && name !== '.' && name !== '..';
  function openStore() {
    return new Promise((resolve, reject) => {
      const request = self.indexedDB.open('tegularis', 1);
      request.onupgradeneeded = () => request.result.createObjectStore(STORE);
      request.onsuccess = () => {
        const db = request.result;
        // A later page that changes the store's shape (or deletes it) waits for every tab
        // holding it open: this one lets go at once, keeps nothing more, and says so.
        db.onversionchange = () => {
          db.close();
          db.released = true;
          if (store === db) store = null;
          tell({ event: 'storeClosed' });
        };
        resolve(db);
      };
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error('blocked by another tab'));
    });
  }
  function readStore(db) {
    return new Promise((resolve, reject) => {
      const files = [];
      const request = db.transaction(STORE, 'readonly').objectStore(STORE).openCursor();
      request.onsuccess = () => {
        const cursor = request.result;
        if (!cursor) return resolve(files);
        files.push({ name: cursor.key, bytes: cursor.value });
        cursor.continue();
      };
      request.onerror = () => reject(request.error);
    });
  }
  function loadRecords() {
    FS.mkdir(RECORDS);
    if (!self.indexedDB) {
      cannotKeep('no IndexedDB');
      return;
    }
    Module.addRunDependency('records');
    openStore().then((db) => readStore(db).then((files) => {
      for (const file of files) {
        if (fileName(file.name) && file.bytes instanceof Uint8Array) FS.writeFile(`${RECORDS}/${file.name}`, file.bytes);
      }
      if (!db.released) store = db;
    })).catch((error) => cannotKeep(String(error && error.message || error)))
      .finally(() => Module.removeRunDependency('records'));
  }
  // The game changed a file of its records' folder: the store follows (transactions on one
  // store run in the order they were made, so the latest change wins).
  let goalsToTell = false;
  Module.recordChanged = (name, path) => {
    if (!fileName(name)) return;
    if (store) {
      let bytes = null;
      try { bytes = FS.readFile(path); } catch { /* gone: removed or moved aside */ }
      try {
        const change = store.transaction(STORE, 'readwrite');
        if (bytes) change.objectStore(STORE).put(bytes, name);
        else change.objectStore(STORE).delete(name);
        change.onerror = () => cannotKeep(String(change.error && change.error.message || change.error));
      } catch (error) {
        cannotKeep(String(error && error.message || error));
      }
    }
    // The count of goals found, once the game's pass is over.
    if (!goalsToTell) {
      goalsToTell = true;
      queueMicrotask(() => {
        goalsToTell = false;
        tellGoals();
      });
    }
  };
  const tellGoals = () => tell({ event: 'goals', found: Module._tegularis_goals_found() });

  // The game opens its window at once and starts in the first frame after the font is in
  // its file system; the records are there before it runs.
  Module.preRun = [() => {
    Module.files.font.then((bytes) => {
      FS.writeFile('/game-font.ttf', new Uint8Array(bytes), { canOwn: true });  // the array is the file's
      fontState = 1;
    }, () => { fontState = -1; });
    loadRecords();
  }];
  Module.fontState = () => fontState;
  Module.onStarted = () => {
    tell({ event: 'started' });
    tellGoals();
  };
  Module.onFirstFrame = () => tell({ event: 'firstFrame' });
  Module.onStartFailed = () => failed('');
  Module.onGameEnd = () => tell({ event: 'ended' });
  Module.onAbort = (what) => failed(String(what));
  Module.onBadRun = (why) => tell({ event: 'badRun', why });
  Module.onResultCode = (code) => tell({ event: 'resultCode', code });
  Module.onGoalsOpen = (open) => tell({ event: 'goalsOpen', open });
  Module.shareRun = (code) => tell({ event: 'share', code });
  Module.openUrl = (url) => tell({ event: 'openUrl', url });

  // KeyboardEvent.code -> SDL's scan code (the USB usage of the key at that place).
  const SCANCODES = { Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46,
    BracketLeft: 47, BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52, Backquote: 53, Comma: 54,
    Period: 55, Slash: 56, CapsLock: 57, PrintScreen: 70, ScrollLock: 71, Pause: 72, Insert: 73, Home: 74,
    PageUp: 75, Delete: 76, End: 77, PageDown: 78, ArrowRight: 79, ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82,
    NumLock: 83, NumpadDivide: 84, NumpadMultiply: 85, NumpadSubtract: 86, NumpadAdd: 87, NumpadEnter: 88,
    Numpad0: 98, NumpadDecimal: 99, IntlBackslash: 100, ContextMenu: 101, Power: 102, NumpadEqual: 103,
    NumpadComma: 133, IntlRo: 135, KanaMode: 136, IntlYen: 137, Convert: 138, NonConvert: 139, Lang5: 148,
    ControlLeft: 224, ShiftLeft: 225, AltLeft: 226, MetaLeft: 227, ControlRight: 228, ShiftRight: 229,
    AltRight: 230, MetaRight: 231 };
  for (let i = 0; i < 26; ++i) SCANCODES['Key' + String.fromCharCode(65 + i)] = 4 + i;
  for (let i = 1; i <= 9; ++i) {
    SCANCODES['Digit' + i] = 29 + i;
    SCANCODES['Numpad' + i] = 88 + i;
  }
  SCANCODES.Digit0 = 39;
  for (let i = 1; i <= 12; ++i) SCANCODES['F' + i] = 57 + i;
  for (let i = 13; i <= 15; ++i) SCANCODES['F' + i] = 91 + i;

  // What the page hands the game, one message at a time:
  //   { key: code, down, touch }  a key (KeyboardEvent.code) going down or up, touch when
  //                           one of the page's touch buttons sent it;
  //   { focus }               the page gaining or losing the player (losing lets go of keys);
  //   { hidden }              the page hidden (no pass runs) or shown again;
  //   { pad }                 the first pad as the page sees it, null when none: { buttons,
  //                           x, y }, bit i of buttons for button i of the standard layout
  //                           (only where the game cannot see the pad itself: a worker);
  //   { language }            the texts' language from the next frame on ("ja", "en");
  //   { keyLabel: code, label }  what the player's layout prints on the key at that place;
  //   { goals: true, touch }  opens the goals screen, as Tab does (the page's Goals button;
  //                           touch when a finger tapped it).
  // Until the game runs, all but `hidden` wait (with what the page told before this code
  // came, in Module.early).
  let waiting = Array.isArray(Module.early) ? Module.early : [];
  function apply(message) {
    if (message.hidden !== undefined) {
      Module.pageHidden = Boolean(message.hidden);
    } else if (message.key !== undefined) {
      const scancode = SCANCODES[message.key];
      if (scancode) Module._tegularis_key(scancode, message.down ? 1 : 0, message.touch ? 1 : 0);
    } else if (message.focus !== undefined) {
      Module._tegularis_focus(message.focus ? 1 : 0);
    } else if (message.pad !== undefined) {
      const pad = message.pad;
      Module._tegularis_pad(pad ? 1 : 0, pad ? pad.buttons >>> 0 : 0, pad ? Number(pad.x) || 0 : 0, pad ? Number(pad.y) || 0 : 0);
    } else if (message.language !== undefined) {
      Module.ccall('tegularis_set_language', null, ['string'], [String(message.language)]);
    } else if (message.keyLabel !== undefined) {
      Module.ccall('tegularis_set_key_label', null, ['string', 'string'], [String(message.keyLabel), String(message.label)]);
    } else if (message.goals !== undefined) {
      Module._tegularis_open_goals(message.touch ? 1 : 0);
    }
  }
  Module.control = (message) => {
    if (message.hidden !== undefined || !waiting) apply(message);
    else waiting.push(message);
  };
  Module.postRun = [() => {
    const early = waiting;
    waiting = null;
    for (const message of early) apply(message);
  }];
})();
