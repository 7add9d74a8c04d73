// Two hooks for the end-to-end test and its demo (tools/e2e), which drive the
// real program from outside through the X server. There the labels cannot be
// read, and a 30-second tracking timer would make a test wait minutes. Both
// come from the environment, are meant for tests only, and do nothing when
// unset; the program takes no command line and keeps no user setting here.
//
//   VANTREL_TRACKING_MS  the tracking timer's interval in milliseconds, 100 to
//                        30000; anything else keeps the 30 seconds.
//   VANTREL_SHOWN_FILE   a file to which every text the program shows the
//                        pilot is appended as one line "WHAT<TAB>TEXT":
//                        Status, Status tip, Closest, Ticker (a scroll
//                        begins), Ticker done, Message, Question, File
//                        dialog.
#pragma once

#include <string_view>

namespace vantrel {

// The tracking timer's interval: `design_ms`, or a shorter one the
// environment asks for.
int TrackingInterval(int design_ms);

// Notes one shown text when the environment names a file; line ends in the
// text become spaces, so each note is one line.
void NoteShown(std::string_view what, std::string_view text);

}  // namespace vantrel
