-- wrk's submissions: each request a distinct run, made as board_bench makes them (route
-- n % 20 with the bits of n / 20 in front, as 16 passes idle or holding Left), run n going
-- to thread n % 8 (at most 8 threads): of the 20 x 2^16 such runs, each thread sends 163,840
-- before one comes again. Counts the answers by status; the 201s are the runs accepted.
-- Usage: wrk -s submit.lua URL -- ROUTES_DIR
local threads = {}
local count = 0

function setup(thread)
  assert(count < 8, "submit.lua: at most 8 threads")
  thread:set("number", count)
  count = count + 1
  table.insert(threads, thread)
end

function init(args)
  routes = {}
  for goal = 0, 19 do
    local file = assert(io.open(string.format("%s/goal-%02d.txt", args[1], goal)))
    local text = {}
    for line in file:lines() do
      if line ~= "" and line:sub(1, 1) ~= "#" then table.insert(text, line) end
    end
    file:close()
    routes[goal] = table.concat(text, "\\n") .. "\\n"
  end
  sent = 0
  statuses = {}
  wrk.headers["Content-Type"] = "application/json"
end

function request()
  local n = sent * 8 + number
  sent = sent + 1
  local bits = math.floor(n / 20)
  local prefix = {}
  for pass = 0, 15 do
    prefix[pass + 1] = (math.floor(bits / 2 ^ pass) % 2 == 1) and "left\\n" or ".\\n"
  end
  local player = n % 1000
  local body = string.format('{"run": "%s%s", "name": "runner %d", "key": "%032x"}',
                             table.concat(prefix), routes[n % 20], player, 0xbe4c0000 + player)
  return wrk.format("POST", "/api/runs", nil, body)
end

function response(status, headers, body)
  statuses[status] = (statuses[status] or 0) + 1
end

function done(summary, latency, requests)
  local totals = {}
  for _, thread in ipairs(threads) do
    for status, n in pairs(thread:get("statuses")) do totals[status] = (totals[status] or 0) + n end
  end
  local line = {}
  for status, n in pairs(totals) do table.insert(line, string.format("%dx%d", n, status)) end
  table.sort(line)
  local seconds = summary.duration / 1e6
  io.write(string.format("answers %s; accepted %.0f a second; p50 %.2f ms, p99 %.2f ms\n",
                         table.concat(line, " "), (totals[201] or 0) / seconds,
                         latency:percentile(50) / 1000, latency:percentile(99) / 1000))
end
