// Sending a run to the board: the "Send to board" button, on the result screen of the
// player's own run, in the goals screen (the kept run under its cursor) and for a run the
// window handed over in the address (#send=CODE&goal=N, sent only when the player clicks);
// the name asked for the first time, with a key made once; and what came back in one line.
// Every run sent waits in the records store until the board has answered it: offline, or
// told to wait (503, 429), it goes again later (after the board's Retry-After, once the
// page is online, at the latest on the page's next start); the board answers a run it
// already has with the same entry, so sending twice is harmless. A refusal that sending
// again cannot mend is said once and the run dropped.
import { boardChanged, boardFetch, findBoard, IDENTITY, inStore, newKey } from './board.js';

const WAITING = 'board/waiting/';     // + an id: { board, run, name, key, after, tries }
const FINAL = new Set([400, 403, 409, 413, 422]);
const AGAIN_MS = 60000;               // when the board says nothing better: a minute
const UNREACHED_MS = 10000;           // the board not reached, the browser online: at first
const UNREACHED_MAX_MS = 600000;      // and at most
const LINE_MS = 12000;                // how long a line stays

let page;            // what the page lends: text, showInLanguage, runs, canvas
let board = null;
let button, line, form, field;
let resultCode = '', goalsOpen = false;
let offered = '';    // the run's code from the address, until sent

// --- where runs and the name wait --------------------------------------------------
// The records store, or, in a browser that gives the page none (some private windows),
// this page's memory, for as long as it is open.
const memory = new Map();
const memoryStore = {
  get: (key) => ({ result: memory.get(key) }),
  put: (value, key) => ({ result: memory.set(key, value) && key }),
  delete: (key) => ({ result: memory.delete(key) && undefined }),
  getAllKeys: (range) => ({ result: [...memory.keys()].filter((key) => range.includes(key)).sort() }),
};
let noStore = false;
async function kept(mode, use) {
  if (!noStore) {
    try {
      return await inStore(mode, use);
    } catch (error) {
      noStore = true;
      console.error(`tegularis: runs for the board wait only while this page is open (${error && error.message || error})`);
    }
  }
  const request = use(memoryStore);
  return request ? request.result : undefined;
}
const keepIdentity = (identity) => kept('readwrite', (store) => store.put(identity, IDENTITY));

// --- the run to send --------------------------------------------------------------------
const SEND_MARK = '#send=';
// (What follows the code, '&goal=N', is for the board view.)
function offeredRun() {
  if (!location.hash.startsWith(SEND_MARK)) return '';
  const code = location.hash.slice(SEND_MARK.length).split('&')[0];
  try { return decodeURIComponent(code).trim(); } catch { return code; }
}
// The address the window opened, once its run is sent: the page without it.
function forgetOffer() {
  offered = '';
  if (!location.hash.startsWith(SEND_MARK)) return;
  try { history.replaceState(history.state, '', location.pathname + location.search); } catch { /* a sandboxed frame */ }
}

// --- what the page shows ----------------------------------------------------------------
let said = null;  // the line, as a function of the language of the moment
let lineTimer = 0;
// `stays`: until the next line, else for a while.
function say(what, stays = false) {
  said = what;
  line.textContent = what();
  line.hidden = false;
  clearTimeout(lineTimer);
  if (!stays) lineTimer = setTimeout(() => { line.hidden = true; said = null; }, LINE_MS);
}
function showButton() {
  button.hidden = !(resultCode || goalsOpen || offered) || !form.hidden;
}

function build() {
  button = document.createElement('button');
  button.id = 'send';
  button.type = 'button';
  button.hidden = true;
  document.getElementById('tools').prepend(button);

  line = document.createElement('p');
  line.id = 'board-said';
  line.setAttribute('role', 'status');
  line.hidden = true;

  form = document.createElement('form');
  form.id = 'board-name';
  form.hidden = true;
  form.innerHTML = '<label for="board-name-field"></label><input id="board-name-field" type="text" ' +
    'autocomplete="nickname" spellcheck="false" maxlength="64" required aria-describedby="board-name-rules">' +
    '<p id="board-name-rules"></p><div><button type="submit"></button><button type="button" value="cancel"></button></div>';
  field = form.querySelector('input');
  document.body.append(line, form);

  const style = document.createElement('style');
  style.textContent = `
    #board-said { position: fixed; left: 8px; bottom: 44px; max-width: calc(100vw - 16px); margin: 0;
                  padding: 4px 8px; box-sizing: border-box; border-radius: 4px; background: rgba(0, 0, 0, 0.8);
                  color: #ddd; font: 14px sans-serif; user-select: text; -webkit-user-select: text; }
    #board-name { position: fixed; left: 50%; top: 50%; transform: translate(-50%, -50%); width: min(22em, 90vw);
                  box-sizing: border-box; padding: 16px; border: 1px solid #444; border-radius: 6px;
                  background: #111; color: #ddd; font: 14px sans-serif; display: flex; flex-direction: column; gap: 8px;
                  user-select: text; -webkit-user-select: text; touch-action: auto; }
    #board-name input { height: 32px; padding: 0 6px; border: 1px solid #666; border-radius: 4px;
                        background: #000; color: #fff; font: 16px sans-serif; }
    #board-name p { margin: 0; color: #bbb; font-size: 13px; }
    #board-name div { display: flex; gap: 8px; justify-content: flex-end; }
    #board-name button { min-height: 32px; min-width: 48px; padding: 0 10px; border: 1px solid #666;
                         border-radius: 4px; background: #222; color: #ddd; font: 14px sans-serif; cursor: pointer; }
    body.touch #board-name button, body.touch #board-name input { min-height: 48px; }
    body.touch #board-said { top: 8px; bottom: auto; }`;
  document.head.append(style);

  page.showInLanguage(() => {
    button.textContent = page.text('send');
    button.title = page.text('sendTitle');
    form.setAttribute('aria-label', page.text('nameTitle'));
    form.querySelector('label').textContent = page.text('nameLabel');
    form.querySelector('#board-name-rules').textContent = page.text('nameRules');
    form.querySelector('button[type=submit]').textContent = page.text('nameSend');
    form.querySelector('button[value=cancel]').textContent = page.text('nameCancel');
    if (said) line.textContent = said();
  });
  button.addEventListener('click', sendChosen);
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    named(field.value.trim());
  });
  form.querySelector('button[value=cancel]').addEventListener('click', () => closeForm(null));
  form.addEventListener('keydown', (event) => { if (event.key === 'Escape') closeForm(null); });
  form.addEventListener('pointerdown', (event) => event.stopPropagation());  // the field keeps the focus
}

// --- the player's name, asked the first time -----------------------------------------
let whenNamed = null;  // the send waiting for a name
function askName() {
  return new Promise((resolve) => {
    whenNamed = resolve;
    form.hidden = false;
    showButton();
    field.focus();
  });
}
function closeForm(identity) {
  form.hidden = true;
  showButton();
  page.canvas.focus();
  if (whenNamed) whenNamed(identity);
  whenNamed = null;
}
// The key is made once, with the first name, and kept with it; a name the board refused
// (another player's) is asked for again, the key kept.
async function named(name) {
  if (!name) return;
  const before = await storedIdentity();
  const identity = { name, key: before && before.key ? before.key : newKey() };
  await keepIdentity(identity);
  closeForm(identity);
}
async function storedIdentity() {
  const value = await kept('readonly', (store) => store.get(IDENTITY));
  return value && typeof value.key === 'string' ? value : null;
}

// --- sending --------------------------------------------------------------------------
function codeToSend() {
  if (resultCode) return Promise.resolve(resultCode);
  if (goalsOpen) return page.runs.keptRun();  // the run under the goals screen's cursor
  return Promise.resolve(offered);
}
async function sendChosen() {
  const fromOffer = !resultCode && !goalsOpen;
  const run = await codeToSend();
  if (!run) return;
  let identity = await storedIdentity();
  if (!identity || !identity.name) identity = await askName();
  if (!identity) return;
  const id = `${WAITING}${Date.now()}-${Math.random().toString(36).slice(2, 10)}`;
  await kept('readwrite', (store) => store.put({ board, run, name: identity.name, key: identity.key, after: 0 }, id));
  if (fromOffer) forgetOffer();
  showButton();
  fresh.add(id);
  say(() => (navigator.onLine ? page.text('sending') : page.text('sendLater')), true);
  page.canvas.focus();
  sendWaiting();
}

const rankLine = (entry, players) => () => {
  const values = { score: entry.rank.score, time: entry.rank.time, players };
  return players ? page.text('ranked', values) : page.text('rankedAlone', values);
};
async function answered(entry) {
  // How many play that goal, for the line.
  let players = 0;
  try {
    const response = await boardFetch(`api/goals/${Number(entry.goal_id)}?by=score&limit=1`);
    if (response.ok) players = Number((await response.json()).players) || 0;
  } catch { /* the line without it */ }
  if (entry.rank) say(rankLine(entry, players));
  boardChanged(entry);
}

// One waiting run to the board: true when it is done with (answered or dropped).
async function sendOne(id, waiting) {
  let response;
  try {
    // Its body as plain text: a simple request, which a board at another address takes
    // without a preflight (it answers none).
    response = await boardFetch('api/runs', {
      method: 'POST',
      body: JSON.stringify({ run: waiting.run, name: waiting.name, key: waiting.key }),
    });
  } catch {
    if (fresh.delete(id)) say(() => page.text('sendLater'));
    // Not reached: once online, or later, and later each time it is not.
    waiting.tries = (waiting.tries || 0) + 1;
    waiting.after = Date.now() + Math.min(UNREACHED_MS * 2 ** (waiting.tries - 1), UNREACHED_MAX_MS);
    await kept('readwrite', (store) => store.put(waiting, id));
    return false;
  }
  fresh.delete(id);
  let body = null;
  try { body = await response.json(); } catch { /* not the board's JSON */ }
  const identity = await storedIdentity();
  const ours = identity && identity.name === waiting.name && identity.key === waiting.key;
  if (response.status === 200 || response.status === 201) {
    await kept('readwrite', (store) => {
      store.delete(id);
      if (ours && !identity.taken) store.put({ ...identity, taken: true }, IDENTITY);  // the name is ours on the board
    });
    if (body) answered(body);
    return true;
  }
  if (FINAL.has(response.status)) {
    await kept('readwrite', (store) => store.delete(id));
    // The name is another player's, or (never taken yet) not a name the board takes: the
    // next send asks for one again, with the same key.
    if (ours && (response.status === 403 || (response.status === 400 && !identity.taken))) {
      await keepIdentity({ name: '', key: identity.key });
    }
    const sentence = body && typeof body.error === 'string' ? body.error : `HTTP ${response.status}`;
    say(() => page.text('refused', { why: sentence }));
    return true;
  }
  // 429, 503 (or the board failing otherwise): again after what it asks.
  say(() => page.text('sendLater'));
  const seconds = Number(response.headers.get('Retry-After'));
  waiting.after = Date.now() + (seconds > 0 ? seconds * 1000 : AGAIN_MS);
  await kept('readwrite', (store) => store.put(waiting, id));
  return false;
}

const fresh = new Set();  // the runs the player has just sent, not yet tried
let sending = false, again = false, timer = 0;
async function sendWaiting() {
  if (sending) {
    again = true;
    return;
  }
  sending = true;
  clearTimeout(timer);
  try {
    do {
      again = false;
      if (!navigator.onLine) break;  // the 'online' event sends what waits
      const ids = await kept('readonly', (store) => store.getAllKeys(IDBKeyRange.bound(WAITING, WAITING + '\uffff')));
      let next = Infinity;
      for (const id of ids) {
        const waiting = await kept('readonly', (store) => store.get(id));
        if (!waiting || waiting.board !== board) continue;
        if (waiting.after > Date.now()) {
          next = Math.min(next, waiting.after);
          continue;
        }
        if (!(await sendOne(id, waiting))) next = Math.min(next, waiting.after);
      }
      // What still waits goes when it may (the 'online' event sends it sooner).
      clearTimeout(timer);
      if (next !== Infinity) timer = setTimeout(sendWaiting, Math.max(1000, Math.min(next - Date.now(), UNREACHED_MAX_MS)));
    } while (again);
  } catch (error) {
    console.error(`tegularis: runs for the board did not go (${error && error.message || error})`);
  } finally {
    sending = false;
  }
}

// --- from the page --------------------------------------------------------------------
// `lent`: { text, showInLanguage, canvas, runs: { hear(listener), keptRun() } }, where
// runs.hear tells { resultCode, goalsOpen } now and whenever either changes.
export async function startSending(lent) {
  page = lent;
  board = await findBoard();
  if (!board) return;
  build();
  offered = offeredRun();
  if (offered) say(() => page.text('offered'), true);
  page.runs.hear((runs) => {
    resultCode = runs.resultCode;
    goalsOpen = runs.goalsOpen;
    showButton();
  });
  window.addEventListener('online', sendWaiting);
  sendWaiting();
}
