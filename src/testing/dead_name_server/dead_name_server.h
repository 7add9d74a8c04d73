// A name server that never answers, for tests of what a download does while
// a name lookup hangs. Linked into a test program, or preloaded into a child
// (LD_PRELOAD), this library takes the place of the C library's getaddrinfo:
// a lookup of a name that ends in kDeadNameSuffix hangs for kDeadLookupHang,
// as one does whose name server is down ("options timeout:20"), and then
// fails; every other name is looked up as usual. Nothing leaves the machine.
//
// A preloaded copy creates the file named by the environment variable
// VANTREL_DEAD_LOOKUP_MARK when a dead lookup begins, so that the parent
// knows the child is waiting on it.
#pragma once

#include <chrono>

inline constexpr const char* kDeadNameSuffix = ".dead-name-server.test";
inline constexpr std::chrono::seconds kDeadLookupHang{20};

extern "C" {
// Dead lookups begun, and ended, in this process so far.
int vantrel_dead_lookups_begun();
int vantrel_dead_lookups_ended();
}
