// What the page tells the game (see game.js for the messages): posted to the worker the
// game runs in, or handed straight to it on the page, or kept until its code has come.
let gameWorker = null;

export const setGameWorker = (worker) => { gameWorker = worker; };
export const inWorker = () => gameWorker !== null;

export function control(message) {
  if (gameWorker) gameWorker.postMessage({ control: message });
  else if (window.Module && Module.control) Module.control(message);
  else if (window.Module) Module.early.push(message);  // the game's code is on its way
}
