// Every key of ZK.DEF and ZKMENU.DAT in one table: the readers name their keys by its rows, and
// --check-config learns from it which lines the programs read.
#pragma once

#include <span>
#include <string>

enum class ConfigFile { kZkDef, kMenu };

// The lines of each list that are read.
constexpr int kApplicationEntries = 6;
constexpr int kFileListEntries = 8;
constexpr int kDialEntries = 16;
constexpr int kPagerEntries = 14;

enum class ConfigKeyId {
    // ZK.DEF
    kBackColor,
    kBeeps,
    kFlatFrames,
    // ZKMENU.DAT: colours
    kTitleColor,
    kSundayColor,
    kSaturdayColor,
    kHolidayColor,
    kHoliday2Color,
    kPerholiColor,
    kInfoColor,
    kTimeColor,
    kEventColor,
    // switches
    kBeepChange,
    kNumoId,
    kPrModeCkOff,
    kPrintPdf,
    kFepCtrlOff,
    kTodayBlink,
    kTitleGrOff,
    kCurrentDrive,
    kHolidayYearCkOff,
    kOldHolidays,
    kBackColorOn,
    kDosLimits,
    kModemAtdt,
    kCsCheckOff,
    kAnExtension,
    kNttOff,
    // the background triples, read with kBackColorOn
    kMenuBackColor,
    kSubBackColor,
    kBarBackColor,
    kLineBlackColor,
    kLineWhiteColor,
    kWlineBlackColor,
    kWlineWhiteColor,
    // values
    kPrExecute,
    kEditor,
    kExecuteCommand,
    kSchDelete,
    kRedialTime,
    kMasWait,
    kModemInit,
    kDialCommand,
    kSetHoliday,
    // lists
    kApplicationsTop,
    kApplicationsEnd,
    kFileListTop,
    kFileListEnd,
    kDialListTop,
    kDialListEnd,
    kPagerListTop,
    kPagerListEnd,
    kPagerMessagesTop,
    kPagerMessagesEnd,
    kNone,  // no row: what a key that needs no other names
};

// How many keys a row stands for.
enum class KeyShape {
    kOne,
    kTriple,   // the text and "_R", "_G", "_B"
    kMonths,   // the text and the month 1 to 12
    kListTop,  // the first line of a list, whose last line is the row of `partner`
    kListEnd,
};

struct ConfigKey {
    ConfigKeyId id;
    ConfigFile file;
    const char* text;
    KeyShape shape = KeyShape::kOne;
    // Read only when a line of this key is there too (kNone: always).
    ConfigKeyId needs = ConfigKeyId::kNone;
    // A list's END key and the number of its lines that are read.
    ConfigKeyId partner = ConfigKeyId::kNone;
    int entries = 0;
};

std::span<const ConfigKey> config_keys();
const ConfigKey& config_key(ConfigKeyId id);
// The number of keys a row stands for, and each of them: 0 to 2 for a triple, 0 to 11 for
// the months 1 to 12.
int key_variants(const ConfigKey& key);
std::string key_variant(const ConfigKey& key, int index);
