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
  local site=$tls/site.conf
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
$(nginx_conf_main "$tls/nginx.pid" "$tls/logs/error.log" $((client_count * 128 + 1024)) \
    "worker_rlimit_nofile $((client_count * 256 + 2048));")
http {
$(nginx_conf_temp_paths "$servers/tmp/tls-")
    include $site;
}
EOF
}

# The TLS end on a free port; players then use https://127.0.0.1:$tls_port/
# with --ca-file $tls/ca.pem.
start_tls() {
  [[ -s $tls/ca.pem ]] || make_test_ca
  start_nginx_retrying "$tls" "$tls/logs/error.log" tls_pid "the TLS end" tls_new_conf tls_answers
}

tls_new_conf() {
  tls_port=$(random_port)
  write_tls_conf
}

# The origin's token, through this server and the cache.
tls_answers() {
  await_token "$1" "https://127.0.0.1:$tls_port/patch-day-token" "$origin_token" --cacert "$tls/ca.pem" --http2
}

stop_tls() {
  stop_process "$tls_pid"
  tls_pid=""
}
