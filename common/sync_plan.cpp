#include "sync_plan.h"

#include <map>
#include <set>
#include <unordered_map>

namespace {

enum class There { kSame, kChanged, kGone, kSkipped };

// Units by one of their strings; each is taken by one record or file at most.
class Pool {
  public:
    void put(const std::string& key, int unit) { units_[key].push_back(unit); }
    int take(const std::string& key, std::vector<bool>& taken) const {
        const auto it = units_.find(key);
        if (it == units_.end()) return -1;
        for (const int unit : it->second) {
            if (taken[unit]) continue;
            taken[unit] = true;
            return unit;
        }
        return -1;
    }

  private:
    std::unordered_map<std::string, std::vector<int>> units_;
};

// A record of the last sync as this one finds it.
struct Known {
    const SyncRecord* record;
    const SyncFile* file = nullptr;
    There there = There::kGone;
    int unit = -1;  // the unit here it stands for, or -1
    bool changed_here = false;
};

class Planner {
  public:
    Planner(const std::vector<SyncUnit>& units, const std::vector<SyncFile>& files,
            const char* extension, const std::unordered_set<std::string>& archived)
        : units_(units),
          files_(files),
          extension_(extension),
          archived_(archived),
          taken_(units.size()) {
        for (int i = 0; i < static_cast<int>(units.size()); ++i) {
            by_hash_.put(content_hash(units[i].bytes), i);
            by_key_.put(content_hash(units[i].key), i);
            if (!units[i].match.empty()) by_match_.put(units[i].match, i);
        }
        for (const SyncFile& f : files) {
            by_name_[f.name] = &f;
            names_.insert(f.name);
        }
    }

    SyncPlan plan(const std::vector<SyncRecord>& status) {
        std::vector<Known> known = find_known(status);
        for (Known& k : known) find_edit(k);
        for (const SyncFile& f : files_)
            if (!known_names_.contains(f.name) && f.readable) take_new_file(f);
        for (const Known& k : known) decide(k);
        for (int i = 0; i < static_cast<int>(units_.size()); ++i)
            if (!taken_[i]) send_new(i, &SyncCounts::added_there);
        return std::move(plan_);
    }

  private:
    std::vector<Known> find_known(const std::vector<SyncRecord>& status) {
        std::vector<Known> known;
        for (const SyncRecord& r : status) {
            // A name listed twice is the first record's.
            if (!known_names_.insert(r.name).second) continue;
            names_.insert(r.name);
            Known k{&r};
            k.unit = by_hash_.take(r.unit_hash, taken_);
            if (const auto it = by_name_.find(r.name); it != by_name_.end()) {
                k.file = it->second;
                k.there = !k.file->readable             ? There::kSkipped
                          : k.file->hash == r.file_hash ? There::kSame
                                                        : There::kChanged;
            }
            known.push_back(k);
        }
        return known;
    }

    // Gone here: changed into what the file holds now (both sides made the same edit, or the
    // last sync stopped after saving the data files), or into an item of the same key.
    void find_edit(Known& k) {
        if (k.unit >= 0) return;
        if (k.there == There::kChanged && !k.file->unit.empty())
            k.unit = by_hash_.take(content_hash(k.file->unit), taken_);
        if (k.unit < 0) k.unit = by_key_.take(k.record->key_hash, taken_);
        k.changed_here = k.unit >= 0;
    }

    // A file the last sync did not see: the same item here pairs with it, else it comes here.
    void take_new_file(const SyncFile& f) {
        if (!f.match.empty()) {
            if (const int unit = by_match_.take(f.match, taken_); unit >= 0) {
                add_record(record_of(uid_of(f, nullptr), f.name, f.hash, units_[unit]), {});
                return;
            }
        }
        if (!f.unit.empty()) {
            add_here(f, nullptr, {}, &SyncCounts::added_here);
        } else if (!f.match.empty()) {
            ++plan_.left;
        } else {
            ++plan_.counts.refused;
        }
    }

    void decide(const Known& k) {
        const SyncRecord& r = *k.record;
        if (k.there == There::kSkipped) {
            add_record(r, r);
            return;
        }
        if (k.unit < 0) {
            decide_gone_here(k);
            return;
        }
        const SyncUnit& u = units_[k.unit];
        const SyncFile* f = k.file;
        switch (k.there) {
            case There::kSame:
                if (k.changed_here) {
                    write_there(k.unit, r.uid, r.name, r, &SyncCounts::changed_there);
                } else {
                    add_record(r, r);
                }
                return;
            case There::kGone:
                if (k.changed_here) {
                    // Changed here wins over removed there.
                    write_there(k.unit, r.uid, r.name, r, &SyncCounts::added_there);
                } else if (u.read_only) {
                    add_record(r, r);
                } else {
                    remove_here(k.unit, &SyncCounts::removed_here);
                    add_record({}, r);
                }
                return;
            case There::kChanged:
                break;
            case There::kSkipped:
                return;
        }
        if (f->unit == u.bytes || (u.read_only && !k.changed_here)) {
            // Nothing to carry: the same item, or a change there to what is never written here.
            add_record(record_of(uid_of(*f, &r), r.name, f->hash, u), r);
        } else if (u.read_only) {
            write_there(k.unit, r.uid, r.name, r, &SyncCounts::changed_there);
        } else if (f->unit.empty()) {
            ++plan_.counts.refused;
            add_record(r, r);
        } else if (content_hash(f->unit) == r.unit_hash) {
            // Changed there only in what is not held here (an alarm, a place): no conflict,
            // and the edit here goes there into that file.
            write_there(k.unit, r.uid, r.name, r, &SyncCounts::changed_there);
        } else if (!k.changed_here) {
            remove_here(k.unit, nullptr);
            add_here(*f, &r, r, &SyncCounts::changed_here);
        } else {
            add_here(*f, &r, r, nullptr);
            send_new(k.unit, &SyncCounts::kept_twice);
        }
    }

    void decide_gone_here(const Known& k) {
        const SyncRecord& r = *k.record;
        if (k.there == There::kSame) {
            plan_.remove_there.push_back(
                {r.name, add_record({}, r), archived_.contains(r.unit_hash)});
            ++plan_.counts.removed_there;
        } else if (k.there == There::kChanged && !k.file->unit.empty()) {
            // Changed there wins over removed here.
            add_here(*k.file, &r, r, &SyncCounts::added_here);
        }
    }

    std::string uid_of(const SyncFile& f, const SyncRecord* r) const {
        if (!f.uid.empty()) return f.uid;
        if (r && !r->uid.empty()) return r->uid;
        return f.name.substr(0, f.name.size() - extension_.size());
    }

    static SyncRecord record_of(const std::string& uid, const std::string& name,
                                const std::string& file_hash, const SyncUnit& unit) {
        return {uid, name, file_hash, content_hash(unit.bytes), content_hash(unit.key)};
    }

    int add_record(std::optional<SyncRecord> now, std::optional<SyncRecord> before) {
        plan_.records.push_back({std::move(now), std::move(before)});
        return static_cast<int>(plan_.records.size()) - 1;
    }

    void remove_here(int unit, SyncPlan::Count count) {
        plan_.remove_here.push_back({unit, count});
        if (count) ++(plan_.counts.*count);
    }

    void add_here(const SyncFile& f, const SyncRecord* r, std::optional<SyncRecord> before,
                  SyncPlan::Count count) {
        const SyncUnit unit{f.unit, f.key};
        const int record = add_record(record_of(uid_of(f, r), f.name, f.hash, unit), before);
        plan_.add_here.push_back({f.unit, record, f.replaced, count});
        if (count) ++(plan_.counts.*count);
    }

    void write_there(int unit, const std::string& uid, const std::string& name,
                     std::optional<SyncRecord> before, SyncPlan::Count count) {
        const int record = add_record(record_of(uid, name, "", units_[unit]), std::move(before));
        plan_.write_there.push_back({unit, record, count});
        ++(plan_.counts.*count);
    }

    // As a file of its own, under the first of its UIDs that names no file yet.
    void send_new(int unit, SyncPlan::Count count) {
        std::string uid = units_[unit].uid;
        for (int number = 2; names_.contains(item_file_name(uid, extension_.c_str())); ++number)
            uid = numbered_uid(units_[unit].uid, number);
        const std::string name = item_file_name(uid, extension_.c_str());
        names_.insert(name);
        write_there(unit, uid, name, {}, count);
    }

    const std::vector<SyncUnit>& units_;
    const std::vector<SyncFile>& files_;
    const std::string extension_;
    const std::unordered_set<std::string>& archived_;
    std::vector<bool> taken_;
    Pool by_hash_, by_key_, by_match_;
    std::map<std::string, const SyncFile*> by_name_;
    std::set<std::string> names_, known_names_;
    SyncPlan plan_;
};

}  // namespace

SyncPlan plan_sync(const std::vector<SyncRecord>& status, const std::vector<SyncUnit>& units,
                   const std::vector<SyncFile>& files, const char* extension,
                   const std::unordered_set<std::string>& archived) {
    return Planner(units, files, extension, archived).plan(status);
}
