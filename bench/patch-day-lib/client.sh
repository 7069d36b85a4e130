# shellcheck shell=bash
# The synthetic game client of bench/patch-day at version 1 and version 2.
# Sourced; uses $work, $client_mb, $small_files and die from the script.
#
# Every file is a slice of a 64 MB pool of 256 KB blocks, 64 KB from
# /dev/urandom and 192 KB of numbered text lines (bench/run's data: it
# compresses to about a quarter). Version 1 has 60% of its size in large files
# of about 40 MB (each .zst above the 9,437,184 bytes that make a file come by
# a GET of its own) and the rest in small files of 4-64 KB; version 2 overwrites 1%
# of each large file in four places and the first KB of 5% of the small files
# with random bytes, removes five small files and adds five.

pool_blocks=256
pool_bytes=$((pool_blocks * 262144))

make_pool() {
  local i
  head -c $((pool_blocks * 65536)) /dev/urandom >"$work/random"
  seq -f 'record %09.0f: stone_wall_03.dds lod=2 mip=4 flags=0x1f zone=north/keep/inner owner=world' \
    1 600000 >"$work/text"
  for ((i = 0; i < pool_blocks; i++)); do
    dd if="$work/random" bs=64K skip=$i count=1 status=none
    dd if="$work/text" bs=192K skip=$i count=1 status=none
  done >"$work/pool"
  rm "$work/random" "$work/text"
}

# Version 1's plan: "size offset path" lines, from a fixed seed.
client_plan() {
  awk -v n="$small_files" -v total=$((client_mb * 1000000)) -v pool="$pool_bytes" 'BEGIN {
    srand(5)
    large = int(0.6 * total / 40e6 + 0.5); if (large < 1) large = 1
    for (i = 0; i < large; i++) {
      size = int(0.6 * total / large * (0.95 + rand() * 0.1))
      if (size > 44e6) size = 44e6
      printf "%d %d large/pack%02d.pak\n", size, int(rand() * (pool - size)), i
    }
    for (i = 0; i < n; i++) { w[i] = 4e3 + rand() * 60e3; rest += w[i] }
    for (i = 0; i < n; i++) {
      size = int(w[i] * 0.4 * total / rest); if (size < 1) size = 1
      printf "%d %d small/s%02d/f%05d.dat\n", size, int(rand() * (pool - size)), int(i / 100), i
    }
  }'
}

# What version 2 changes in the plan $1: edits ("offset bytes path"), removed
# paths and the plan of the added files, in $work/changes/.
client_changes() {
  mkdir -p "$work/changes"
  awk -v pool="$pool_bytes" -v step=$((small_files / 6 + 1)) \
    -v removed="$work/changes/removed" -v added="$work/changes/added.plan" '
    BEGIN { srand(6) }
    $3 ~ /^large\// {
      piece = int($1 / 400)
      for (k = 0; k < 4; k++) printf "%d %d %s\n", int(($1 - piece) * (k + rand()) / 4), piece, $3
      next
    }
    { small++ }
    rand() < 0.05 { printf "0 %d %s\n", ($1 < 1024 ? $1 : 1024), $3; next }
    small % step == 0 && gone < 5 { print $3 >removed; gone++ }
    END {
      for (i = 0; i < 5; i++) {
        size = int(4e3 + rand() * 60e3)
        printf "%d %d new/f%02d.dat\n", size, int(rand() * (pool - size)), i >added
      }
    }' "$1" >"$work/changes/edits"
}

# Writes the files of the plan $1 under the folder $2.
write_client() {
  local plan=$1 root=$2 size offset path
  mkdir -p "$root"
  awk '{ sub(/\/[^\/]*$/, "", $3); print $3 }' "$plan" | sort -u | (cd "$root" && xargs mkdir -p)
  while read -r size offset path; do
    dd if="$work/pool" of="$root/$path" bs=1M iflag=skip_bytes,count_bytes \
      skip="$offset" count="$size" status=none
  done <"$plan"
}

# Turns the copy $1 of version 1 into version 2.
apply_changes() {
  local root=$1 offset bytes path
  while read -r offset bytes path; do
    head -c "$bytes" /dev/urandom |
      dd of="$root/$path" bs=64K oflag=seek_bytes seek="$offset" conv=notrunc status=none
  done <"$work/changes/edits"
  (cd "$root" && xargs rm) <"$work/changes/removed"
  write_client "$work/changes/added.plan" "$root"
}

# Version 1 in $work/v1 and version 2 in $work/v2. The copy keeps the
# modification times, so make-manifest recompresses only what changed.
make_clients() {
  client_plan >"$work/v1.plan"
  client_changes "$work/v1.plan"
  write_client "$work/v1.plan" "$work/v1"
  cp -a "$work/v1" "$work/v2"
  apply_changes "$work/v2"
}

# Total bytes of the files under the folder $1.
folder_bytes() { find "$1" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%d", s }'; }
