// Linked into every fuzz target. Each file a target writes is scratch, thrown
// away with its folder, so what a sync makes sure of (the bytes on the disk
// after a power cut) is never looked at; yet each sync waits for the disk,
// and on a busy machine the syncs of the file writes (fsync) and of SQLite
// (fdatasync) took most of a run and left a reader a few dozen runs a second.
// These stand in for the C library's and report success; the code under test
// is the same.

extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }
