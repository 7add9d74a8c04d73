// The stand-in simulator's side of the position file: publishing the
// aircraft's position for the stand-in Tessmet library (see position_file.h
// for the file itself). Apart from the reading side, which the library
// carries, because the writing side uses the program's shared file helpers.
#pragma once

#include <filesystem>
#include <string>

#include "core/result.h"
#include "position_file.h"

namespace vantrel::standin {

// Publishes `position` as this process's: while it runs, the library takes
// the position. Replaces the file whole: the new line goes into a uniquely
// named file
// beside it, which is renamed over it with the old file's permissions, so a
// reader sees the old position or the new one and two simulators never share
// a scratch file. A link stays a link (the file it points to is replaced); a
// device, a pipe or a folder in the file's place is refused; a file that
// already holds the position is left alone. Fails, with the reason, when the
// file could not be written.
Result<void> WritePosition(const std::filesystem::path& folder,
                           const AircraftPosition& position);

}  // namespace vantrel::standin
