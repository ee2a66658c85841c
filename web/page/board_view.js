// The board's panel beside the picture, opened from the Board button: a goal's board by
// score or by time (rank, name, total score, rating, clear time, date), the player's own
// row marked, more rows on request, and a Watch button on each that plays the entry's run
// from the title, as its link would; below, the player's name, with its key as a code to
// carry the name to another browser, and a box that takes such a code. While it is open
// the panel keeps the keys; closing it gives them back to the game.
//
// It is part of the board's own script, loaded once a board is found: what it uses of the
// page (its texts, the game's keys, the layout, watching a run) the page lends it at the
// start (startBoardView), so that the page keeps one of each.
import { boardFetch, loadIdentity, onBoardChange, saveIdentity } from './board.js';
import { GOAL_COUNT } from 'tegularis-numbers';
import { GOAL_TITLES, SCORE_BANDS, SECONDS } from 'tegularis-board-texts';

// What the page lends (startBoardView): its texts in the language of the moment, and
//   control(message)     tells the game (control.js);
//   placeBeside(panel)   lays the panel out beside the picture, or none (layout.js);
//   watchRun(code)       watches a run from the title, as its link does (records.js).
let page = null;
const text = (name, values) => page.text(name, values);
// The page's language, as the page sets it on the document.
const language = () => (document.documentElement.lang === 'ja' ? 'ja' : 'en');

const $ = (id) => document.getElementById(id);
const canvas = $('canvas');
const openButton = $('board-open');
const panel = $('board');
const closeButton = $('board-close');
const goalChoice = $('board-goal');
const byButtons = [...panel.querySelectorAll('#board-by button')];
const status = $('board-status');
const table = $('board-table');
const caption = $('board-caption');
const rows = table.tBodies[0];
const moreButton = $('board-more');
const you = $('board-you');
const showKeyButton = $('board-show-key');
const keyPart = $('board-key');
const keyCode = $('board-key-code');
const copyButton = $('board-copy');
const pasteBox = $('board-paste');
const useButton = $('board-use');
const nameStatus = $('board-name-status');

const PAGE_ROWS = 20;            // rows asked for at a time
const FRAMES_PER_SECOND = 60;    // the clear time's play frames in a second, as the game counts them

// --- the game's words -------------------------------------------------------------------
// The goals' titles and the ratings are the game's own, in the page's language; the runs
// of spaces that line them up on the game's picture are one space here.
const spaced = (line) => line.replace(/[\s\u3000]+/g, ' ').trim();
const goalTitle = (id) => spaced(GOAL_TITLES[language()][id]);
export function rating(totalScore) {
  const bands = SCORE_BANDS[language()];
  let found = bands[0];
  for (const band of bands) if (band[0] <= totalScore) found = band;
  return spaced(found[1]);
}
const clearTime = (playFrames) => SECONDS[language()].replace('%d', String(Math.floor(playFrames / FRAMES_PER_SECOND)));
// The day of an entry's date (UTC) where the player is, as the goals screen dates its runs.
function day(date) {
  const when = new Date(date);
  if (Number.isNaN(when.getTime())) return String(date);
  const two = (n) => String(n).padStart(2, '0');
  return `${when.getFullYear()}-${two(when.getMonth() + 1)}-${two(when.getDate())}`;
}

// --- what is shown -----------------------------------------------------------------------
const view = {
  goal: 0,
  by: 'score',
  entries: [],
  players: 0,
  asked: 0,          // the number of the latest request: an answer to an older one is dropped
  state: 'loading',  // 'loading', 'shown', or a function giving the line that says why not
};
let identity = null;

// The name as the board compares names for the player's own row: the board keeps it in
// NFKC, and names that differ only by case are the same name.
const sameName = (a, b) => a.normalize('NFKC').toLowerCase() === b.normalize('NFKC').toLowerCase();

function cell(row, content, className) {
  const td = row.insertCell();
  td.textContent = content;  // a name is text, never markup
  if (className) td.className = className;
  return td;
}
function addRow(entry) {
  const row = rows.insertRow();
  const own = identity !== null && sameName(String(entry.name), identity.name);
  cell(row, String(entry.rank), 'number');
  const name = cell(row, String(entry.name), 'name');
  if (own) {
    row.className = 'own';
    row.setAttribute('aria-current', 'true');
    const mark = document.createElement('span');
    mark.className = 'you';
    mark.textContent = ` ${text('you')}`;
    name.append(mark);
  }
  cell(row, String(entry.total_score), 'number');
  cell(row, rating(Number(entry.total_score)));
  cell(row, clearTime(Number(entry.play_frames)), 'number');
  cell(row, day(entry.date));
  const watch = document.createElement('button');
  watch.type = 'button';
  watch.textContent = text('watch');
  watch.setAttribute('aria-label', text('watchName', { name: String(entry.name) }));
  watch.addEventListener('click', () => watchEntry(entry.id, watch));
  row.insertCell().append(watch);
}

function show() {
  const shown = view.state === 'shown';
  status.textContent = view.state === 'loading' ? text('boardLoading')
    : typeof view.state === 'function' ? view.state()
      : view.entries.length === 0 ? text('boardEmpty') : '';
  status.hidden = status.textContent === '';
  table.hidden = view.entries.length === 0;  // rows shown stay when more could not come
  const players = view.players;
  caption.textContent = text(players === 1 ? 'boardCaptionOne' : 'boardCaption',
    { goal: goalTitle(view.goal), players });
  rows.replaceChildren();
  for (const entry of view.entries) addRow(entry);
  moreButton.hidden = !shown || view.entries.length >= players;
  for (const button of byButtons) button.setAttribute('aria-pressed', String(button.dataset.by === view.by));
  goalChoice.value = String(view.goal);
}

// The sentence the board gave with a refusal, or null.
async function refusal(response) {
  try {
    const body = await response.json();
    return body && typeof body.error === 'string' ? body.error : null;
  } catch { return null; }
}
const unreachable = () => text('boardUnreachable');

// Asks for the rows from `offset` on: from 0, the board afresh; else more after those shown.
async function load(offset = 0) {
  const asked = ++view.asked;
  const { goal, by } = view;
  if (offset === 0) {
    view.entries = [];
    view.state = 'loading';
    show();
  }
  let state = unreachable, answer = null;
  try {
    const response = await boardFetch(`api/goals/${goal}?by=${by}&offset=${offset}&limit=${PAGE_ROWS}`);
    if (response.ok) {
      answer = await response.json();
      state = 'shown';
    } else {
      const why = await refusal(response);
      if (why) state = () => text('boardRefused', { why });
    }
  } catch { /* not reached: said so */ }
  if (asked !== view.asked) return;  // the player has asked for another since
  if (answer && Array.isArray(answer.entries)) {
    view.players = Number(answer.players) || 0;
    // Rows already shown stay; a player who moved since is shown once, where they stand now.
    const seen = new Set(answer.entries.map((entry) => entry.name));
    view.entries = view.entries.filter((entry) => !seen.has(entry.name)).concat(answer.entries);
  } else if (state === 'shown') {
    state = unreachable;  // an answer that is no board's
  }
  view.state = state;
  show();
}

// Watch: the entry's run, fetched with its code, played from the title as its link plays.
async function watchEntry(id, button) {
  button.disabled = true;
  try {
    const response = await boardFetch(`api/runs/${encodeURIComponent(id)}`);
    const why = response.ok ? null : await refusal(response);
    const entry = response.ok ? await response.json() : null;
    if (entry && typeof entry.code === 'string' && entry.code) {
      page.watchRun(entry.code);
      return;
    }
    view.state = why ? () => text('boardRefused', { why }) : unreachable;
  } catch {
    view.state = unreachable;
  } finally {
    button.disabled = false;
  }
  show();
}

// --- the player's name, carried to another browser ---------------------------------------
// A name's code is its key, a colon and the name: a key is hex or base64url, so the first
// colon parts them.
const KEY = /^[0-9A-Za-z_-]{32,64}$/;
const nameCode = ({ name, key }) => `${key}:${name}`;
function readNameCode(code) {
  const at = code.indexOf(':');
  if (at < 0) return null;
  const key = code.slice(0, at).trim();
  const name = code.slice(at + 1).trim().normalize('NFKC');
  if (!KEY.test(key) || name.length === 0 || [...name].length > 16) return null;
  return { name, key };
}
let replacing = null;  // the pasted identity the player must confirm, replacing their own
let nameSaid = null;   // the line under the name, in the language of the moment

function showName() {
  you.textContent = identity ? text('playingAs', { name: identity.name }) : text('noName');
  showKeyButton.hidden = identity === null;
  if (identity === null) keyPart.hidden = true;
  const open = !keyPart.hidden;
  showKeyButton.textContent = text(open ? 'hideKey' : 'showKey');
  showKeyButton.setAttribute('aria-expanded', String(open));
  keyCode.value = identity ? nameCode(identity) : '';
  nameStatus.textContent = nameSaid ? nameSaid() : '';
  nameStatus.hidden = nameStatus.textContent === '';
}
async function readIdentity() {
  try { identity = await loadIdentity(); } catch { identity = null; }
}

showKeyButton.addEventListener('click', () => {
  keyPart.hidden = !keyPart.hidden;
  showName();
  if (!keyPart.hidden) keyCode.select();
});
copyButton.addEventListener('click', () => {
  keyCode.select();
  const said = () => { nameSaid = () => text('copied'); showName(); };
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(keyCode.value).then(said, () => { /* selected: the player copies it */ });
  }
});
async function useName() {
  const pasted = readNameCode(pasteBox.value);
  if (!pasted) {
    nameSaid = () => text('badNameCode');
    showName();
    return;
  }
  // A name of this browser's own is not given up unasked: its key would be lost with it.
  await readIdentity();
  const same = identity && identity.key === pasted.key && identity.name === pasted.name;
  const confirmed = replacing && replacing.key === pasted.key && replacing.name === pasted.name;
  if (identity && !same && !confirmed) {
    replacing = pasted;
    const name = identity.name;
    nameSaid = () => text('replaceName', { name });
    showName();
    return;
  }
  replacing = null;
  try {
    await saveIdentity(pasted);
    identity = pasted;
    nameSaid = () => text('nameSet', { name: pasted.name });
    pasteBox.value = '';
  } catch {
    nameSaid = () => text('storeClosed');
  }
  showName();
  show();  // the player's own rows, under the name now used
}
useButton.addEventListener('click', useName);
pasteBox.addEventListener('keydown', (event) => {
  if (event.key === 'Enter') useName();
});
pasteBox.addEventListener('input', () => { replacing = null; });

// --- open and closed -------------------------------------------------------------------
const isOpen = () => !panel.hidden;
export async function openBoardView(goal) {
  if (Number.isInteger(goal) && goal >= 0 && goal < GOAL_COUNT) view.goal = goal;
  if (!isOpen()) {
    panel.hidden = false;
    openButton.setAttribute('aria-expanded', 'true');
    page.placeBeside(panel);
    page.control({ focus: false });  // the game lets go of what it held; the panel has the keys
    goalChoice.focus();
  }
  load();
  await readIdentity();
  showName();
  show();
}
export function closeBoardView() {
  if (!isOpen()) return;
  panel.hidden = true;
  openButton.setAttribute('aria-expanded', 'false');
  page.placeBeside(null);
  page.control({ focus: true });
  canvas.focus();
}

openButton.addEventListener('click', () => (isOpen() ? closeBoardView() : openBoardView()));
closeButton.addEventListener('click', closeBoardView);
panel.addEventListener('keydown', (event) => {
  if (event.key === 'Escape') {
    event.preventDefault();
    closeBoardView();
  }
});
goalChoice.addEventListener('change', () => {
  view.goal = Number(goalChoice.value);
  load();
});
for (const button of byButtons) {
  button.addEventListener('click', () => {
    if (view.by === button.dataset.by) return;
    view.by = button.dataset.by;
    load();
  });
}
// The focus goes on to the first of the rows added (the button may go with the last).
moreButton.addEventListener('click', async () => {
  const before = view.entries.length;
  await load(before);
  const first = rows.rows[before];
  if (first) first.querySelector('button').focus();
});
// A run sent from this page changes the board, and may have given the player a name.
onBoardChange(() => {
  if (!isOpen()) return;
  readIdentity().then(() => { showName(); load(); });
});

function showTexts() {
  openButton.textContent = text('board');
  openButton.title = text('boardTitle');
  $('board-title').textContent = text('board');
  closeButton.textContent = text('boardClose');
  closeButton.title = text('boardCloseTitle');
  $('board-goal-label').textContent = text('boardGoal');
  goalChoice.replaceChildren(...Array.from({ length: GOAL_COUNT }, (_, id) => new Option(goalTitle(id), String(id))));
  for (const button of byButtons) button.textContent = text(button.dataset.by === 'score' ? 'byScore' : 'byTime');
  $('board-by').setAttribute('aria-label', text('boardTitle'));
  for (const header of table.querySelectorAll('[data-text]')) header.textContent = text(header.dataset.text);
  moreButton.textContent = text('more');
  $('board-name-title').textContent = text('yourName');
  $('board-key-note').textContent = text('keyNote');
  keyCode.setAttribute('aria-label', text('keyCode'));
  copyButton.textContent = text('copy');
  pasteBox.placeholder = text('pasteName');
  pasteBox.setAttribute('aria-label', text('pasteName'));
  useButton.textContent = text('useName');
  show();
  showName();
}

// The goal named by the address the window opens the page at (#send=CODE&goal=N), or null.
export function addressedGoal(hash = location.hash) {
  if (!hash.startsWith('#send=')) return null;
  const goal = new URLSearchParams(hash.slice(1)).get('goal');
  return goal !== null && /^\d+$/.test(goal) && Number(goal) < GOAL_COUNT ? Number(goal) : null;
}

// Once a board is found, with what the page lends (above): the Board button shows, and an
// address that names a goal opens its board at once.
export function startBoardView(lent, goal = addressedGoal()) {
  page = lent;
  page.showInLanguage(showTexts);
  openButton.hidden = false;
  if (goal !== null) openBoardView(goal);
}
