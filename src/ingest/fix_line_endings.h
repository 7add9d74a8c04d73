// The line-end repair that runs before a load: a METAR file whose lines end
// at LF gets CR LF line ends, so that the load finds its lines, and the load
// is handed the text to read.
//
// The file is the user's. Only a regular file is ever replaced (a symbolic
// link is followed and the file it names is the one converted), and only
// whole: the converted text is written to a scratch file of its own beside
// it, given the file's owner and permissions, and renamed over it. When it
// cannot be replaced that way (a read-only folder or medium, an owner that
// cannot be kept, a second hard link that would be split from it, a file
// changed meanwhile), it is left exactly as it was and the converted text is
// loaded all the same.
#pragma once

#include <filesystem>
#include <string>

namespace vantrel {

// Reads `file` once and returns the text the load reads, with CR LF line
// ends. A file with ten or more lines ending at CR is left as it is and its
// text returned unchanged; a shorter one has its lines ended at LF, CR LF or
// CR (its last line kept even without a terminator), commas and blanks right
// after a comma dropped, and is rewritten when that changes its text. Throws
// std::runtime_error when the file cannot be read, or is not a file at all
// (a folder, a device, a pipe), in which case nothing is read or written.
std::string FixLineEndings(const std::filesystem::path& file);

}  // namespace vantrel
