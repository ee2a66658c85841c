#!/usr/bin/env bash
# The real board on a free port of 127.0.0.1, in a folder of its own: the table of good and
# bad requests (each its status and sentence), every route proven with the replay tool's
# figures, and a SIGTERM that stops it cleanly.
# Usage: api_check.sh TEGULARIS_BOARD TEGULARIS_REPLAY ROUTES_DIR
set -euo pipefail
board=$1 replay=$2 routes=$3
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$board" --listen 127.0.0.1:0 --data "$work/data" --page "$work/page" --rate 1000 >"$work/out" 2>"$work/err" &
pid=$!
mkdir -p "$work/page"
printf '<!doctype html><title>board</title>\n' >"$work/page/index.html"
echo secret >"$work/outside.txt"
ln -s "$work/outside.txt" "$work/page/link.txt"
for _ in $(seq 100); do [ -s "$work/out" ] && break; sleep 0.05; done
first=$(head -n1 "$work/out")
case "$first" in
  "listening on http://127.0.0.1:"*/) ;;
  *) echo "first line: '$first'" >&2; cat "$work/err" >&2; exit 1 ;;
esac
base=${first#listening on }
base=${base%/}

# request METHOD PATH [BODY [HEADER]]: sets status and body.
request() {
  local args=(-s -o "$work/body" -w '%{http_code}' -X "$1" "$base$2")
  if [ $# -ge 3 ]; then args+=(--data-binary "$3" -H 'Content-Type: application/json'); fi
  if [ $# -ge 4 ]; then args+=(-H "$4"); fi
  status=$(curl "${args[@]}")
  body=$(cat "$work/body")
}
# expect WHAT STATUS SENTENCE METHOD PATH [BODY [HEADER]]
expect() {
  local what=$1 want=$2 sentence=$3
  shift 3
  request "$@"
  [ "$status" = "$want" ] || fail "$what: status $status, not $want ($body)"
  if [ -n "$sentence" ]; then
    [ "$body" = "{\"error\":\"$sentence\"}" ] || fail "$what: $body"
  fi
}
field() { python3 -c 'import json,sys; d=json.load(sys.stdin); print(eval("d"+sys.argv[1]))' "$1" <<<"$body"; }

key=0123456789abcdef0123456789abcdef
other_key=fedcba9876543210fedcba9876543210
code3=$("$replay" --link "$routes/goal-03.txt")
code5=$("$replay" --link "$routes/goal-05.txt")
post() { printf '{"run": "%s", "name": "%s", "key": "%s"}' "$1" "$2" "$3"; }

# The table of bad requests.
shape='The body is a JSON object with the texts \"run\", \"name\" and \"key\".'
expect "GET of the runs" 405 "This method is not allowed here." GET /api/runs
expect "DELETE of the goals" 405 "This method is not allowed here." DELETE /api/goals
expect "not JSON" 400 "The body is not JSON." POST /api/runs '{"run": '
expect "an array" 400 "$shape" POST /api/runs '["run"]'
expect "a number for the name" 400 "$shape" POST /api/runs "{\"run\": \"$code3\", \"name\": 7, \"key\": \"$key\"}"
expect "no key" 400 "$shape" POST /api/runs "{\"run\": \"$code3\", \"name\": \"ada\"}"
expect "bad UTF-8" 400 "The body is not UTF-8 text." POST /api/runs "$(printf '{"run": "x", "name": "a\xff", "key": "k"}')"
expect "a control character" 400 "A name holds no control or format characters." POST /api/runs "$(post "$code3" 'a\u0007b' "$key")"
expect "a long name" 400 "A name is 1 to 16 characters." POST /api/runs "$(post "$code3" abcdefghijklmnopq "$key")"
expect "punctuation" 400 'A name holds only letters, digits, spaces, \"-\" and \"_\".' POST /api/runs "$(post "$code3" 'a;b' "$key")"
expect "a trailing space" 400 "A name neither begins nor ends with a space." POST /api/runs "$(post "$code3" 'ab ' "$key")"
expect "a short key" 400 "A key is 32 to 64 characters of hex or base64url." POST /api/runs "$(post "$code3" ada 0123456789abcdef)"
expect "a truncated code" 400 "This run code is cut short." POST /api/runs "$(post "${code3:0:40}" ada "$key")"
expect "a truncated code, in Japanese" 400 "ランのコードが壊れているか、スクリプトではありません。" \
  POST /api/runs "$(post "${code3:0:40}" ada "$key")" 'Accept-Language: ja,en;q=0.5'
expect "no goal" 422 "The run reaches no goal." POST /api/runs "$(post 'enter\n600 right' ada "$key")"
expect "over an hour" 413 "" POST /api/runs "$(post '216001 right' ada "$key")"
expect "a body over 64 KiB" 413 "The body is over 64 KiB." POST /api/runs "$(post "$(head -c 70000 /dev/zero | tr '\0' '.')" ada "$key")"
expect "offset=-1" 400 '\"offset\" is a whole number from 0.' GET '/api/goals/3?offset=-1'
expect "limit=1e9" 400 '\"limit\" is a whole number from 1 to 100.' GET '/api/goals/3?limit=1e9'
expect "by=fastest" 400 '\"by\" is score or time.' GET '/api/goals/3?by=fastest'
expect "goal 20" 404 "There is no such goal." GET /api/goals/20
expect "an unknown path" 404 "There is no such page." GET /api/nothing
expect "an unknown entry" 404 "There is no such entry." GET /api/runs/0123456789abcdef
expect "an unknown player" 404 "There is no such player." GET /api/players/nobody

# The same run: first 201, again 200, under another name 409; a name with another key 403.
expect "a new entry" 201 "" POST /api/runs "$(post "$code3" 'Ａｄａ' "$key")"
id=$(field '["id"]')
[ "$(field '["name"]')" = Ada ] || fail "the name as stored: $body"
[ "$(field '["rank"]["score"]')" = 1 ] || fail "rank: $body"
expect "the same run split otherwise" 200 "" POST /api/runs "$(post "$(sed '/^#/d' "$routes/goal-03.txt" | awk '{print}' ORS='\\n')" ada "$key")"
[ "$(field '["id"]')" = "$id" ] || fail "the same run's id: $body"
expect "under another name" 409 "This run already stands under another name." POST /api/runs "$(post "$code3" bob "$key")"
expect "a look-alike name, another key" 403 "This name belongs to another key." POST /api/runs "$(post "$code5" 'Аda' "$other_key")"
expect "the entry" 200 "" GET "/api/runs/$id"
[ "$(field '["code"]')" = "$code3" ] || fail "the entry's code: $body"
expect "the player" 200 "" GET /api/players/ADA
[ "$(field '["entries"][0]["id"]')" = "$id" ] || fail "the player's bests: $body"
request GET /api/goals
grep -q '"players":1' <<<"$body" || fail "the goals: $body"
headers=$(curl -s -D - -o /dev/null "$base/api/goals/3?by=time&offset=0&limit=100")
grep -qi '^access-control-allow-origin: \*' <<<"$headers" || fail "no CORS on a read: $headers"

# Every route, proven with the replay tool's figures.
for route in "$routes"/goal-*.txt; do
  n=$(basename "$route" .txt)
  if [ "$n" = goal-03 ]; then
    expect "$n" 200 "" GET "/api/runs/$id"  # already in, as Ada's
  else
    expect "$n" 201 "" POST /api/runs "$(post "$("$replay" --link "$route")" "runner" "$key")"
  fi
  python3 - "$body" "$("$replay" --quiet "$route")" "$n" <<'PY' || failures=$((failures + 1))
import json, sys
entry, trace, name = json.loads(sys.argv[1]), json.loads(sys.argv[2]), sys.argv[3]
want = {k: trace[k] for k in ("goal_id", "goal_score", "continues", "play_frames", "total_score")}
want["passes"] = trace["pass"]
got = {k: entry.get(k) for k in want}
if got != want:
    print(f"FAIL: {name}: {got} is not the replay tool's {want}", file=sys.stderr)
    sys.exit(1)
PY
done

# The page, and nothing outside it.
request GET /
[ "$status" = 200 ] && grep -q board <<<"$body" || fail "the page's index: $status"
expect "a link out of the page" 404 "" GET /link.txt
status=$(curl -s -o /dev/null -w '%{http_code}' --path-as-is "$base/../outside.txt")
[ "$status" = 404 ] || fail "a path climbing out: $status"
status=$(curl -s -o /dev/null -w '%{http_code}' "$base/index.html%00.png")
[ "$status" = 404 ] || fail "a NUL in the path: $status"

# SIGTERM stops it, with status 0.
kill -TERM "$pid"
wait "$pid" || fail "the board's exit status after SIGTERM: $?"
pid=
# Nothing of the askers in its output.
if grep -q '127\.0\.0\.1' "$work/err"; then fail "an address in the board's messages"; fi

# --rate: the third submission of a minute from one address is refused, with Retry-After.
: >"$work/out"
"$board" --listen 127.0.0.1:0 --data "$work/data" --rate 2 >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 100); do [ -s "$work/out" ] && break; sleep 0.05; done
base=$(head -n1 "$work/out")
base=${base#listening on }
base=${base%/}
expect "the first of a minute" 400 "" POST /api/runs '[]'
expect "the second" 400 "" POST /api/runs '[]'
expect "the third" 429 "Too many runs from this address this minute; send it again later." POST /api/runs '[]'
headers=$(curl -s -D - -o /dev/null -X POST --data-binary '[]' "$base/api/runs")
grep -qi '^retry-after: [0-9]' <<<"$headers" || fail "no Retry-After on a 429: $headers"
# A page of another origin reads a refusal and its Retry-After too, so it can wait and send again.
grep -qi '^access-control-allow-origin: \*' <<<"$headers" || fail "no CORS on a refusal: $headers"
grep -qi '^access-control-expose-headers: retry-after' <<<"$headers" || fail "Retry-After hidden from other origins: $headers"
expect "reads are not counted" 200 "" GET /api/goals/0
kill -TERM "$pid"
wait "$pid" || fail "the second board's exit status after SIGTERM: $?"
pid=

# --per-address: a third connection at once from one address is refused; once one of the
# others closes, a new one is taken again.
status=0
"$board" --per-address 0 --version >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "--per-address 0 taken: $status"
: >"$work/out"
"$board" --listen 127.0.0.1:0 --data "$work/data" --per-address 2 >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 100); do [ -s "$work/out" ] && break; sleep 0.05; done
base=$(head -n1 "$work/out")
base=${base#listening on }
base=${base%/}
port=${base##*:}
exec 5<>"/dev/tcp/127.0.0.1/$port" 6<>"/dev/tcp/127.0.0.1/$port"
sleep 0.3
status=$(curl -s -o /dev/null -w '%{http_code}' "$base/api/goals/0" || true)
[ "$status" = 000 ] || fail "a third connection from one address was served: $status"
exec 5>&- 6>&-
for _ in $(seq 50); do
  status=$(curl -s -o /dev/null -w '%{http_code}' "$base/api/goals/0" || true)
  [ "$status" = 200 ] && break
  sleep 0.1
done
[ "$status" = 200 ] || fail "no connection taken once the others closed: $status"
kill -TERM "$pid"
wait "$pid" || fail "the third board's exit status after SIGTERM: $?"
pid=

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "all good"
