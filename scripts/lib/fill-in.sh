# shellcheck shell=bash
# Sourced by the scripts that put the downloads together: a file of the tree with its
# placeholders filled, every one of them, or a build that stops and says which.

# fill_in FILE [PLACEHOLDER VALUE]...: FILE's text on standard output with every
# PLACEHOLDER in it replaced by its VALUE, both taken as they stand. Fails, saying so in one
# line, where a PLACEHOLDER stands nowhere in FILE (its value would be lost) or where an
# @NAME@ is left in the text (a placeholder nothing fills).
fill_in() {
  local file=$1 text who=${0##*/}
  shift
  # (The x keeps the file's last line ends, which $(...) would drop.)
  text=$(cat "$file" 2>/dev/null && printf x) || { echo "$who: $file cannot be read" >&2; return 1; }
  text=${text%x}
  while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || { echo "$who: $file: $1 is given no value" >&2; return 1; }
    [[ $text == *"$1"* ]] || { echo "$who: $file has no $1 to fill" >&2; return 1; }
    text=${text//"$1"/"$2"}
    shift 2
  done
  if [[ $text =~ @[A-Z][A-Z0-9_]*@ ]]; then
    echo "$who: $file: ${BASH_REMATCH[0]} is left unfilled" >&2
    return 1
  fi
  printf '%s' "$text"
}
