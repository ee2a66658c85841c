// Where everything goes on the screen: the picture in whole multiples of real pixels,
// centred on black, or with touch controls beside it on a touch screen (a column each side
// in landscape, below it upright, where the picture is fitted to the width); and which
// controls the texts name first.
import { anyKeyPressed, padPlugged, releaseAll, toggleFullscreen } from './keys.js';
import { SCREEN_HEIGHT, SCREEN_WIDTH } from 'tegularis-numbers';

const canvas = document.getElementById('canvas');
const tools = document.getElementById('tools');
const pads = [document.getElementById('pad-left'), document.getElementById('pad-right')];

// Touch controls on a touch screen (a coarse pointer, or from the first touch), unless a
// pad is plugged in.
const SIDE = 184;        // CSS pixels of each column beside the picture (the D-pad and a margin)
const BELOW_MIN = 300;   // CSS pixels kept for the controls below an upright picture
const coarse = window.matchMedia('(pointer: coarse)');
let touched = false;

function place(element, left, top, width, height) {
  Object.assign(element.style, { left: left + 'px', top: top + 'px', width: width + 'px', height: height + 'px' });
}
// The picture in the part of the page (CSS pixels) left for it, placed in the screen's
// real pixels: the canvas holds the game's pixels and the browser scales it, nearest
// pixel, by the largest whole multiple that fits, centred on black (cropped where even
// once is too large); or, fitted, as large as fits.
function placePicture(left, top, width, height, fit) {
  const ratio = window.devicePixelRatio || 1;
  const w = Math.round(width * ratio), h = Math.round(height * ratio);
  let pictureW, pictureH;
  if (!fit) {
    const scale = Math.max(1, Math.min(Math.floor(w / SCREEN_WIDTH), Math.floor(h / SCREEN_HEIGHT)));
    pictureW = SCREEN_WIDTH * scale;
    pictureH = SCREEN_HEIGHT * scale;
  } else if (w * SCREEN_HEIGHT <= h * SCREEN_WIDTH) {
    pictureW = w;
    pictureH = Math.floor(w * SCREEN_HEIGHT / SCREEN_WIDTH);
  } else {
    pictureH = h;
    pictureW = Math.floor(h * SCREEN_WIDTH / SCREEN_HEIGHT);
  }
  const x = Math.round(left * ratio) + Math.trunc((w - pictureW) / 2);
  const y = Math.round(top * ratio) + Math.trunc((h - pictureH) / 2);
  // A transform rather than a size: layout rounds sizes to 1/64 of a CSS pixel, which on
  // a screen of 1.75 real pixels a CSS pixel would stretch a column of the picture.
  canvas.style.transform = `translate(${x / ratio}px, ${y / ratio}px) ` +
    `scale(${pictureW / SCREEN_WIDTH / ratio}, ${pictureH / SCREEN_HEIGHT / ratio})`;
  canvas.style.visibility = 'visible';
}
// A panel open beside the picture (the board's), or null. It takes the right of a wide
// page, where the touch controls and the page's buttons would be, and the lower part of an
// upright one; the picture, fitted where it must, keeps the rest, whole and uncovered.
const PANEL_MAX = 480;   // CSS pixels of the panel's width at most on a wide page
const PANEL_MIN = 320;   // and at least, where the page has that much
let panel = null;
export function placeBeside(element) {
  panel = element;
  laidOut = '';
  relayout();
}
function layoutWithPanel(touch, w, h, ratio) {
  releaseAll();
  for (const pad of pads) pad.hidden = true;
  document.body.appendChild(tools);
  if (w >= h) {
    const width = Math.min(w, PANEL_MAX, Math.max(PANEL_MIN, Math.floor(w * 0.4)));
    place(panel, w - width, 0, width, h);
    placePicture(0, 0, w - width, h, (w - width) * ratio < SCREEN_WIDTH || h * ratio < SCREEN_HEIGHT);
    tools.style.right = `${width + 8}px`;
    tools.hidden = touch;
  } else {
    const pictureH = Math.min(Math.floor(w * SCREEN_HEIGHT / SCREEN_WIDTH), Math.floor(h / 2));
    place(panel, 0, pictureH, w, h - pictureH);
    placePicture(0, 0, w, pictureH, true);
    tools.hidden = true;
  }
}
function layout() {
  const touch = (coarse.matches || touched) && !padPlugged();
  const w = window.innerWidth, h = window.innerHeight;
  const ratio = window.devicePixelRatio || 1;
  document.body.classList.toggle('touch', touch);
  tools.style.right = '';
  tools.hidden = false;
  if (panel) {
    layoutWithPanel(touch, w, h, ratio);
  } else if (!touch) {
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
      placePicture(side, 0, w - 2 * side, h, (w - 2 * side) * ratio < SCREEN_WIDTH || h * ratio < SCREEN_HEIGHT);
    } else {
      const pictureH = Math.max(0, Math.min(Math.floor(w * SCREEN_HEIGHT / SCREEN_WIDTH), h - BELOW_MIN));
      place(pads[0], 0, pictureH, Math.floor(w / 2), h - pictureH);
      place(pads[1], Math.floor(w / 2), pictureH, w - Math.floor(w / 2), h - pictureH);
      placePicture(0, 0, w, pictureH, true);
    }
  }
}
let laidOut = '';
export function relayout() {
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

// The controls the texts name from the start: the touch buttons where the page's only
// pointer is a finger and no key has been pressed (a phone has no keys to name), else
// the keys, until the player uses something else.
export const firstControls = () => coarse.matches && !window.matchMedia('(any-pointer: fine)').matches &&
  !anyKeyPressed() && !padPlugged() ? 'touch' : 'keys';

// Full screen, from the page's button; inside a frame that does not allow it, there is no
// full screen to offer.
const fullscreenButton = document.getElementById('fullscreen');
fullscreenButton.addEventListener('click', toggleFullscreen);
if (document.fullscreenEnabled === false) fullscreenButton.hidden = true;
