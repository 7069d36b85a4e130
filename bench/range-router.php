<?php
// Router of the bench's php -S. php -S alone ignores range requests; this
// serves them for .bz2 files, with an ETag that If-Range is checked against,
// as web servers in front of a game's files do. A request path written into
// cut-once.txt of the document root has its next reply cut at 90% of the
// file (the connection closes early). Body bytes sent by this router are
// added up in sent.log. Everything else goes to php -S as before.

declare(strict_types=1);

$root = $_SERVER['DOCUMENT_ROOT'];
$path = rawurldecode((string)parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH));
$file = $root . $path;
if ($_SERVER['REQUEST_METHOD'] !== 'GET' || !str_ends_with($path, '.bz2') || !is_file($file)) {
    return false;
}
$cutFile = $root . '/cut-once.txt';
$cut = is_file($cutFile) && trim((string)file_get_contents($cutFile)) === $path;
$range = $_SERVER['HTTP_RANGE'] ?? '';
if ($range === '' && !$cut) {
    return false;
}

$size = filesize($file);
$etag = '"' . $size . '-' . filemtime($file) . '"';
$start = 0;
$ifRange = $_SERVER['HTTP_IF_RANGE'] ?? $etag;
if (preg_match('/^bytes=(\d+)-$/', $range, $match) === 1 && $ifRange === $etag && (int)$match[1] < $size) {
    $start = (int)$match[1];
}
$end = $size;
if ($cut) {
    unlink($cutFile);
    $end = intdiv($size * 9, 10);
}

header('Content-Type: application/octet-stream');
header('ETag: ' . $etag);
if ($start > 0) {
    http_response_code(206);
    header("Content-Range: bytes $start-" . ($size - 1) . "/$size");
}
header('Content-Length: ' . ($size - $start));
while (ob_get_level() > 0) {
    ob_end_clean();
}
$input = fopen($file, 'rb');
fseek($input, $start);
$sent = 0;
while ($start + $sent < $end) {
    $chunk = fread($input, min(1 << 20, $end - $start - $sent));
    if ($chunk === false || $chunk === '') {
        break;
    }
    echo $chunk;
    flush();
    $sent += strlen($chunk);
}
fclose($input);
file_put_contents($root . '/sent.log', "$sent\n", FILE_APPEND);
