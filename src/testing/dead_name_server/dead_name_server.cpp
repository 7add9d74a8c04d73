/*
 * Stands in for getaddrinfo: names ending in kDeadNameSuffix hang for kDeadLookupHang and then
 * fail, while others go on to the next getaddrinfo in the loader's order.
 */
#include "testing/dead_name_server/dead_name_server.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

std::atomic<int> begun{0};
std::atomic<int> ended{0};

bool IsDeadName(const char* node) {
  if (node == nullptr) return false;
  const size_t length = std::strlen(node);
  const size_t suffix = std::strlen(kDeadNameSuffix);
  // The length test comes first, or a short name would put the pointer before its start.
  return length >= suffix &&
         std::strcmp(node + length - suffix, kDeadNameSuffix) == 0;
}

void MarkBegun() {
  ++begun;
  if (const char* mark = std::getenv("VANTREL_DEAD_LOOKUP_MARK")) {
    const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace

extern "C" {

int vantrel_dead_lookups_begun() { return begun; }
int vantrel_dead_lookups_ended() { return ended; }

int getaddrinfo(const char* node, const char* service,
                const struct addrinfo* hints, struct addrinfo** result) {
  if (IsDeadName(node)) {
    // Marked before the sleep, so a lookup still hanging shows as begun but not ended.
    MarkBegun();
    std::this_thread::sleep_for(kDeadLookupHang);
    ++ended;
    return EAI_AGAIN;
  }
  using Lookup = int (*)(const char*, const char*, const struct addrinfo*,
                         struct addrinfo**);
  // Resolved once, at the first ordinary lookup; RTLD_NEXT skips this definition, which would
  // otherwise call itself.
  static const auto real =
      reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
  return real != nullptr ? real(node, service, hints, result) : EAI_SYSTEM;
}

}  // extern "C"
