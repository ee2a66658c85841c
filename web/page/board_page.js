// The board's part of the page, loaded (as page-board.js) only once a board is found:
// sending runs (board_send.js) and the board view, with their texts.
import catalogue from '../../po/page-board.json';
import { startSending } from './board_send.js';
import { startBoardView } from './board_view.js';

// `page`: what the page lends its board (see startSending), and addTexts(catalogue), which
// adds the board's texts to the page's.
export function start(page) {
  page.addTexts(catalogue);
  startSending(page);
  startBoardView(page);
}
