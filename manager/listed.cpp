#include "listed.h"

#include <cstring>

#include "program_state.h"
#include "sjis.h"
#include "store.h"
#include "txt.h"

namespace {

ListedEntries g_listed;
const bool kStateReset = register_state_reset(listed_reset);

constexpr int kTextSize = sizeof(listed_entry::text);

// The entry whose line starts at line as every view shows it: up to its ";", without its tabs,
// cut to the width.
void shown_copy(char* out, int image, int line, const char* key, int width) {
    image_find(image, line, key, out, kTextSize);
    sjis_cut(out, width);
}

}  // namespace

ListedEntries& listed() {
    return g_listed;
}

void listed_reset() {
    g_listed = ListedEntries{};
}

void load_personal_array(int width) {
    ListedEntries& l = g_listed;
    for (int i = 0; i < kPersonalEntries; ++i) {
        l.personal[i] = listed_entry{};
        l.personal_display[i][0] = '\0';
    }
    l.personal_loaded = 0;
    l.personal_last = 0;
    // The records keep the whole stored text, ";" and tabs included, for the editor.
    const char* key = file_image(kImageSchedule).key[0];
    for_each_entry(kImageSchedule, key, [&](int line, const char* value) {
        listed_entry& e = l.personal[l.personal_loaded];
        e.kind = 0;
        e.offset = line;
        sjis_copy(e.text, kTextSize, value);
        shown_copy(l.personal_display[l.personal_loaded], kImageSchedule, line, key, width);
        l.personal_last = l.personal_loaded++;
        return l.personal_loaded < kPersonalEntries;
    });
}

int list_personal_events(int column, int first_line, int width, int max_index, bool store) {
    ListedEntries& l = g_listed;
    if (store) {
        for (listed_entry& e : l.events) e = listed_entry{};
        // The records hold at most this many: the list stops where they end.
        if (max_index >= kEventEntries) max_index = kEventEntries - 1;
    }
    int index = 0;
    int last = 0;
    const FileImage& image = file_image(kImagePersonalEvent);
    for (int kind = 0; kind < 2; ++kind) {
        for_each_entry(kImagePersonalEvent, image.key[kind], [&](int line, const char* value) {
            if (index > max_index) return false;
            char shown[kTextSize];
            shown_copy(shown, kImagePersonalEvent, line, image.key[kind], width);
            txt_print(column, first_line + index, kYellow, shown, kNoEffect);
            if (store) {
                l.events[index] = listed_entry{kind, line, {}};
                sjis_copy(l.events[index].text, kTextSize, value);
            }
            last = index++;
            return true;
        });
    }
    if (store) {
        l.events_listed = index;
        l.events_last = last;
    }
    return last;
}
