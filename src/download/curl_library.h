// libcurl, opened when the first fetch needs it rather than when the program
// starts. Linked in, libcurl and the thirty-odd libraries it pulls in (TLS,
// Kerberos, LDAP, ...) are loaded and relocated before main() on every run of
// every program, which costs a `vantrelctl decode` of a large file a good
// part of its time even though it never fetches anything.
#ifndef VANTREL_DOWNLOAD_CURL_LIBRARY_H_
#define VANTREL_DOWNLOAD_CURL_LIBRARY_H_

#include <curl/curl.h>

#include <string>

#include "core/result.h"

namespace vantrel {

// The few entry points the fetch uses, with libcurl's own signatures. A test
// hands the fetch a table of its own to play a libcurl that refuses an
// option.
struct CurlLibrary {
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  // The transfer runs through a multi handle so that the fetch can look at
  // its cancel flag between short waits, however quiet the connection.
  CURLM* (*multi_init)();
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd*, unsigned int, int, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
  CURLMcode (*multi_cleanup)(CURLM*);
  const char* (*multi_strerror)(CURLMcode);
};

// libcurl, opened and initialised once for the whole process (the first call
// does it; later calls, from any thread, share the result), or why it cannot
// be opened.
Result<const CurlLibrary*> OpenCurlLibrary();

}  // namespace vantrel

#endif  // VANTREL_DOWNLOAD_CURL_LIBRARY_H_
