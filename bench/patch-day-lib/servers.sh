# shellcheck shell=bash
# The servers of bench/patch-day, each an instance of its own on 127.0.0.1
# with its configuration, pid and logs in $work/servers: PHP-FPM for
# download.php, nginx as the origin (server/nginx-update-site.conf) and
# Varnish in front of it (server/varnish-cache.vcl). Sourced; uses $repo,
# $work, $cache_mb, die and step from the script. Every process started here
# is a child of the script, its pid kept, and stop_servers ends them.

servers=$work/servers
php_fpm_pid="" origin_pid="" cache_pid=""
origin_port="" cache_port="" origin_token=""
mkdir -p "$servers/tmp" "$servers/varnish"

# Any port from 20000 to 59999; a taken one makes the server exit at once.
random_port() { echo $((20000 + RANDOM % 40000)); }

# Waits up to 10 s for the URL $2 to answer with the token $3 while the
# process $1 runs; more curl options may follow. Fails when the process exits
# or the URL never answers.
await_token() {
  local pid=$1 url=$2 token=$3
  shift 3
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || return 1
    [[ $(curl -s --max-time 2 "$@" "$url" 2>/dev/null) == "$token" ]] && return 0
    sleep 0.1
  done
  return 1
}

# Ends the process $1 (TERM, then KILL after 10 s) and reaps it.
stop_process() {
  local pid=$1
  [[ -n $pid ]] || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# PHP-FPM with a pool of four workers on a socket of its own.
start_php_fpm() {
  local fpm run_as_root=()
  fpm=$(compgen -c php-fpm | sort -V | tail -1)
  [[ -n $fpm ]] || die "php-fpm is missing (scripts/setup installs it)"
  cat >"$servers/php-fpm.conf" <<EOF
[global]
pid = $servers/php-fpm.pid
error_log = $servers/php-fpm.log
daemonize = no
[update]
listen = $servers/php-fpm.sock
pm = static
pm.max_children = 4
EOF
  if (($(id -u) == 0)); then
    echo "user = root" >>"$servers/php-fpm.conf"
    run_as_root=(-R)
  fi
  "$fpm" "${run_as_root[@]}" -F -y "$servers/php-fpm.conf" -p "$servers" >>"$servers/php-fpm.log" 2>&1 &
  php_fpm_pid=$!
  for _ in $(seq 100); do
    [[ -S $servers/php-fpm.sock ]] && return 0
    kill -0 "$php_fpm_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$servers/php-fpm.log" >&2
  die "php-fpm did not start (log above)"
}

# nginx's configuration for the web folder $1 on $origin_port: the site's
# locations from server/nginx-update-site.conf, and an access log of every
# reply's status, body bytes and request.
write_origin_conf() {
  local root=$1 token=$2 user_line=""
  (($(id -u) == 0)) && user_line="user root;"
  cp /etc/nginx/fastcgi_params "$servers/fastcgi_params"
  cat >"$servers/nginx.conf" <<EOF
$user_line
worker_processes 2;
pid $servers/nginx.pid;
error_log $servers/nginx-error.log;
daemon off;
events { worker_connections 1024; }
http {
    log_format patch_day '\$status \$body_bytes_sent \$request_method \$uri';
    access_log $servers/origin.log patch_day;
    client_body_temp_path $servers/tmp/body;
    proxy_temp_path $servers/tmp/proxy;
    fastcgi_temp_path $servers/tmp/fastcgi;
    uwsgi_temp_path $servers/tmp/uwsgi;
    scgi_temp_path $servers/tmp/scgi;
    upstream update_php {
        server unix:$servers/php-fpm.sock;
    }
    server {
        listen 127.0.0.1:$origin_port;
        root $root;
        location = /patch-day-token {
            access_log off;
            return 200 "$token";
        }
        include $repo/server/nginx-update-site.conf;
    }
}
EOF
}

# nginx serving the web folder $1 on $origin_port (a free one when empty; a
# restart keeps the port), answering /patch-day-token with a token of its own.
start_origin() {
  local root=$1 fixed_port=$origin_port
  origin_token=$RANDOM$RANDOM$RANDOM
  for _ in $(seq 20); do
    [[ -n $fixed_port ]] || origin_port=$(random_port)
    write_origin_conf "$root" "$origin_token"
    nginx -e "$servers/nginx-error.log" -c "$servers/nginx.conf" -p "$servers" >>"$servers/nginx.out" 2>&1 &
    origin_pid=$!
    await_token "$origin_pid" "http://127.0.0.1:$origin_port/patch-day-token" "$origin_token" && return 0
    stop_process "$origin_pid"
    origin_pid=""
    [[ -z $fixed_port ]] || sleep 0.5
  done
  cat "$servers/nginx.out" "$servers/nginx-error.log" >&2 2>/dev/null || true
  die "nginx did not start on 127.0.0.1 (logs above)"
}

stop_origin() {
  stop_process "$origin_pid"
  origin_pid=""
}

# Varnish on a free port in front of the origin, with server/varnish-cache.vcl
# pointed at it and $cache_mb MB of memory for objects.
start_cache() {
  local token=$RANDOM$RANDOM
  sed -e "s/\\.host = \"[^\"]*\"/.host = \"127.0.0.1\"/" -e "s/\\.port = \"[^\"]*\"/.port = \"$origin_port\"/" \
    "$repo/server/varnish-cache.vcl" >"$servers/cache.vcl"
  grep -q "\"$origin_port\"" "$servers/cache.vcl" || die "no backend port to set in server/varnish-cache.vcl"
  for _ in $(seq 20); do
    cache_port=$(random_port)
    rm -rf "$servers/varnish"
    mkdir -p "$servers/varnish"
    varnishd -F -j none -n "$servers/varnish" -a "127.0.0.1:$cache_port" -f "$servers/cache.vcl" \
      -s "malloc,${cache_mb}m" -p thread_pool_min=50 >>"$servers/varnish.log" 2>&1 &
    cache_pid=$!
    # The origin's token, through the cache.
    await_token "$cache_pid" "http://127.0.0.1:$cache_port/patch-day-token" "$origin_token" && return 0
    stop_process "$cache_pid"
    cache_pid=""
  done
  cat "$servers/varnish.log" >&2
  die "varnishd did not start on 127.0.0.1 (log above)"
}

stop_cache() {
  stop_process "$cache_pid"
  cache_pid=""
}

# Empties the cache: every object is banned, and the next request for it
# goes to the origin.
empty_cache() { varnishadm -n "$servers/varnish" "ban req.url ~ ." >/dev/null; }

# The value of the Varnish counter $1 (MAIN.cache_hit, ...).
cache_counter() {
  varnishstat -n "$servers/varnish" -1 -f "$1" | awk -v name="$1" '$1 == name { print $2; found = 1 } END { if (!found) print 0 }'
}

# Lines of the origin's access log so far.
origin_lines() { wc -l <"$servers/origin.log" 2>/dev/null || echo 0; }

# Body bytes the origin sent in its log lines after the first $1, and the
# number of those replies with the status $2 (when given).
origin_bytes_since() { tail -n +$(($1 + 1)) "$servers/origin.log" | awk '{ s += $2 } END { printf "%d", s }'; }
origin_status_since() { tail -n +$(($1 + 1)) "$servers/origin.log" | awk -v s="$2" '$1 == s { n++ } END { printf "%d", n }'; }

stop_servers() {
  stop_cache
  stop_origin
  stop_process "$php_fpm_pid"
  php_fpm_pid=""
}
