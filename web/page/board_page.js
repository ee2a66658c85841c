// The board's part of the page, loaded (as page-board.js) only once a board is found:
// sending runs (board_send.js) and the board view.
import { startSending } from './board_send.js';
import { startBoardView } from './board_view.js';

// `page`: what the page lends its board (see startSending).
export function start(page) {
  startSending(page);
  startBoardView(page);
}
