// The page around the game: shows the game's name and a progress bar while the game's code
// and its font load together, hands the keys, the pad and the focus to the game (F11 and
// Alt+Enter toggle full screen instead), puts touch controls beside the picture on touch
// screens, speaks the player's language (Japanese or English), makes the page work offline
// once it has been played, and says in one line on the page why the game cannot start when
// it cannot. The game runs in the worker that loads its files, drawing on the canvas the
// page hands it, so that the page stays free for the player; where the browser cannot do
// that (or from the disk), it runs on the page. Here: the page's texts put in place, and
// what the game tells the page.
'use strict';

import { findBoard } from './board_find.js';
import { control } from './control.js';
import { keepsOwnKeys, tellKeyLabels } from './keys.js';
import { placeBeside, relayout } from './layout.js';
import { keepAlso, keepOffline, script, startLoading } from './loading.js';
import { boardRuns, gameStarted, heardBadRun, heardGoals, heardGoalsOpen, heardResultCode, share, watchRun } from './records.js';
import { addTexts, fail, language, note, say, showInLanguage, switchLanguage, text } from './texts.js';

const canvas = document.getElementById('canvas');
const loading = document.getElementById('loading');
const progress = document.getElementById('progress');
const fullscreenButton = document.getElementById('fullscreen');
const languageButton = document.getElementById('language');

showInLanguage(() => {
  document.documentElement.lang = language;
  document.querySelector('meta[name="description"]').content = text('description');
  progress.setAttribute('aria-label', text('loading'));
  canvas.setAttribute('aria-label', text('game'));
  fullscreenButton.title = text('fullscreenTitle');
  fullscreenButton.setAttribute('aria-label', text('fullscreen'));
  languageButton.textContent = text('otherName');
  languageButton.lang = text('otherLang');
  languageButton.title = text('switchTo');
  languageButton.setAttribute('aria-label', text('switchTo'));
  // (Only the touch buttons: on a touch screen the page's own buttons sit in a pad too.)
  for (const button of document.querySelectorAll('.pad button[data-name]')) {
    button.setAttribute('aria-label', text(button.dataset.name));
  }
  // The two small buttons say what they do, in the chosen language, not the keys they send.
  for (const button of document.querySelectorAll('.pad button.small[data-says]')) {
    button.textContent = text(button.dataset.name);
  }
});

languageButton.addEventListener('click', () => {
  switchLanguage();
  control({ language });
  canvas.focus();
});

function heardFromGame(event) {
  if (event.event === 'started') {
    // The game takes the keys, unless the player is already typing in a box or using a
    // panel that keeps its own keys (the board's, opened while the game was loading).
    if (!keepsOwnKeys(document.activeElement)) canvas.focus();
    tellKeyLabels();
    gameStarted();
  } else if (event.event === 'firstFrame') {
    loading.hidden = true;
    keepOffline();
  } else if (event.event === 'goals') {
    heardGoals(event.found);
  } else if (event.event === 'badRun') {
    heardBadRun(event.why);
  } else if (event.event === 'storeClosed') {
    note(() => text('storeClosed'));
  } else if (event.event === 'resultCode') {
    heardResultCode(event.code);
  } else if (event.event === 'goalsOpen') {
    heardGoalsOpen(event.open);
  } else if (event.event === 'share') {
    share(event.code);
  } else if (event.event === 'openUrl') {
    // The board's page for a run (the game's --board), in a tab that cannot reach this one.
    if (/^https?:\/\//i.test(String(event.url))) window.open(String(event.url), '_blank', 'noopener');
  } else if (event.event === 'ended') {
    say(() => text('ended'));
  } else if (event.event === 'failed') {
    fail(event.why || (() => text('failedStart')));
  }
}

// With a board to send runs to, its part of the page comes (page-board.js); without
// one, nothing of it.
findBoard().then((board) => board && script('page-board.js')).then((loaded) => {
  if (!loaded) return;
  self.tegularisBoardPage.start({ text, addTexts, showInLanguage, canvas, runs: boardRuns, control, placeBeside, watchRun });
  keepAlso('page-board.js');
}).catch((error) => console.error(`tegularis: the board's part of the page did not start (${error && error.message || error})`));

relayout();
if (typeof WebAssembly !== 'object') fail(() => text('noWasm'));
else startLoading(heardFromGame);
window.addEventListener('error', (event) => {
  if (event.target && event.target.tagName === 'SCRIPT') {
    const file = event.target.src.split('/').pop();
    if (file === 'page-board.js') return;  // the game plays on without the board
    fail(() => text('notLoaded', { file }));
  }
}, true);
