<?php
// Router of the bench's php -S. php -S alone ignores range requests; this
// serves them for .bz2 files, with an ETag that If-Range is checked against,
// as web servers in front of a game's files do. A request path written into
// cut-once.txt of the document root has its next reply cut at 90% of the
// file (the connection closes early). Body bytes sent by this router are
// added up in sent.log. Everything else goes to php -S as before.
//
// Every reply of file data is also counted in served.log of the document
// root, one line per request ("<bytes> <path>"): the bytes this router sent,
// the size of a file php -S sends whole, and for a batch the sizes of the
// files download.php answers its names with (it writes them whole, back to
// back). The patch day sums it per update.

declare(strict_types=1);

$root = $_SERVER['DOCUMENT_ROOT'];
$path = rawurldecode((string)parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH));
$file = $root . $path;

function served(string $root, int $bytes, string $path): void
{
    file_put_contents($root . '/served.log', "$bytes $path\n", FILE_APPEND);
}

// What download.php in the folder $folder sends for this request's names:
// each "<path>.bz2" as its .zst when the request asks for zst and there is
// one, else as the .bz2.
function batchBytes(string $folder): int
{
    $list = bzdecompress((string)($_POST['files'] ?? ''));
    if (!is_string($list)) {
        return 0;
    }
    $zst = ($_POST['format'] ?? null) === 'zst';
    $bytes = 0;
    foreach (explode('*', $list) as $name) {
        $bz2 = $folder . '/' . str_replace('\\', '/', $name);
        $zstFile = substr($bz2, 0, -strlen('.bz2')) . '.zst';
        $bytes += (int)@filesize($zst && is_file($zstFile) ? $zstFile : $bz2);
    }
    return $bytes;
}

if ($_SERVER['REQUEST_METHOD'] === 'POST' && basename($path) === 'download.php') {
    served($root, batchBytes(dirname($file)), $path);
    return false;
}
if ($_SERVER['REQUEST_METHOD'] !== 'GET' || !is_file($file)) {
    return false;
}
$bz2 = str_ends_with($path, '.bz2');
$cutFile = $root . '/cut-once.txt';
$cut = $bz2 && is_file($cutFile) && trim((string)file_get_contents($cutFile)) === $path;
$range = $bz2 ? $_SERVER['HTTP_RANGE'] ?? '' : '';
if ($range === '' && !$cut) {
    served($root, (int)filesize($file), $path);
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
served($root, $sent, $path);
