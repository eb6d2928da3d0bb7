/*
 * Holds the table of every key the two configuration files know, and answers lookups in it. Each
 * row gives a key's file, text and shape, and where needed the key it depends on or the end key
 * and length of its list. config_key uses the id as an index, so the rows must stand in enum
 * order, which is checked at compile time. key_variants and key_variant turn a row into the
 * spellings that occur in a file; callers count with the first and index with the second.
 */
#include "config_keys.h"

#include <cassert>

namespace {

using enum ConfigKeyId;
constexpr ConfigFile kDef = ConfigFile::kZkDef;
constexpr ConfigFile kMenu = ConfigFile::kMenu;

// Each of these colours depends on a BACK_COLOR:+ line, set here once for all seven rows.
constexpr ConfigKey triple(ConfigKeyId id, const char* text) {
    return {id, kMenu, text, KeyShape::kTriple, kBackColorOn};
}

// The top row names its end key as partner, so a search goes from top to end; the end row has no
// link back.
constexpr ConfigKey list(ConfigKeyId top, const char* text, ConfigKeyId end, int entries) {
    return {top, kMenu, text, KeyShape::kListTop, kNone, end, entries};
}

constexpr ConfigKey list_end(ConfigKeyId id, const char* text) {
    return {id, kMenu, text, KeyShape::kListEnd};
}

// In the order of ConfigKeyId.
constexpr ConfigKey kKeys[] = {
    {kBackColor, kDef, "BACK_COLOR", KeyShape::kTriple},
    {kBeeps, kDef, "B+"},
    {kFlatFrames, kDef, "NT+"},
    {kTitleColor, kMenu, "TITLE_COLOR"},
    {kSundayColor, kMenu, "SUNDAY_COLOR"},
    {kSaturdayColor, kMenu, "SATURDAY_COLOR"},
    {kHolidayColor, kMenu, "HOLIDAY_COLOR"},
    {kHoliday2Color, kMenu, "HOLIDAY2_COLOR"},
    {kPerholiColor, kMenu, "PERHOLI_COLOR"},
    {kInfoColor, kMenu, "INFO_COLOR"},
    {kTimeColor, kMenu, "TIME_COLOR"},
    {kEventColor, kMenu, "EVENT_COLOR"},
    {kBeepChange, kMenu, "BEEP_CHANGE:+"},
    {kNumoId, kMenu, "NUMO_ID:+"},
    {kPrModeCkOff, kMenu, "PR_MODE_CK_OFF:+"},
    {kPrintPdf, kMenu, "PRINT_FORMAT:PDF"},
    {kFepCtrlOff, kMenu, "FEP_CTRL_OFF:+"},
    {kTodayBlink, kMenu, "TODAY_BLINK:+"},
    {kTitleGrOff, kMenu, "TITLE_GR:-"},
    {kCurrentDrive, kMenu, "CURRENT_DRIVE:+"},
    {kHolidayYearCkOff, kMenu, "HOLIDAY_YEAR_CK:-"},
    {kOldHolidays, kMenu, "OLD_HOLIDAYS:+"},
    {kBackColorOn, kMenu, "BACK_COLOR:+"},
    {kDosLimits, kMenu, "DOS_LIMITS:+"},
    {kModemAtdt, kMenu, "MODEM_ATDT:+"},
    {kCsCheckOff, kMenu, "CS_CHECK_OFF:+"},
    {kAnExtension, kMenu, "AN_EXTENSION:+"},
    {kNttOff, kMenu, "NTT:-"},
    triple(kMenuBackColor, "MENU_BACK_COLOR"),
    triple(kSubBackColor, "SUB_BACK_COLOR"),
    triple(kBarBackColor, "BAR_BACK_COLOR"),
    triple(kLineBlackColor, "LINE_BLACK_COLOR"),
    triple(kLineWhiteColor, "LINE_WHITE_COLOR"),
    triple(kWlineBlackColor, "WLINE_BLACK_COLOR"),
    triple(kWlineWhiteColor, "WLINE_WHITE_COLOR"),
    {kPrExecute, kMenu, "PR_EXECUTE:"},
    {kEditor, kMenu, "EDITOR:"},
    {kExecuteCommand, kMenu, "EXECUTE_COMMAND:"},
    {kSchDelete, kMenu, "SCH_DELETE:"},
    {kRedialTime, kMenu, "REDIAL_TIME:"},
    {kMasWait, kMenu, "MAS_WAIT:"},
    // The modem's two commands replace the defaults only together.
    {kModemInit, kMenu, "MODEM_INIT:", KeyShape::kOne, kDialCommand},
    {kDialCommand, kMenu, "DIAL_COMMAND:", KeyShape::kOne, kModemInit},
    {kSetHoliday, kMenu, "SETHOLIDAY", KeyShape::kMonths},
    list(kApplicationsTop, "APLLI_LIST_TOP", kApplicationsEnd, kApplicationEntries),
    list_end(kApplicationsEnd, "APLLI_LIST_END"),
    list(kFileListTop, "ADD_LIST_TOP", kFileListEnd, kFileListEntries),
    list_end(kFileListEnd, "ADD_LIST_END"),
    list(kDialListTop, "DIAL_LIST_TOP", kDialListEnd, kDialEntries),
    list_end(kDialListEnd, "DIAL_LIST_END"),
    list(kPagerListTop, "PK_LIST_TOP", kPagerListEnd, kPagerEntries),
    list_end(kPagerListEnd, "PK_LIST_END"),
    list(kPagerMessagesTop, "PK_MES_TOP", kPagerMessagesEnd, kPagerEntries),
    list_end(kPagerMessagesEnd, "PK_MES_END"),
};

// The loop catches swapped or misplaced rows. A row missing at the end would pass it, so the count
// is also compared with kNone, which must directly follow the last real id.
constexpr bool rows_in_order() {
    for (std::size_t i = 0; i < std::size(kKeys); ++i)
        if (static_cast<std::size_t>(kKeys[i].id) != i) return false;
    return std::size(kKeys) == static_cast<std::size_t>(kNone);
}
static_assert(rows_in_order(), "one row per ConfigKeyId, in its order");

}  // namespace

// The span views a constant table that lives as long as the program, so it can be kept.
std::span<const ConfigKey> config_keys() {
    return kKeys;
}

const ConfigKey& config_key(ConfigKeyId id) {
    // kNone has no row: its value equals the number of rows, one past the last index. Test needs
    // for kNone before passing it here.
    assert(id != kNone);
    return kKeys[static_cast<std::size_t>(id)];
}

int key_variants(const ConfigKey& key) {
    switch (key.shape) {
        case KeyShape::kTriple:
            return 3;
        case KeyShape::kMonths:
            return 12;
        // Single keys and both ends of a list have one spelling, the text itself.
        default:
            return 1;
    }
}

// index runs from 0 to key_variants(key) - 1 and is not checked; it is ignored for keys with one
// spelling.
std::string key_variant(const ConfigKey& key, int index) {
    switch (key.shape) {
        case KeyShape::kTriple:
            // The index picks a letter: MENU_BACK_COLOR with index 2 gives MENU_BACK_COLOR_B.
            return std::string(key.text) + "_" + "RGB"[index];
        case KeyShape::kMonths:
            // Months count from 1 without a leading zero, so index 0 gives SETHOLIDAY1 and index
            // 11 SETHOLIDAY12. The first is therefore a prefix of the last three, which matters to
            // a search by prefix.
            return key.text + std::to_string(index + 1);
        default:
            return key.text;
    }
}
