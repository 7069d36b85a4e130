# shellcheck shell=bash
# The TLS end in front of the cache for bench/patch-day's HTTP/2 mode: a test
# certificate authority and a certificate for 127.0.0.1 made with openssl, and
# an nginx of its own with server/nginx-tls-to-cache.conf pointed at Varnish.
# Sourced after servers.sh; uses $repo, $servers, $cache_port, $client_count,
# die and the helpers of servers.sh.

tls=$servers/tls
tls_pid="" tls_port=""

# A CA (ca.pem) and a certificate for 127.0.0.1 signed by it.
make_test_ca() {
  mkdir -p "$tls/logs"
  {
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=patch-day test CA" \
      -keyout "$tls/ca.key" -out "$tls/ca.pem" &&
      openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
        -keyout "$tls/server.key" -out "$tls/server.csr" &&
      printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' >"$tls/server.ext" &&
      openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" -CAcreateserial \
        -days 2 -extfile "$tls/server.ext" -out "$tls/server.pem"
  } >"$tls/openssl.log" 2>&1 || {
    cat "$tls/openssl.log" >&2
    die "openssl could not make the test certificates (log above)"
  }
}

# server/nginx-tls-to-cache.conf on 127.0.0.1:$tls_port in front of
# $cache_port, with the test certificate and logs of its own.
write_tls_conf() {
  local user_line="" site=$tls/site.conf
  (($(id -u) == 0)) && user_line="user root;"
  sed -e "s|listen 443 ssl http2;|listen 127.0.0.1:$tls_port ssl http2;|" -e '/listen \[::\]:443/d' \
    -e "s|server 127.0.0.1:6081;|server 127.0.0.1:$cache_port;|" \
    -e "s|ssl_certificate [^;]*;|ssl_certificate $tls/server.pem;|" \
    -e "s|ssl_certificate_key [^;]*;|ssl_certificate_key $tls/server.key;|" \
    -e "s|/var/log/nginx/|$tls/logs/|" "$repo/server/nginx-tls-to-cache.conf" >"$site"
  grep -q "127.0.0.1:$tls_port ssl http2" "$site" && grep -q "127.0.0.1:$cache_port;" "$site" &&
    grep -q "$tls/server.key" "$site" || die "server/nginx-tls-to-cache.conf no longer has the lines the bench sets"
  # Every stream a player opens takes a connection of its own to the cache:
  # up to 128 per player (http2_max_concurrent_streams) beside the players'.
  cat >"$tls/nginx.conf" <<EOF
$user_line
worker_processes 2;
worker_rlimit_nofile $((client_count * 256 + 2048));
pid $tls/nginx.pid;
error_log $tls/logs/error.log;
daemon off;
events { worker_connections $((client_count * 128 + 1024)); }
http {
    client_body_temp_path $servers/tmp/tls-body;
    proxy_temp_path $servers/tmp/tls-proxy;
    fastcgi_temp_path $servers/tmp/tls-fastcgi;
    uwsgi_temp_path $servers/tmp/tls-uwsgi;
    scgi_temp_path $servers/tmp/tls-scgi;
    include $site;
}
EOF
}

# The TLS end on a free port; players then use https://127.0.0.1:$tls_port/
# with --ca-file $tls/ca.pem.
start_tls() {
  [[ -s $tls/ca.pem ]] || make_test_ca
  for _ in $(seq 20); do
    tls_port=$(random_port)
    write_tls_conf
    nginx -e "$tls/logs/error.log" -c "$tls/nginx.conf" -p "$tls" >>"$tls/nginx.out" 2>&1 &
    tls_pid=$!
    # The origin's token, through this server and the cache.
    await_token "$tls_pid" "https://127.0.0.1:$tls_port/patch-day-token" "$origin_token" \
      --cacert "$tls/ca.pem" --http2 && return 0
    stop_process "$tls_pid"
    tls_pid=""
  done
  cat "$tls/nginx.out" "$tls/logs/error.log" >&2 2>/dev/null || true
  die "the TLS end did not start on 127.0.0.1 (logs above)"
}

stop_tls() {
  stop_process "$tls_pid"
  tls_pid=""
}
