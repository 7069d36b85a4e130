/*
 * Makes libcurl easy handles whose owner frees them with curl_easy_cleanup.
 */
#include "engine/transfer/curl_handle.h"

#include <curl/curl.h>

void CurlEasyDeleter::operator()(void* handle) const {
  curl_easy_cleanup(handle);
}

CurlEasyHandle NewCurlEasy() {
  return CurlEasyHandle(curl_easy_init());
}
