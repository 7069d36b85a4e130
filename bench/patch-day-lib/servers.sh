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

# The main context of the nginx.conf of an nginx of the bench's own: the user
# root when the bench runs as root, two workers, in the foreground, the pid
# file $1, the error log $2 and $3 connections a worker; a fourth argument is
# one more line of it, after worker_processes.
nginx_conf_main() {
  local user_line=""
  (($(id -u) == 0)) && user_line="user root;"
  echo "$user_line"
  echo "worker_processes 2;"
  [[ -z ${4:-} ]] || echo "$4"
  echo "pid $1;"
  echo "error_log $2;"
  echo "daemon off;"
  echo "events { worker_connections $3; }"
}

# The temp paths of its http block: $1 followed by body, proxy, fastcgi,
# uwsgi and scgi.
nginx_conf_temp_paths() {
  cat <<EOF
    client_body_temp_path ${1}body;
    proxy_temp_path ${1}proxy;
    fastcgi_temp_path ${1}fastcgi;
    uwsgi_temp_path ${1}uwsgi;
    scgi_temp_path ${1}scgi;
EOF
}

# Starts an nginx of the bench's own with the prefix $1 (its nginx.conf there,
# its output appended to nginx.out there) and the error log $2, its pid kept
# in the variable named $3. Up to 20 tries, each on new ports: the function $5,
# given the try's number, picks them and writes the configuration; nginx
# starts; the function $6, given its pid, waits for its token (await_token).
# A try that fails stops its nginx. After the last one, nginx's output and
# error log, and die saying that $4 did not start. The two functions run in
# the caller's scope and may use its locals.
start_nginx_retrying() {
  local prefix=$1 error_log=$2 pid_var=$3 name=$4 new_conf=$5 answers=$6 try pid
  for try in $(seq 20); do
    "$new_conf" "$try"
    nginx -e "$error_log" -c "$prefix/nginx.conf" -p "$prefix" >>"$prefix/nginx.out" 2>&1 &
    pid=$!
    printf -v "$pid_var" %s "$pid"
    "$answers" "$pid" && return 0
    stop_process "$pid"
    printf -v "$pid_var" %s ""
  done
  cat "$prefix/nginx.out" "$error_log" >&2 2>/dev/null || true
  die "$name did not start on 127.0.0.1 (logs above)"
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

# $servers/nginx.conf for an nginx in $servers beside the PHP-FPM of
# start_php_fpm (the upstream update_php of server/nginx-update-site.conf):
# an access log $servers/$1 in the format named $2, which is $3, and the
# server blocks read from stdin.
write_servers_nginx_conf() {
  cp /etc/nginx/fastcgi_params "$servers/fastcgi_params"
  {
    nginx_conf_main "$servers/nginx.pid" "$servers/nginx-error.log" 1024
    echo "http {"
    echo "    log_format $2 '$3';"
    echo "    access_log $servers/$1 $2;"
    nginx_conf_temp_paths "$servers/tmp/"
    echo "    upstream update_php {"
    echo "        server unix:$servers/php-fpm.sock;"
    echo "    }"
    cat
    echo "}"
  } >"$servers/nginx.conf"
}

# nginx's configuration for the web folder $1 on $origin_port: the site's
# locations from server/nginx-update-site.conf, and an access log of every
# reply's status, body bytes and request.
write_origin_conf() {
  local root=$1 token=$2
  # shellcheck disable=SC2016 # nginx's variables
  write_servers_nginx_conf origin.log patch_day '$status $body_bytes_sent $request_method $uri' <<EOF
    server {
        listen 127.0.0.1:$origin_port;
        root $root;
        location = /patch-day-token {
            access_log off;
            return 200 "$token";
        }
        include $repo/server/nginx-update-site.conf;
    }
EOF
}

# nginx serving the web folder $1 on $origin_port (a free one when empty; a
# restart keeps the port), answering /patch-day-token with a token of its own.
start_origin() {
  local root=$1 fixed_port=$origin_port
  origin_token=$RANDOM$RANDOM$RANDOM
  start_nginx_retrying "$servers" "$servers/nginx-error.log" origin_pid nginx origin_new_conf origin_answers
}

# A try of start_origin, with its $root and $fixed_port: a free port, or the
# same port again half a second after a try that failed.
origin_new_conf() {
  if [[ -z $fixed_port ]]; then
    origin_port=$(random_port)
  elif (($1 > 1)); then
    sleep 0.5
  fi
  write_origin_conf "$root" "$origin_token"
}

origin_answers() { await_token "$1" "http://127.0.0.1:$origin_port/patch-day-token" "$origin_token"; }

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
