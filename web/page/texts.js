// The page's own words: its catalogue (po/page.json, beside the game's; the board's part of
// the page brings its own, po/page-board.json, and adds it), the language the page speaks
// (Japanese or English: the address, then the player's last choice, then the browser's
// languages) and the one line on the page that says what the page has to say.
import catalogue from '../../po/page.json';

const LANGUAGE_KEY = 'tegularis-language';
const stored = () => { try { return localStorage.getItem(LANGUAGE_KEY); } catch { return null; } };

// ?lang=ja|en wins, then the player's last choice here, then the browser's languages.
function chosenLanguage() {
  const asked = new URLSearchParams(location.search).get('lang');
  if (asked === 'ja' || asked === 'en') return asked;
  const remembered = stored();
  if (remembered === 'ja' || remembered === 'en') return remembered;
  for (const tag of navigator.languages || [navigator.language || '']) {
    const primary = String(tag).toLowerCase().split('-')[0];
    if (primary === 'ja' || primary === 'en') return primary;
  }
  return 'en';
}

export let language = chosenLanguage();

// The text `name` in `lang`, its {placeholders} filled from `values`.
export function textIn(lang, name, values = {}) {
  return catalogue[lang][name].replace(/\{(\w+)\}/g, (_, key) => String(values[key]));
}
export const text = (name, values) => textIn(language, name, values);

// More texts by name, in every language the page speaks (a catalogue as po/page.json is).
export function addTexts(more) {
  for (const lang of Object.keys(catalogue)) Object.assign(catalogue[lang], more[lang]);
}

const listeners = [];
// `show` runs now and whenever the language changes: it puts the texts where they go.
export function showInLanguage(show) {
  listeners.push(show);
  show();
}

// The player's switch to the other language, remembered here (and in the address, where
// it names one: a ?lang= there would undo the switch on the next reload).
export function switchLanguage() {
  language = text('otherLang');
  try { localStorage.setItem(LANGUAGE_KEY, language); } catch { /* not remembered, still switched */ }
  const address = new URL(location.href);
  if (address.searchParams.has('lang')) {
    address.searchParams.set('lang', language);
    try { history.replaceState(history.state, '', address); } catch { /* a sandboxed frame */ }
  }
  for (const show of listeners) show();
}

// --- what the page says ---------------------------------------------------------------
// One line: why the game cannot start or has ended (for good), or a note at the top while
// the game plays on, until the player's next key or tap. Each is a function that gives the
// line in the language of the moment.
const message = document.getElementById('message');
const loading = document.getElementById('loading');
let shown = null;
let failed = false;
showInLanguage(() => { if (shown) message.textContent = shown(); });

export function say(line) {
  shown = line;
  message.textContent = line();
  message.classList.remove('note');
  message.hidden = false;
  loading.hidden = true;
}
export function note(line) {
  if (failed) return;
  shown = line;
  message.textContent = line();
  message.classList.add('note');
  message.hidden = false;
}
export function unnote() {
  if (!message.classList.contains('note')) return;
  message.hidden = true;
  message.classList.remove('note');
  shown = null;
}
// `why` gives the reason in the chosen language (the game's own lines are as it wrote them).
export function fail(why) {
  if (failed) return;
  failed = true;
  say(() => text('cannotStart', { why: typeof why === 'function' ? why() : why }));
}
export const failWith = (error) => fail(error && error.why ? error.why : String(error && error.message || error));

// A file that did not load: in English for the error's message, in the page's language
// for the line.
export function notLoaded(file, status) {
  const name = status ? 'notLoadedStatus' : 'notLoaded';
  const error = new Error(textIn('en', name, { file, status }));
  error.why = () => text(name, { file, status });
  return error;
}
