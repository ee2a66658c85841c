-- wrk's board reads: GET /api/goals/N for every goal in turn, by score and by time.
local n = 0

function request()
  n = n + 1
  local by = (n % 2 == 0) and "score" or "time"
  return wrk.format("GET", string.format("/api/goals/%d?by=%s", math.floor(n / 2) % 20, by))
end

function done(summary, latency, requests)
  local seconds = summary.duration / 1e6
  local errors = summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.status +
                 summary.errors.timeout
  io.write(string.format("reads %d in %.1f s (%d failed): %.0f a second; p50 %.2f ms, p99 %.2f ms\n",
                         summary.requests, seconds, errors, summary.requests / seconds,
                         latency:percentile(50) / 1000, latency:percentile(99) / 1000))
end
