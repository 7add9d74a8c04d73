// libcurl, opened when the first fetch needs it rather than when the program
// starts. Linked in, libcurl and the thirty-odd libraries it pulls in (TLS,
// Kerberos, LDAP, ...) are loaded and relocated before main() on every run of
// every program, which costs a `vantrelctl decode` of a large file a good
// part of its time even though it never fetches anything.
#ifndef VANTREL_DOWNLOAD_CURL_LIBRARY_H_
#define VANTREL_DOWNLOAD_CURL_LIBRARY_H_

#include <curl/curl.h>

#include <string>

namespace vantrel {

// The few entry points the fetch uses, with libcurl's own signatures.
struct CurlLibrary {
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
};

// libcurl, opened and initialised once for the whole process (the first call
// does it; later calls, from any thread, share the result). nullptr when it
// cannot be opened, with the reason in `*error`.
const CurlLibrary* OpenCurlLibrary(std::string* error);

}  // namespace vantrel

#endif  // VANTREL_DOWNLOAD_CURL_LIBRARY_H_
