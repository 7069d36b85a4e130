# shellcheck shell=bash
# Figures of bench/patch-day and their table. Sourced; uses $work,
# $client_count and the helpers of servers.sh and clients.sh.
#
# A run is one mode's phase ("batch:update", "static:chaos-restart", ...);
# its figures go into the arrays below under that key.

declare -A origin_bytes=() origin_304=() served_bytes=() hits=() misses=() passes=() waited=()
declare -A median_ms=() slowest_ms=() in_step=() failed=() wrong=() reports=() notes=()
declare -A publish_ms=()
runs=()

counters=(MAIN.cache_hit MAIN.cache_miss MAIN.s_pass MAIN.busy_sleep MAIN.s_resp_bodybytes)

# The cache's counters and the origin log's length now, for measure_end.
measure_start() {
  local name
  declare -gA counter_start=()
  for name in "${counters[@]}"; do counter_start[$name]=$(cache_counter "$name"); done
  log_start=$(origin_lines)
}

counter_since() { echo $(($(cache_counter "$1") - counter_start[$1])); }

# The figures of the run $1 since measure_start; the players are checked
# against the manifest of the web folder $2 first.
measure_end() {
  local key=$1 median slowest
  runs+=("$key")
  origin_bytes[$key]=$(origin_bytes_since "$log_start")
  origin_304[$key]=$(origin_status_since "$log_start" 304)
  served_bytes[$key]=$(counter_since MAIN.s_resp_bodybytes)
  hits[$key]=$(counter_since MAIN.cache_hit)
  misses[$key]=$(counter_since MAIN.cache_miss)
  passes[$key]=$(counter_since MAIN.s_pass)
  waited[$key]=$(counter_since MAIN.busy_sleep)
  check_clients "$2"
  read -r median slowest < <(client_times)
  median_ms[$key]=$median
  slowest_ms[$key]=$slowest
  in_step[$key]=$(verdict_count in-step)
  failed[$key]=$(verdict_count failed)
  wrong[$key]=$(verdict_count wrong)
  reports[$key]=$(failure_reports)
}

mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1e6 }'; }
seconds() { awk -v t="$1" 'BEGIN { printf "%.1f", t / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
percent() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.0f%%", 100 * a / b; else printf "-" }'; }

# One row of the table for the run $1, labelled $2.
run_row() {
  local key=$1 one
  one=$((served_bytes[$key] / client_count))
  printf '   %-28s %8s %9s %8s %6s %6s %6s %6s %6s %5s %6s %7s %6s %5s %5s\n' "$2" \
    "$(mb "${origin_bytes[$key]}")" "$(mb "${served_bytes[$key]}")" "$(mb "$one")" \
    "$(ratio "${origin_bytes[$key]}" "$one")" "${hits[$key]}" "${misses[$key]}" "${passes[$key]}" \
    "${waited[$key]}" "$(percent "${hits[$key]}" $((hits[$key] + misses[$key])))" "${origin_304[$key]}" \
    "$(seconds "${median_ms[$key]}")" "$(seconds "${slowest_ms[$key]}")" "${in_step[$key]}" \
    "$((failed[$key] + wrong[$key]))"
}

table_header() {
  printf '   %-28s %8s %9s %8s %6s %6s %6s %6s %6s %5s %6s %7s %6s %5s %5s\n' "" \
    "origin" "clients" "1 client" "orig/" "hits" "misses" "passes" "waited" "hit" "304s" "median" "slowest" \
    "ok" "fail"
  printf '   %-28s %8s %9s %8s %6s %6s %6s %6s %6s %5s %6s %7s %6s %5s %5s\n' "" \
    "MB" "MB" "MB" "1 cl." "" "" "" "" "ratio" "" "s" "s" "" ""
}

# What became of the players of the run $1 that did not end in step.
run_outcome() {
  local key=$1
  printf '     %s in step, %s failed (non-zero exit, no wrong file), %s with a wrong or missing file%s\n' \
    "${in_step[$key]}" "${failed[$key]}" "${wrong[$key]}" "${notes[$key]:+ (${notes[$key]})}"
  [[ -z ${reports[$key]} ]] || sed 's/^/       /' <<<"${reports[$key]}"
}
