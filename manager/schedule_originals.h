// The events and to-dos an import took from other programs' calendars, kept as they came
// (item_originals.h), so that an export gives each back whole under its own UID: as it came
// while its lines here are unchanged; with an edit of its one line, or of every line the same
// way, carried into the item; with an edit of one day of a series as that occurrence's
// override and a day removed here as an EXDATE. An edit the item cannot take (one day of an
// event of several days, one weekday of a weekly event) leaves the line to be exported as an
// item of its own, so that nothing written here is lost.
#pragma once

#include <string>
#include <vector>

#include "exchange_files.h"
#include "item_originals.h"
#include "schedule_items.h"

class ExportStamps;

// Which of its item's lines a read item is: "R" and its RECURRENCE-ID for an occurrence of a
// series, "D" and the day for one of the days of a weekly or monthly event, "P" and the day of
// an event of several days after its first; empty for an item of one line.
std::string occurrence_of(const CalendarItem& item);

// The bytes of a placed line as the schedule files' items know it (schedule_units.h).
std::string unit_of_placed(int image, const std::string& line);

// True for an original of the image that is no one line of its own here (more than one line,
// a day of a series or of an event of several days, a yearly event), or that a sync keeps in
// step with a folder: the series pass's, not a line of the sync's plan. A weekly or monthly
// event on one day is one line.
bool is_series_original(const OriginalItem& item, int image);

// An original as it goes back, with the lines here it stands for.
struct GoingBack {
    std::string uid, text;
    int image;
    std::vector<int> taken;  // indices into the sourced items
    const OriginalItem* item;
};

class ScheduleOriginals {
  public:
    // The originals of the loaded schedule files' items.
    ScheduleOriginals();

    // At an import or a sync: the items of uid became the units (added, or found already
    // there) of the image's file; text is the item's calendar, folder and name those of its
    // file in a folder a sync keeps it in step with.
    void keep(const std::string& uid, int image, std::vector<OriginalUnit> units,
              const std::string& text, const std::string& folder = "",
              const std::string& name = "");
    void forget(int image, const std::string& uid);
    // The original of uid, and its image; none when there is none.
    const OriginalItem* find(const std::string& uid, int& image) const;
    // Every original of every image.
    std::vector<std::pair<int, const OriginalItem*>> all() const;

    struct Exported {
        std::vector<GoingBack> originals;  // each item as it goes back
        std::vector<int> made;             // the sourced items no original holds
        std::vector<std::string> gone;     // UIDs of originals whose lines are all gone
    };
    Exported exported(const std::vector<SourcedItem>& sourced, ExportStamps& stamps) const;

    // Forgets the originals none of whose lines is left among sourced and saves; false with
    // the reason.
    bool save(const std::vector<SourcedItem>& sourced, std::string& reason);

  private:
    std::vector<ItemOriginals> images_;  // by image
};

// After the views saved the schedule files: the originals none of whose lines is left go with
// their items. A store that cannot be written keeps them until the next import or sync.
void forget_removed_originals();
