// The player's hands on the game: every key by its place on the keyboard (F11 and
// Alt+Enter toggle full screen instead, as the page's button does), the touch buttons beside the picture, which send
// the keys they stand for, and the first pad, for a game in a worker (which sees no pad).
import { control, inWorker } from './control.js';
import { unnote } from './texts.js';

const canvas = document.getElementById('canvas');
const pads = [document.getElementById('pad-left'), document.getElementById('pad-right')];

// --- full screen ----------------------------------------------------------------------
export function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else if (document.documentElement.requestFullscreen) {
    document.documentElement.requestFullscreen().catch(() => {});
  }
  canvas.focus();
}

// --- keys -----------------------------------------------------------------------------
// The page hands the game every key by its place on the keyboard (KeyboardEvent.code).
// F11 and Alt+Enter belong to the page; arrows and space never scroll it (nor the page
// around it, where it is embedded), and Tab and Backspace never move the focus or go back.
const NO_SCROLL = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space', 'Tab', 'Backspace']);
let fromTouch = false;  // while a touch button sends its key: the texts name the touch buttons
let keyPressed = false;  // a key of a keyboard's has gone down
export const anyKeyPressed = () => keyPressed;

// A box typed into (a run's link, a name), or a panel beside the picture that keeps its own
// keys (the board's): what is typed there is not played.
export const keepsOwnKeys = (element) => element instanceof HTMLInputElement ||
  Boolean(element && element.closest && element.closest('[data-own-keys]'));

function onKey(event) {
  if (keepsOwnKeys(event.target)) return;
  // Enter or space on one of the page's buttons, focused from the keyboard, presses it.
  if (event.target instanceof HTMLButtonElement && !event.target.closest('.pad') &&
      ['Enter', 'NumpadEnter', 'Space'].includes(event.code)) return;
  if (event.type === 'keydown') unnote();
  const enter = event.code === 'Enter' || event.code === 'NumpadEnter';
  if (event.code === 'F11' || (enter && event.altKey)) {
    event.preventDefault();
    event.stopImmediatePropagation();
    if (event.type === 'keydown' && !event.repeat) toggleFullscreen();
    return;
  }
  if (NO_SCROLL.has(event.code)) event.preventDefault();
  if (event.type === 'keydown' && !fromTouch) keyPressed = true;
  if (!event.repeat) control({ key: event.code, down: event.type === 'keydown', touch: fromTouch });
}
window.addEventListener('keydown', onKey, true);
window.addEventListener('keyup', onKey, true);
// Away from the page, the game lets go of its keys; hidden, it runs no pass.
window.addEventListener('blur', () => control({ focus: false }));
window.addEventListener('focus', () => control({ focus: true }));
document.addEventListener('visibilitychange', () => control({ hidden: document.hidden }));

// One key going down or up, as the keyboard would send it: the touch controls and the
// page's checks play through here, so they take the same path as real keys.
export function sendKey(code, down) {
  const target = document.activeElement || document.body;
  target.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup',
    { code: code, key: code, bubbles: true, cancelable: true }));
}

// A click or tap on the picture or the black around it gives the game the keys.
document.addEventListener('pointerdown', (event) => {
  unnote();
  if (!event.target.closest('button, input, [data-own-keys]')) canvas.focus();
});

// The labels of the keys the game names (Z, X, G) on the player's keyboard layout.
export function tellKeyLabels() {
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
export function releaseAll() {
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

// --- the pad --------------------------------------------------------------------------
// The first pad plugged in, or null.
export const firstPad = () => {
  try {
    return Array.from(navigator.getGamepads ? navigator.getGamepads() : []).find((p) => p && p.connected !== false) || null;
  } catch { return null; }
};
export const padPlugged = () => firstPad() !== null;

// For a game in a worker: the pad's state, told whenever it changes, each animation frame
// while one is plugged in.
let padWatched = false;
export function watchPad() {
  if (!inWorker() || padWatched) return;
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
