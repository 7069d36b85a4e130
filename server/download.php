<?php
// Batch endpoint of the update server.
//
// The launcher POSTs the form field "files": a bzip2-compressed list of
// manifest paths ("\" between folders, UTF-8), each followed by ".bz2" and
// separated by "*". The reply is the named .bz2 files of this folder, back to
// back in list order, with nothing between them. When a name cannot be
// delivered (no such file, or a name that would leave this folder) the reply
// ends with "Missing <path>.bz2": the launcher shows that text without its
// first 8 and last 4 characters, which leaves the manifest path.
//
// A launcher that reads zstd adds the form field "format=zst": each named
// "<path>.bz2" is then answered with "<path>.zst" where that exists and with
// the .bz2 file otherwise, and the launcher tells them apart by their first
// bytes (zstd's 28 B5 2F FD, bzip2's "BZh"). Endpoints that do not know the
// field ignore it and send .bz2 files, which the launcher reads as well.
//
// Deployment: put this file in the web folder that holds files.xml and the
// .bz2 and .zst trees; it serves files from its own folder only. Plain PHP 8 with the
// bz2 extension; works under `php -S`, nginx + PHP-FPM and Apache (mod_php or
// PHP-FPM). Replies are streamed, never held in memory, and carry no
// Content-Length. See README.md beside this file.

declare(strict_types=1);

// Its own namespace: a router script or auto_prepend_file that runs first in
// the same request (the demo's pacing router does) may define global names
// such as CHUNK_SIZE, and a second definition would be logged on every batch.
namespace UpdateServer\BatchEndpoint;

const BZ2_SUFFIX = '.bz2';
const ZST_SUFFIX = '.zst';
const CHUNK_SIZE = 65536;

function refuseRequest(string $reason): void
{
    http_response_code(400);
    header('Content-Type: text/plain; charset=utf-8');
    echo $reason, "\n";
}

// The file a requested name stands for, or null when the name is not a
// relative ".bz2" path that stays inside this folder. With $preferZst, the
// path's .zst file when there is one.
function requestedFile(string $name, bool $preferZst): ?string
{
    if (!str_ends_with($name, BZ2_SUFFIX) || str_contains($name, "\0")) {
        return null;
    }
    $path = str_replace('\\', '/', $name);
    if (str_starts_with($path, '/') || preg_match('/^[A-Za-z]:/', $path) === 1) {
        return null;
    }
    if (in_array('..', explode('/', $path), true)) {
        return null;
    }
    $file = __DIR__ . '/' . $path;
    if ($preferZst) {
        $zst = substr($file, 0, -strlen(BZ2_SUFFIX)) . ZST_SUFFIX;
        if (is_file($zst)) {
            return $zst;
        }
    }
    return is_file($file) ? $file : null;
}

// Copies a file to the reply in chunks. False when it could not be opened.
function sendFile(string $file): bool
{
    $input = @fopen($file, 'rb');
    if ($input === false) {
        return false;
    }
    while (!feof($input)) {
        $chunk = fread($input, CHUNK_SIZE);
        if ($chunk === false) {
            // The reply is cut short; the launcher's decompressor reports it.
            error_log("download.php: read error in $file");
            break;
        }
        echo $chunk;
        flush();
    }
    fclose($input);
    return true;
}

// "Missing " + the manifest path + ".bz2", whatever the name ended with, so
// that dropping the first 8 and last 4 characters leaves the manifest path.
function missingMessage(string $name): string
{
    $path = str_ends_with($name, BZ2_SUFFIX) ? substr($name, 0, -strlen(BZ2_SUFFIX)) : $name;
    return 'Missing ' . $path . BZ2_SUFFIX;
}

function sendBatch(array $names, bool $preferZst): void
{
    header('Content-Type: application/octet-stream');
    foreach ($names as $name) {
        $file = requestedFile($name, $preferZst);
        if ($file === null || !sendFile($file)) {
            echo missingMessage($name);
            return;
        }
    }
}

// Nothing may collect the reply in memory.
ini_set('zlib.output_compression', '0');
while (ob_get_level() > 0) {
    ob_end_clean();
}
// A batch of about 18 MB to a slow client may outlast the default time limit
// where that limit counts wall time (Windows). Some hosts disable the call.
if (function_exists('set_time_limit')) {
    set_time_limit(0);
}

$field = $_POST['files'] ?? null;
if (!is_string($field) || $field === '') {
    refuseRequest('Bad request: the form field "files" is missing.');
    exit;
}
$list = bzdecompress($field);
if (!is_string($list) || $list === '') {
    refuseRequest('Bad request: "files" is not a bzip2-compressed list of names.');
    exit;
}
sendBatch(explode('*', $list), ($_POST['format'] ?? null) === 'zst');
