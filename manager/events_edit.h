// The event file in the user's own editor, in UTF-8: ZKM_EVET.DAT is a Shift-JIS file with
// CR LF line ends, which today's editors show as mojibake. It is turned into a UTF-8 copy with
// LF line ends, the editor ($VISUAL, $EDITOR or vi) runs on the copy, and what comes back is
// written as Shift-JIS with CR LF, each unchanged line with its exact old bytes.
#pragma once

// Runs the whole edit from the shell (the loader runs it); the exit status: 0, the editor's
// own when it failed, 1 when the copy could not be made or written back (said on stderr; a
// copy holding a character Shift-JIS lacks is kept for the user).
int edit_events_in_utf8();
