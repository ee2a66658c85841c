// The player's goals and runs beyond the game's picture: the Goals button, which counts
// the goals found and opens the goals screen; runs as links (#run= and a run's code),
// watched from the address, shared from the Share button and opened from the paste box.
import { control } from './control.js';
import { GOAL_COUNT } from 'tegularis-numbers';
import { note, showInLanguage, text } from './texts.js';

const canvas = document.getElementById('canvas');
const goalsButton = document.getElementById('goals');
const shareButton = document.getElementById('share');
const pasteBox = document.getElementById('paste');

// --- the goals found ----------------------------------------------------------------
// The button opens the goals screen over the paused game, as Tab does; its name says how
// many goals are found, as the game tells it (at its start and whenever it keeps a run).
let goalsFound = 0;
let persistenceAsked = false;
const nameGoalsButton = () => goalsButton.setAttribute('aria-label', text('goalsFound', { found: goalsFound, all: GOAL_COUNT }));
showInLanguage(() => {
  goalsButton.textContent = text('goals');
  goalsButton.title = text('goalsTitle');
  nameGoalsButton();
  shareButton.textContent = text('share');
  shareButton.title = text('shareTitle');
  pasteBox.placeholder = text('paste');
  pasteBox.setAttribute('aria-label', text('paste'));
});
export function heardGoals(found) {
  goalsFound = Number(found) || 0;
  nameGoalsButton();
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
export const linkedRun = () => {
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
// The board's code, once loaded, hears of the runs on screen and asks for the kept one.
let boardHears = () => {};
let keptRunWanted = null;
function showRuns() {
  showShare();
  boardHears({ resultCode, goalsOpen });
}
export function heardResultCode(code) {
  resultCode = code;
  showRuns();
}
export function heardGoalsOpen(open) {
  goalsOpen = open;
  showRuns();
}
export const boardRuns = {
  hear(listener) {
    boardHears = listener;
    listener({ resultCode, goalsOpen });
  },
  // The code of the kept run under the goals screen's cursor, as the C key hands it
  // over; '' when there is none (a goal not found yet).
  keptRun() {
    if (keptRunWanted) keptRunWanted('');
    return new Promise((resolve) => {
      const done = (code) => {
        clearTimeout(timer);
        keptRunWanted = null;
        resolve(code);
      };
      const timer = setTimeout(() => done(''), 1000);
      keptRunWanted = done;
      pressC();
    });
  },
};
const pressC = () => {
  control({ key: 'KeyC', down: true });
  setTimeout(() => control({ key: 'KeyC', down: false }), 100);
};
export function share(code) {
  if (keptRunWanted) return keptRunWanted(code);
  const link = location.origin + location.pathname + location.search + RUN_MARK + code;
  if (navigator.share) {
    navigator.share({ title: 'TEGULARIS', url: link }).catch(() => {});
  } else if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(link).then(() => note(() => text('shared')), () => {});
  }
}
shareButton.addEventListener('click', () => {
  if (resultCode) {
    share(resultCode);
  } else if (goalsOpen) {
    pressC();
  }
  canvas.focus();
});
// Watches a run's code from the title, as its link would: the page loads again with it.
export function watchRun(code) {
  // The new fragment loads the page again (below); the same one, already there, cannot.
  if (location.hash === RUN_MARK + code) location.reload();
  else location.hash = RUN_MARK.slice(1) + code;
}
pasteBox.addEventListener('keydown', (event) => {
  if (event.code !== 'Enter' && event.code !== 'NumpadEnter') return;
  const pasted = pasteBox.value.trim();
  const at = pasted.indexOf(RUN_MARK);
  const code = at >= 0 ? pasted.slice(at + RUN_MARK.length) : pasted;
  if (code) watchRun(code);
});
// A run's link opened in this tab (pasted into the address bar, or from the paste box)
// changes only the fragment: the page loads again, to watch it (or refuse it) as a fresh
// load of the link would.
window.addEventListener('hashchange', () => {
  if (linkedRun()) location.reload();
});
// Once the game watches the link's run, its code leaves the address, so that a reload or
// a bookmark starts the game rather than the run again (a code the game refused stays,
// for the player to mend).
let runRefused = false;
export function heardBadRun(why) {
  runRefused = true;
  note(() => text('badRun', { why }));
}
export function gameStarted() {
  if (!linkedRun() || runRefused) return;
  try {
    history.replaceState(history.state, '', location.pathname + location.search);
  } catch { /* a sandboxed frame: the address keeps it */ }
}
