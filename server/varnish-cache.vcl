vcl 4.1;

# Varnish (Debian 12: varnish 7.1) in front of an update site's origin, set up
# as a CDN would be: objects kept for ever, the manifest and its signature
# revalidated on every request, download.php passed through uncached.
#
# Copy to /etc/varnish/default.vcl and set the origin's address. Varnish talks
# plain HTTP to the origin (point it at a listener without TLS, on a private
# address) and to its clients; put a TLS terminator in front of it for
# launchers that use https (nginx-tls-to-cache.conf).
#
# Concurrent misses for one URL are coalesced by Varnish itself: the first
# request fetches from the origin, the others wait on it and are served from
# the same fetch as it streams in. A Range request is answered from the whole
# object, which Varnish fetches and keeps (the range is not sent to the
# origin).

backend origin {
    .host = "127.0.0.1";
    .port = "8080";
    .connect_timeout = 5s;
    .first_byte_timeout = 60s;
    .between_bytes_timeout = 60s;
    .max_connections = 256;
}

sub vcl_recv {
    # Batches (POST to download.php) and anything but reads go to the origin.
    if (req.method != "GET" && req.method != "HEAD") {
        return (pass);
    }
    # The cache key is the path alone: no query string, no cookies, and the
    # files are compressed already, so no Accept-Encoding variants either.
    set req.url = regsub(req.url, "\?.*$", "");
    unset req.http.Cookie;
    unset req.http.Authorization;
    unset req.http.Accept-Encoding;
    return (hash);
}

sub vcl_hash {
    hash_data(req.url);
    return (lookup);
}

sub vcl_backend_response {
    # Bytes go out as the origin sent them.
    set beresp.do_gzip = false;
    set beresp.do_gunzip = false;
    set beresp.do_stream = true;
    if (bereq.method == "POST") {
        set beresp.uncacheable = true;
        return (deliver);
    }
    if (beresp.status != 200) {
        # A missing file may appear with the next upload: never kept for long.
        set beresp.ttl = 1s;
        set beresp.grace = 0s;
        set beresp.uncacheable = true;
        return (deliver);
    }
    if (bereq.url ~ "^/objects/") {
        # Content-addressed, never rewritten under the same name: kept until
        # memory runs out, whatever the origin says.
        set beresp.ttl = 365d;
        set beresp.grace = 0s;
        set beresp.keep = 0s;
        return (deliver);
    }
    # files.xml, files.xml.minisig, and a path-named site's files: stored, but
    # expired after a millisecond; the copy kept is used to revalidate
    # (If-None-Match, If-Modified-Since), so an unchanged file costs the
    # origin a 304. Requests that waited on the fetch are served by it. (A ttl
    # of 0 would mark the object dead: neither kept for revalidation nor
    # shared with the waiting requests.)
    set beresp.ttl = 1ms;
    set beresp.grace = 0s;
    set beresp.keep = 7d;
    return (deliver);
}

sub vcl_deliver {
    # Whether the reply came from the cache, for logs and the bench.
    if (obj.hits > 0) {
        set resp.http.X-Cache = "hit";
    } else {
        set resp.http.X-Cache = "miss";
    }
}
