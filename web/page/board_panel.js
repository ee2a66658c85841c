// The board's panel (the goals' boards, and the player's name to carry to another browser)
// and the button that opens it, made when the board's part of the page starts: a page with
// no board carries none of it. board_view.js puts in their words and runs them.
const tools = document.getElementById('tools');

const openButton = document.createElement('button');
openButton.id = 'board-open';
openButton.type = 'button';
openButton.hidden = true;
openButton.setAttribute('aria-controls', 'board');
openButton.setAttribute('aria-expanded', 'false');
tools.insertBefore(openButton, document.getElementById('goals'));

const panel = document.createElement('section');
panel.id = 'board';
panel.hidden = true;
panel.dataset.ownKeys = '';
panel.setAttribute('aria-labelledby', 'board-title');
panel.innerHTML = `
  <div id="board-head"><h2 id="board-title"></h2><button id="board-close" type="button"></button></div>
  <div class="line">
    <label for="board-goal" class="unseen" id="board-goal-label"></label><select id="board-goal"></select>
  </div>
  <div class="line" role="group" id="board-by">
    <button type="button" data-by="score" aria-pressed="true"></button><button type="button" data-by="time" aria-pressed="false"></button>
  </div>
  <p id="board-status" role="status"></p>
  <table id="board-table" hidden>
    <caption id="board-caption"></caption>
    <thead><tr>
      <th scope="col" class="number" data-text="rank"></th><th scope="col" data-text="name"></th>
      <th scope="col" class="number" data-text="totalScore"></th><th scope="col" data-text="rating"></th>
      <th scope="col" class="number" data-text="clearTime"></th><th scope="col" data-text="date"></th>
      <th scope="col"><span class="unseen" data-text="watchColumn"></span></th>
    </tr></thead>
    <tbody></tbody>
  </table>
  <div class="line"><button id="board-more" type="button" hidden></button></div>
  <h3 id="board-name-title"></h3>
  <p id="board-you"></p>
  <div class="line"><button id="board-show-key" type="button" hidden aria-expanded="false" aria-controls="board-key"></button></div>
  <div id="board-key" hidden>
    <p id="board-key-note"></p>
    <div class="line grow"><input id="board-key-code" type="text" readonly spellcheck="false" autocomplete="off"><button id="board-copy" type="button"></button></div>
  </div>
  <div class="line grow"><input id="board-paste" type="text" spellcheck="false" autocomplete="off"><button id="board-use" type="button"></button></div>
  <p id="board-name-status" role="status"></p>`;
document.getElementById('message').before(panel);

// Beside the picture (placed by the page), it scrolls on its own. On a phone held upright,
// the rows in smaller type and Watch as its sign alone (its name, for those who hear it,
// says whose run it plays).
const style = document.createElement('style');
style.textContent = `
    #board { position: fixed; box-sizing: border-box; overflow-y: auto; overscroll-behavior: contain;
             touch-action: pan-x pan-y; user-select: text; -webkit-user-select: text; padding: 12px;
             background: #111; color: #ddd; border-left: 1px solid #444; font: 14px sans-serif; }
    #board h2, #board h3 { margin: 0; font-size: 16px; color: #fff; }
    #board h3 { margin-top: 20px; font-size: 15px; }
    #board p { margin: 8px 0; }
    #board button, #board select, #board input { min-height: 36px; box-sizing: border-box; border: 1px solid #666;
                    border-radius: 4px; background: #222; color: #eee; font: 14px sans-serif; padding: 0 10px; }
    #board input { width: 100%; min-width: 0; font-family: monospace; }
    #board button { cursor: pointer; }
    #board button[aria-pressed="true"] { background: #eee; color: #111; }
    #board :focus-visible { outline: 2px solid #8cf; outline-offset: 1px; }
    #board .line { display: flex; gap: 8px; align-items: center; flex-wrap: wrap; margin-top: 10px; }
    #board .line.grow > :first-child { flex: 1 1 12em; min-width: 0; }
    #board-head { display: flex; justify-content: space-between; align-items: center; gap: 8px; }
    #board-goal { flex: 1 1 12em; min-width: 0; }
    #board table { width: 100%; border-collapse: collapse; margin-top: 10px; table-layout: auto; }
    #board caption { text-align: left; padding-bottom: 4px; color: #bbb; }
    #board th, #board td { padding: 4px 3px; border-bottom: 1px solid #333; text-align: left; vertical-align: middle; }
    #board th { font-weight: normal; color: #aaa; font-size: 12px; }
    #board th.number { text-align: right; }
    #board td.number { text-align: right; white-space: nowrap; }
    #board td.name { overflow-wrap: anywhere; word-break: break-word; }
    #board td.name .you { color: #8cf; white-space: nowrap; }
    #board tr.own td { background: #1d2a36; color: #fff; }
    #board td button { min-height: 32px; padding: 0 8px; }
    @media (max-width: 600px) {
      #board table { font-size: 13px; }
      #board th, #board td { padding: 4px 2px; }
      #board td button { font-size: 0; padding: 0 6px; }
      #board td button::before { content: "\\25B6"; font-size: 14px; }
    }
    body.touch #board button, body.touch #board select, body.touch #board input { min-height: 44px; }
    body.touch #board td button { min-height: 40px; }
    .unseen { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); white-space: nowrap; }`;
document.head.append(style);
