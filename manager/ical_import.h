// Calendars of other programs into the schedule files: events on their days, monthly and
// weekly events as personal events, to-dos as plans. Saved through the data-file layer, so an
// import merges with a manager that has the files open.
#pragma once

// path: an .ics file, or a folder whose .ics files are all read. Tells on stderr what was
// added, found present, changed or refused. The exit status: 0, or 1 when something was
// refused or a file could not be read or saved.
int import_ics(const char* path);
