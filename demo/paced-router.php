<?php
// Router for `php -S` in scripts/demo: hands out the published files at a
// steady pace, so that the launcher's bars can be watched on a server that
// would otherwise answer from the same machine in an instant. PHP scripts
// (download.php) are left to the server as they are.

declare(strict_types=1);

const BYTES_PER_SECOND = 2000000;
const CHUNK_SIZE = 65536;

$root = realpath($_SERVER['DOCUMENT_ROOT']);
$path = rawurldecode((string)parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH));
$file = realpath($root . $path);
if ($file === false || !is_file($file) || str_ends_with($file, '.php')
    || !str_starts_with($file, $root . DIRECTORY_SEPARATOR)) {
    return false;
}

header('Content-Type: application/octet-stream');
// The launcher sizes its bars from this header.
header('Content-Length: ' . filesize($file));
$input = fopen($file, 'rb');
while (!feof($input)) {
    echo fread($input, CHUNK_SIZE);
    flush();
    usleep(intdiv(CHUNK_SIZE * 1000000, BYTES_PER_SECOND));
}
fclose($input);
return true;
