# shellcheck shell=bash
# The servers of bench/small-files, each an instance of its own on 127.0.0.1
# with its configuration, pid and logs in $work/servers, and the CPU time
# they use. Sourced after bench/patch-day-lib/servers.sh (PHP-FPM,
# stop_process, await_token, random_port, write_servers_nginx_conf,
# start_nginx_retrying) and tls.sh (make_test_ca); uses
# $repo, $work, $site_path, $site_static, die and step from the script.
#
# One nginx with three listeners, each a server block that includes
# server/nginx-update-site.conf:
#   $batch_port   plain HTTP/1.1, the path-named site, download.php by PHP-FPM;
#   $static_port  plain HTTP/1.1, the static site;
#   $h2_port      https and HTTP/2, the static site, the test CA's certificate
#                 (the TLS lines of server/nginx-origin.conf).
# And php -S on $php_port serving the path-named site, download.php included.

nginx_pid="" php_pid=""
batch_port="" static_port="" h2_port="" php_port=""
nginx_token=""

write_nginx_conf() {
  # shellcheck disable=SC2016 # nginx's variables
  write_servers_nginx_conf access.log small_files \
    '$server_port $status $body_bytes_sent $request_method $server_protocol $connection' <<EOF
    server {
        listen 127.0.0.1:$batch_port;
        root $site_path;
        location = /small-files-token { access_log off; return 200 "$nginx_token"; }
        include $repo/server/nginx-update-site.conf;
    }
    server {
        listen 127.0.0.1:$static_port;
        root $site_static;
        location = /small-files-token { access_log off; return 200 "$nginx_token"; }
        include $repo/server/nginx-update-site.conf;
    }
    server {
        listen 127.0.0.1:$h2_port ssl http2;
        ssl_certificate $tls/server.pem;
        ssl_certificate_key $tls/server.key;
        ssl_protocols TLSv1.2 TLSv1.3;
        ssl_session_cache shared:small_files_tls:10m;
        http2_max_concurrent_streams 128;
        root $site_static;
        location = /small-files-token { access_log off; return 200 "$nginx_token"; }
        include $repo/server/nginx-update-site.conf;
    }
EOF
}

# nginx on three free ports; each listener must answer with the token.
start_nginx() {
  [[ -s $tls/ca.pem ]] || make_test_ca
  nginx_token=$RANDOM$RANDOM$RANDOM
  start_nginx_retrying "$servers" "$servers/nginx-error.log" nginx_pid nginx nginx_new_conf nginx_answers
}

nginx_new_conf() {
  batch_port=$(random_port) static_port=$(random_port) h2_port=$(random_port)
  write_nginx_conf
}

nginx_answers() {
  await_token "$1" "http://127.0.0.1:$batch_port/small-files-token" "$nginx_token" &&
    await_token "$1" "http://127.0.0.1:$static_port/small-files-token" "$nginx_token" &&
    await_token "$1" "https://127.0.0.1:$h2_port/small-files-token" "$nginx_token" \
      --cacert "$tls/ca.pem" --http2
}

# PHP's built-in server (one process, as bench/run uses it) on a free port,
# serving the path-named site; a token file shows that the server is ours.
start_php_builtin() {
  local token=$RANDOM$RANDOM$RANDOM
  echo "$token" >"$site_path/small-files-token.txt"
  for _ in $(seq 20); do
    php_port=$(random_port)
    php -S "127.0.0.1:$php_port" -t "$site_path" >"$servers/php-builtin.log" 2>&1 &
    php_pid=$!
    await_token "$php_pid" "http://127.0.0.1:$php_port/small-files-token.txt" "$token" && return 0
    stop_process "$php_pid"
    php_pid=""
  done
  cat "$servers/php-builtin.log" >&2
  die "php -S did not start on 127.0.0.1 (log above)"
}

start_all_servers() {
  start_php_fpm
  start_nginx
  start_php_builtin
}

stop_all_servers() {
  stop_process "$php_pid"
  php_pid=""
  stop_process "$nginx_pid"
  nginx_pid=""
  stop_process "$php_fpm_pid"
  php_fpm_pid=""
}

# Clock ticks (user + system) used so far by the processes $@ and their
# children: nginx's master and its workers, PHP-FPM's master and its pool.
cpu_ticks() {
  local pid stat fields total=0
  for pid in "$@" $(ps -o pid= --ppid "$(tr ' ' , <<<"$*")" || true); do
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || continue
    # Fields after the command name, which may hold spaces: state is the
    # first, utime the 12th, stime the 13th.
    read -ra fields <<<"${stat##*) }"
    total=$((total + fields[11] + fields[12]))
  done
  echo "$total"
}

# Lines of nginx's access log so far, and what the lines after the first $1
# say about the listener on port $2: "requests body-bytes connections protocols".
access_lines() { wc -l <"$servers/access.log" 2>/dev/null || echo 0; }
access_since() {
  tail -n +$(($1 + 1)) "$servers/access.log" | awk -v port="$2" '
    $1 == port { n++; bytes += $3; protocol[$5] = 1; if (!seen[$6]++) connections++ }
    END {
      for (p in protocol) list = list (list ? "," : "") p
      printf "%d %d %d %s\n", n, bytes, connections, (list ? list : "-")
    }'
}

# Requests php -S has logged so far.
php_builtin_requests() { grep -c '\]: [A-Z]* /' "$servers/php-builtin.log" || true; }
