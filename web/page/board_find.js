// The board the page sends runs to and shows: the one at the page's own address when its
// API answers there (a page served by tegularis-board --page), else the one the page was
// built for (scripts/web's TEGULARIS_BOARD_URL), else none, and then nothing of the board
// shows. Only this part is in page.js; the rest of the board's code comes once one is found.
//
// It may be joined into more than one of the page's files (page.js and page-board.js):
// what it keeps lives on the window, so every copy sees the same board and listeners.

// Filled in by scripts/web: the board's address, ending in '/', or '' for none.
const BUILT_BOARD = '@BOARD_URL@';
// A board found at the page's own address, remembered for a start without the network.
const HERE_KEY = 'tegularis-board-here';

export const shared = self.tegularisBoardShared || (self.tegularisBoardShared = { found: null, listeners: [] });

async function lookForBoard() {
  const here = new URL('./', location.href).href;
  if (location.protocol === 'http:' || location.protocol === 'https:') {
    let remembered = null;
    try { remembered = localStorage.getItem(HERE_KEY); } catch { /* none */ }
    let marked = null;  // null: not reached
    try {
      // A board marks the page's files it serves; only then is its API asked (elsewhere
      // that would be a request answered 404, an error in the console, at every start).
      marked = (await fetch(here, { method: 'HEAD', cache: 'no-store' })).headers.has('Tegularis-Board');
      if (marked) {
        const response = await fetch(new URL('api/goals', here), { cache: 'no-store', headers: { Accept: 'application/json' } });
        const body = response.ok ? await response.json() : null;
        if (body && Array.isArray(body.goals)) {
          try { localStorage.setItem(HERE_KEY, here); } catch { /* found again next time */ }
          return here;
        }
      }
    } catch { /* not reached, or not a board's answer */ }
    // Offline, or its API not answering for now, the board found here before is the board
    // (what waits for it goes once it answers).
    if (remembered === here && marked !== false) return here;
    if (remembered === here) {
      try { localStorage.removeItem(HERE_KEY); } catch { /* asked again next time */ }
    }
  }
  return BUILT_BOARD || null;
}

// The board's address (ending in '/'), or null; looked for once.
export function findBoard() {
  if (!shared.found) shared.found = lookForBoard();
  return shared.found;
}
