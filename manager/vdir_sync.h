// The schedule synced both ways with a vdir of .ics files (kept in step with a CalDAV server
// by vdirsyncer): personal schedules, personal events and plans go and come as the export and
// import map them; the events of the event file go but never come back into it.
#pragma once

// The status is ZKM_SYNC.DAT in the home. Tells on stderr what went where; the exit status:
// 0, or 1 when something could not be read, held, saved or written, or when the sync would
// remove most of the items on one side and force_delete is not set.
int sync_vdir(const char* folder, bool force_delete);
