# shellcheck shell=bash
# The players of bench/patch-day: $client_count update-cli processes, each
# in a folder of its own, started at once against the cache and each stopped
# after $client_timeout seconds. Sourced; uses $work, $jobs, $update_cli,
# $client_count and $client_timeout from the script.
#
# Each client's folder $work/clients/<n>/ holds the game folder (game/), the
# update's output (log), its exit status and milliseconds (result) and, after
# the check, the verdict: "in-step", "failed" (a non-zero exit, no file of
# the game folder with content the manifest does not name) or "wrong" (such a
# file, or a zero exit with files missing).

clients=$work/clients
client_groups=()  # process groups of running clients
client_options=() # more options of update-cli (--ca-file)

# The players' folders, empty.
reset_clients() {
  local i
  rm -rf "$clients"
  for ((i = 1; i <= client_count; i++)); do mkdir -p "$clients/$i/game"; done
}

# One player: update-cli on its folder against the URL $2, timed.
run_client() {
  local dir=$clients/$1 url=$2 start end status=0
  start=$(date +%s%N)
  timeout --kill-after=10 "$client_timeout" "$update_cli" "${client_options[@]}" --dir "$dir/game" "$url" >"$dir/log" 2>&1 || status=$?
  end=$(date +%s%N)
  echo "$status $(((end - start) / 1000000))" >"$dir/result"
}

# Starts every player against the URL $1, each in a process group of its own
# so that stop_clients ends its update-cli too.
start_clients() {
  local i
  rm -f "$clients"/*/result "$clients"/*/verdict
  set -m
  for ((i = 1; i <= client_count; i++)); do
    run_client "$i" "$1" &
    client_groups+=($!)
  done
  set +m
}

wait_clients() {
  local pid
  for pid in "${client_groups[@]}"; do wait "$pid" 2>/dev/null || true; done
  client_groups=()
}

stop_clients() {
  local pid
  for pid in "${client_groups[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  wait_clients
}

# The MD5 list of the manifest of the web folder $1 ("<md5>  <path>" lines,
# "/" between folders), for md5sum -c in a player's folder.
manifest_md5() {
  awk '/<(file|critical) / {
    if (match($0, / path="[^"]*"/)) path = substr($0, RSTART + 7, RLENGTH - 8); else next
    if (match($0, / hash="[0-9a-f]*"/)) hash = substr($0, RSTART + 7, RLENGTH - 8); else next
    gsub(/\\/, "/", path); gsub(/&quot;/, "\"", path); gsub(/&apos;/, "'\''", path)
    gsub(/&lt;/, "<", path); gsub(/&gt;/, ">", path); gsub(/&amp;/, "\\&", path)
    print hash "  " path
  }' "$1/files.xml"
}

# The verdict on player $1 against the MD5 list $2.
check_client() {
  local dir=$clients/$1 status wrong missing verdict
  read -r status _ <"$dir/result"
  (cd "$dir/game" && md5sum --quiet -c "$2" 2>/dev/null) >"$dir/check" || true
  missing=$(grep -c ': FAILED open or read$' "$dir/check" || true)
  wrong=$(grep -c ': FAILED$' "$dir/check" || true)
  if ((wrong > 0 || (status == 0 && missing > 0))); then
    verdict=wrong
  elif ((status == 0)); then
    verdict=in-step
  else
    verdict=failed
  fi
  echo "$verdict $wrong $missing" >"$dir/verdict"
}

# Every player checked against the manifest of the web folder $1, $jobs at a time.
check_clients() {
  local i pids=()
  manifest_md5 "$1" >"$work/expected.md5"
  [[ -s $work/expected.md5 ]] || die "no entries read from $1/files.xml"
  for ((i = 1; i <= client_count; i++)); do
    check_client "$i" "$work/expected.md5" &
    pids+=($!)
    if ((${#pids[@]} >= jobs)); then
      wait "${pids[@]}"
      pids=()
    fi
  done
  ((${#pids[@]} == 0)) || wait "${pids[@]}"
}

# Players with the verdict $1.
verdict_count() { cat "$clients"/*/verdict | awk -v v="$1" '$1 == v { n++ } END { printf "%d", n }'; }

# The median and the highest of the players' times, in ms.
client_times() {
  awk '{ print $2 }' "$clients"/*/result | sort -n |
    awk '{ t[NR] = $1 } END { printf "%d %d\n", t[int((NR + 1) / 2)], t[NR] }'
}

# How the players that did not end with exit status 0 ended: "exit <status>:
# <last line of the report>" (or the time limit that stopped them), counted,
# most frequent first.
failure_reports() {
  local i status
  for ((i = 1; i <= client_count; i++)); do
    read -r status _ <"$clients/$i/result"
    case $status in
      0) ;;
      124 | 137) echo "stopped after the time limit of $client_timeout s" ;;
      *) echo "exit $status: $(grep -v '^[[:space:]]*$' "$clients/$i/log" | tail -1 | cut -c1-100)" ;;
    esac
  done | sort | uniq -c | sort -rn
}
