// Two homes and a phone kept equal through a CalDAV and a CardDAV server: Radicale on
// 127.0.0.1 with a storage of its own and no authentication, vdirsyncer between each device's
// folders and the server, and both programs' --sync-vdir between a home and its folders. Each
// test has a server of its own, so that the calendar, the address book, the conflict and the
// repeated syncs run side by side.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "programs.h"
#include "support/shell_run.h"
#include "term_session.h"

namespace {

bool installed(const std::string& program) {
    return shell_run("command -v " + program + " >/dev/null").status == 0;
}

sockaddr_in local_address(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port nobody listens on now: the one the system gives a socket bound to port 0.
int free_port() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = local_address(0);
    socklen_t length = sizeof address;
    const bool bound = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(s);
    return bound ? ntohs(address.sin_port) : -1;
}

bool listening(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = local_address(port);
    const bool open = connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return open;
}

class Radicale {
  public:
    Radicale() : dir_(temp_home()), port_(free_port()) {
        write_file(dir_ + "/config", "[server]\nhosts = 127.0.0.1:" + std::to_string(port_) +
                                         "\n[auth]\ntype = none\n[rights]\ntype = owner_only\n"
                                         "[storage]\nfilesystem_folder = " +
                                         dir_ + "/storage\n[logging]\nlevel = warning\n");
        pid_ = fork();
        if (pid_ == 0) {
            const int log = open((dir_ + "/log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(log, 1);
            dup2(log, 2);
            execlp("radicale", "radicale", "--config", (dir_ + "/config").c_str(), nullptr);
            _exit(127);
        }
        for (int tries = 0; tries < 250 && !listening(port_); ++tries) usleep(20 * 1000);
    }
    ~Radicale() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Radicale(const Radicale&) = delete;
    Radicale& operator=(const Radicale&) = delete;

    bool ready() const { return port_ > 0 && listening(port_); }
    std::string log() const { return read_file(dir_ + "/log"); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // How many items the server holds in the user's collection.
    std::size_t items(const std::string& collection) const {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(
                 dir_ + "/storage/collection-root/zk/" + collection))
            count += entry.path().filename().string()[0] != '.';
        return count;
    }

  private:
    std::string dir_;
    int port_;
    pid_t pid_ = -1;
};

// What a device syncs: the schedule through the calendar pair, the address book through the
// contacts pair, or both.
enum Collections { kSchedule = 1, kBook = 2, kBoth = kSchedule | kBook };

// A computer or a phone: vdirsyncer's configuration, status and folders, and for a computer
// the programs' home.
struct Device {
    std::string dir, home;
    Collections what;
    std::string calendar() const { return dir + "/calendars/zk-schedule"; }
    std::string cards() const { return dir + "/contacts/zk-addresses"; }
    std::string vdirsyncer(const std::string& command) const {
        std::string line = "vdirsyncer -c " + dir + "/config " + command;
        if (what == kSchedule) line += " zk_calendar";
        if (what == kBook) line += " zk_contacts";
        return line + " 2>&1";
    }
};

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

// The sample configuration of the repository, with the device's folders and the server.
Device new_device(const Radicale& server, Collections what, bool computer) {
    Device d{temp_home(), computer ? temp_home() : "", what};
    std::string config = read_file(ZK_SOURCE_DIR "/contrib/vdirsyncer/config");
    replace_all(config, "~/.local/share/vdirsyncer", d.dir);
    replace_all(config, "https://dav.example.org/", server.url());
    replace_all(config, "username = \"me\"", "username = \"zk\"");
    // The sample's password comes from the keyring; here from a command of the same form (the
    // test server takes any password).
    replace_all(config,
                "password.fetch = [\"command\", \"secret-tool\", \"lookup\", \"service\", "
                "\"zk-dav\", \"user\", \"me\"]",
                "password.fetch = [\"command\", \"printf\", \"zk\"]");
    write_file(d.dir + "/config", config);
    return d;
}

// A command on several devices at once; what each said, in their order.
std::vector<ShellRun> at_once(const std::vector<const Device*>& devices,
                              const std::function<std::string(const Device&)>& command) {
    std::vector<std::future<ShellRun>> runs;
    for (const Device* d : devices)
        runs.push_back(std::async(std::launch::async, shell_run, command(*d)));
    std::vector<ShellRun> said;
    for (std::future<ShellRun>& run : runs) {
        said.push_back(run.get());
        EXPECT_EQ(said.back().status, 0) << said.back().output;
    }
    return said;
}

// discover asks before it makes a collection that is missing. The first device makes the
// server's alone, as two making one at once would clash; the others then run side by side.
void discover(const std::vector<const Device*>& devices) {
    const auto command = [](const Device& d) { return "yes | " + d.vdirsyncer("discover"); };
    at_once({devices.front()}, command);
    at_once({devices.begin() + 1, devices.end()}, command);
}

ShellRun vdirsyncer(const Device& d) {
    const ShellRun run = shell_run(d.vdirsyncer("sync"));
    EXPECT_EQ(run.status, 0) << run.output;
    return run;
}

// The device's syncs of the programs, today being 21 December 2026 in Japan, with options
// after the folder and the exit status each should end with; what they said.
std::string zk_sync(const Device& d, const std::string& options = "", int status = 0) {
    std::string said;
    if (d.what & kSchedule) {
        std::vector<std::string> env = manager_env(d.home);
        env.push_back("TZ=Asia/Tokyo");
        const ShellRun m =
            shell_run(shell_command(env, "zkmanag", "--sync-vdir " + d.calendar() + " " + options));
        EXPECT_EQ(m.status, status) << m.output;
        said += m.output;
    }
    if (d.what & kBook) {
        const ShellRun a = shell_run(shell_command(address_env(d.home), "zkmadd",
                                                   "--sync-vdir " + d.cards() + " " + options));
        EXPECT_EQ(a.status, status) << a.output;
        said += a.output;
    }
    return said;
}

// What the timer runs on a computer: fetch, the syncs, send.
std::string timer_run(const Device& d) {
    vdirsyncer(d);
    const std::string said = zk_sync(d);
    vdirsyncer(d);
    return said;
}

// The timer's run where the server has nothing new to fetch: the syncs, send.
std::string send_up(const Device& d) {
    const std::string said = zk_sync(d);
    vdirsyncer(d);
    return said;
}

// The timer's run where the home has nothing to send: fetch, the syncs. A later send finds
// anything they changed in the folder.
std::string fetch(const Device& d) {
    vdirsyncer(d);
    return zk_sync(d);
}

// vdirsyncer on devices none of which has anything to send that another would fetch.
std::vector<ShellRun> vdirsyncer_each(const std::vector<const Device*>& devices) {
    return at_once(devices, [](const Device& d) { return d.vdirsyncer("sync"); });
}

// fetch() on such devices.
void fetch_each(const std::vector<const Device*>& devices) {
    vdirsyncer_each(devices);
    for (const Device* d : devices) zk_sync(*d);
}

void write_schedules(const std::string& home) {
    write_file(home + "/ZKM_SCHE.DAT",
               sjis_lines({"2026/12/05 dentist", "2026/12/21 歯医者", "2026/12/24 party; room 5"}));
    write_file(home + "/ZKM_PEVT.DAT", sjis_lines({"M/25 rent", "MON gym"}));
    write_file(home + "/ZKM_PLAN.DAT", sjis_lines({"2026/12report due"}));
    write_file(home + "/ZKM_EVET.DAT", "12/24 Xmas eve ;a comment\r\n");
}

std::string yamada_and_suzuki(const char* suzukis_tel) {
    return address_record({"yamada taro", "山田 太郎", "100-0001", "03-1234-5678", "",
                           "東京都千代田区", "note, with; marks"}) +
           address_record({"suzuki", "Suzuki Hanako", "", suzukis_tel, "", "", ""});
}

constexpr char kPhoneEvent[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\nBEGIN:VEVENT\r\n"
    "UID:phone-1@example.org\r\nDTSTAMP:20261220T000000Z\r\n"
    "DTSTART;VALUE=DATE:20261215\r\nSUMMARY:電話で追加\r\nLOCATION:Ginza\r\n"
    "END:VEVENT\r\nEND:VCALENDAR\r\n";
constexpr char kPhoneCard[] =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-card-1\r\nFN:佐藤 花子\r\n"
    "N:佐藤;花子;;;\r\nTEL;TYPE=CELL:090-0000-1111\r\nEND:VCARD\r\n";

// An iPhone's weekly series with its zone, a place, an alarm and Apple's own properties.
constexpr char kPhoneSeries[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Apple Inc.//iOS 17.2//EN\r\n"
    "CALSCALE:GREGORIAN\r\nBEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\nBEGIN:STANDARD\r\n"
    "TZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nTZNAME:JST\r\nDTSTART:19700101T000000\r\n"
    "END:STANDARD\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\nCREATED:20261101T000000Z\r\n"
    "DTEND;TZID=Asia/Tokyo:20261215T200000\r\nDTSTAMP:20261101T000000Z\r\n"
    "DTSTART;TZID=Asia/Tokyo:20261215T190000\r\nLAST-MODIFIED:20261101T000000Z\r\n"
    "LOCATION:区民ホール 第2練習室\r\nRRULE:FREQ=WEEKLY;BYDAY=TU\r\nSEQUENCE:0\r\n"
    "SUMMARY:合唱練習\r\nUID:A1B2C3D4-0001-4000-8000-IPHONE000001\r\n"
    "X-APPLE-TRAVEL-ADVISORY-BEHAVIOR:AUTOMATIC\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
    "DESCRIPTION:Reminder\r\nTRIGGER:-PT1H\r\nUID:ALARM-1\r\nX-WR-ALARMUID:ALARM-1\r\n"
    "END:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// The unfolded lines of an item's text without those of the properties named, and those apart.
struct Lines {
    std::vector<std::string> kept;
    std::map<std::string, std::string> apart;  // property: its line
};

Lines item_lines(std::string text, const std::vector<std::string>& apart) {
    replace_all(text, "\r\n", "\n");
    replace_all(text, "\n ", "");
    Lines lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        const std::string name = line.substr(0, line.find_first_of(":;"));
        if (std::find(apart.begin(), apart.end(), name) != apart.end())
            lines.apart[name] = line;
        else
            lines.kept.push_back(line);
    }
    return lines;
}

std::vector<std::string> records(const std::string& book) {
    std::vector<std::string> found;
    for (std::size_t at = 0; at + 400 <= book.size(); at += 400)
        found.push_back(book.substr(at, 400));
    std::sort(found.begin(), found.end());
    return found;
}

void expect_same_schedules(const Device& a, const Device& b) {
    for (const char* file : {"/ZKM_SCHE.DAT", "/ZKM_PEVT.DAT", "/ZKM_PLAN.DAT"})
        EXPECT_EQ(read_file(a.home + file), read_file(b.home + file)) << file;
}

// Card by card: a new card comes at the book's end, so the order may differ.
void expect_same_books(const Device& a, const Device& b) {
    EXPECT_EQ(records(read_file(a.home + "/ZKMADD.DAT")),
              records(read_file(b.home + "/ZKMADD.DAT")));
}

// The values of one property in a folder's files, sorted: what a phone's list shows.
std::string shown(const std::string& folder, const std::string& property) {
    return shell_run("cat " + folder + "/* | tr -d '\\r' | sed -n 's/^" + property + "://p' | sort")
        .output;
}

// The file of a folder that holds text.
std::string file_with(const std::string& folder, const std::string& text) {
    std::string name = shell_run("grep -l '" + text + "' " + folder + "/* | head -1").output;
    if (!name.empty()) name.pop_back();
    return name;
}

// An empty to removes the line.
void replace_line(const std::string& path, const char* from, const char* to) {
    std::string text = read_file(path);
    const std::size_t at = text.find(sjis_lines({from}));
    ASSERT_NE(at, std::string::npos) << from;
    write_file(path, text.replace(at, 80, *to ? sjis_lines({to}) : ""));
}

constexpr char kNoChange[] =
    "here 0 added, 0 changed, 0 removed; there 0 added, 0 changed, 0 removed; 0 changed on "
    "both sides and kept twice, 0 characters without a Shift-JIS form written as 〓, 0 refused";

class ServerSync : public testing::Test {
  protected:
    void SetUp() override {
        if (!installed("radicale") || !installed("vdirsyncer"))
            GTEST_SKIP() << "radicale or vdirsyncer is not installed (bash setup.sh installs both)";
        server_.emplace();
        ASSERT_TRUE(server_->ready()) << server_->log();
    }

    Device computer(Collections what) const { return new_device(*server_, what, true); }
    Device phone(Collections what) const { return new_device(*server_, what, false); }
    std::size_t items(const std::string& collection) const { return server_->items(collection); }

  private:
    std::optional<Radicale> server_;
};

TEST_F(ServerSync, TwoHomesAndAPhoneKeepOneScheduleThroughAddsEditsAndRemovals) {
    const Device a = computer(kSchedule), b = computer(kSchedule), phone = this->phone(kSchedule);
    discover({&a, &b, &phone});

    // A syncs up; B, the second computer, syncs down.
    write_schedules(a.home);
    const std::string up = send_up(a);
    EXPECT_NE(up.find("zkmanag: here 0 added, 0 changed, 0 removed; there 7 added"),
              std::string::npos)
        << up;
    const std::string down = fetch(b);
    EXPECT_NE(down.find("zkmanag: here 6 added"), std::string::npos) << down;
    EXPECT_NE(down.find("1 events of an event file left to that file"), std::string::npos);
    expect_same_schedules(a, b);
    EXPECT_EQ(read_file(b.home + "/ZKM_SCHE.DAT"), read_file(a.home + "/ZKM_SCHE.DAT"));
    EXPECT_FALSE(std::filesystem::exists(b.home + "/ZKM_EVET.DAT"));
    EXPECT_EQ(items("zk-schedule"), 7u);

    // The phone adds an event.
    write_file(phone.calendar() + "/phone-event.ics", kPhoneEvent);
    vdirsyncer(phone);
    fetch_each({&a, &b});
    EXPECT_NE(read_file(a.home + "/ZKM_SCHE.DAT").find(sjis_lines({"2026/12/15 電話で追加"})),
              std::string::npos);
    expect_same_schedules(a, b);
    EXPECT_EQ(items("zk-schedule"), 8u);

    // A removes an entry, B edits the phone's entry, the phone edits another.
    write_file(a.home + "/ZKM_SCHE.DAT", sjis_lines({"2026/12/15 電話で追加", "2026/12/21 歯医者",
                                                     "2026/12/24 party; room 5"}));
    replace_line(b.home + "/ZKM_SCHE.DAT", "2026/12/15 電話で追加", "2026/12/15 電話で変更");
    const std::string party = file_with(phone.calendar(), "SUMMARY:party");
    ASSERT_EQ(shell_run("sed -i 's/^SUMMARY:party.*/SUMMARY:party moved\\r/' " + party).status, 0);
    vdirsyncer(phone);
    timer_run(a);
    timer_run(b);
    fetch(a);
    vdirsyncer(phone);

    EXPECT_EQ(read_file(a.home + "/ZKM_SCHE.DAT"),
              sjis_lines({"2026/12/15 電話で変更", "2026/12/21 歯医者", "2026/12/24 party moved"}));
    expect_same_schedules(a, b);
    EXPECT_EQ(shown(phone.calendar(), "SUMMARY"),
              "Xmas eve\ngym\nparty moved\nrent\nreport due\n歯医者\n電話で変更\n");
    // The phone's entry is still its own item, with its UID, edited.
    EXPECT_EQ(file_with(phone.calendar(), "UID:phone-1@example.org"),
              file_with(phone.calendar(), "SUMMARY:電話で変更"));
    EXPECT_EQ(items("zk-schedule"), 7u);
}

TEST_F(ServerSync, TwoHomesAndAPhoneKeepOneAddressBookThroughAddsEditsAndRemovals) {
    const Device a = computer(kBook), b = computer(kBook), phone = this->phone(kBook);
    discover({&a, &b, &phone});

    write_file(a.home + "/ZKMADD.DAT", yamada_and_suzuki("06-5555-0000") + kAddressEnd);
    send_up(a);
    const std::string down = fetch(b);
    EXPECT_NE(down.find("zkmadd: here 2 added"), std::string::npos) << down;
    expect_same_books(a, b);
    EXPECT_EQ(items("zk-addresses"), 2u);

    // The phone adds a card.
    write_file(phone.cards() + "/phone-card.vcf", kPhoneCard);
    vdirsyncer(phone);
    fetch_each({&a, &b});
    EXPECT_EQ(records(read_file(a.home + "/ZKMADD.DAT")).size(), 3u);
    expect_same_books(a, b);
    EXPECT_EQ(items("zk-addresses"), 3u);

    // A edits a card, the phone removes another.
    write_file(a.home + "/ZKMADD.DAT",
               yamada_and_suzuki("06-5555-9999") + read_file(a.home + "/ZKMADD.DAT").substr(800));
    ASSERT_EQ(std::filesystem::remove(file_with(phone.cards(), "FN:山田 太郎")), true);
    vdirsyncer(phone);
    timer_run(a);
    fetch(b);
    vdirsyncer(phone);

    expect_same_books(a, b);
    EXPECT_EQ(shown(phone.cards(), "TEL[^:]*"), "06-5555-9999\n090-0000-1111\n");
    EXPECT_EQ(shown(phone.cards(), "FN"), "Suzuki Hanako\n佐藤 花子\n");
    EXPECT_EQ(items("zk-addresses"), 2u);
}

// Both computers change the same entry before they sync: both versions stay on both.
TEST_F(ServerSync, AnEntryChangedOnBothComputersIsKeptTwiceEverywhere) {
    const Device a = computer(kSchedule), b = computer(kSchedule), phone = this->phone(kSchedule);
    discover({&a, &b, &phone});
    write_schedules(a.home);
    send_up(a);
    fetch(b);

    replace_line(a.home + "/ZKM_SCHE.DAT", "2026/12/24 party; room 5", "2026/12/24 party at A");
    replace_line(b.home + "/ZKM_SCHE.DAT", "2026/12/24 party; room 5", "2026/12/24 party at B");
    send_up(a);
    const std::string both = timer_run(b);
    EXPECT_NE(both.find("1 changed on both sides and kept twice"), std::string::npos) << both;
    fetch(a);
    vdirsyncer(phone);
    EXPECT_EQ(read_file(a.home + "/ZKM_SCHE.DAT"),
              sjis_lines({"2026/12/05 dentist", "2026/12/21 歯医者", "2026/12/24 party at A",
                          "2026/12/24 party at B"}));
    expect_same_schedules(a, b);
    EXPECT_NE(shown(phone.calendar(), "SUMMARY").find("party at A\nparty at B\n"),
              std::string::npos);
    EXPECT_EQ(items("zk-schedule"), 8u);
}

// Ten syncs in a row change nothing on either computer, in their folders or on the server,
// with the phone's own items among the computers'.
TEST_F(ServerSync, TenSyncsInARowChangeNothing) {
    const Device a = computer(kBoth), b = computer(kBoth), phone = this->phone(kBoth);
    discover({&a, &b, &phone});
    write_schedules(a.home);
    write_file(a.home + "/ZKMADD.DAT", yamada_and_suzuki("06-5555-0000") + kAddressEnd);
    send_up(a);
    write_file(phone.calendar() + "/phone-event.ics", kPhoneEvent);
    write_file(phone.cards() + "/phone-card.vcf", kPhoneCard);
    vdirsyncer(phone);
    fetch_each({&a, &b});

    const auto state = [&] {
        return shell_run("cd " + a.dir + "/.. && for d in " + a.home + " " + a.dir + " " + b.home +
                         " " + b.dir +
                         "; do find $d -type f ! -path '*/status/*' "
                         "-exec md5sum {} + | sort; done")
            .output;
    };
    const std::string before = state();
    for (int run = 0; run < 10; ++run) {
        for (const Device* d : {&a, &b}) {
            const std::string said = zk_sync(*d);
            EXPECT_EQ(said, std::string("zkmanag: ") + kNoChange +
                                (d == &b ? ", 1 events of an event file left to that file" : "") +
                                "\nzkmadd: " + kNoChange + "\n");
        }
    }
    for (const ShellRun& run : vdirsyncer_each({&a, &b})) {
        EXPECT_EQ(run.output.find("Copying"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Deleting"), std::string::npos) << run.output;
    }
    EXPECT_EQ(state(), before);
}

// A phone that lost most of the items (reset, a wrong account) makes a server that lost
// them: the computer keeps everything until told otherwise.
TEST_F(ServerSync, AServerThatLostMostItemsEmptiesNoHomeWithoutForceDelete) {
    const Device a = computer(kBoth), phone = this->phone(kBoth);
    discover({&a, &phone});
    std::string schedule, book;
    for (int day = 10; day < 18; ++day) {
        schedule +=
            schedule_line("2026/12/" + std::to_string(day) + " entry " + std::to_string(day));
        book +=
            address_record({"yomi", ("card " + std::to_string(day)).c_str(), "", "", "", "", ""});
    }
    write_file(a.home + "/ZKM_SCHE.DAT", schedule);
    write_file(a.home + "/ZKMADD.DAT", book + kAddressEnd);
    send_up(a);
    vdirsyncer(phone);
    ASSERT_EQ(items("zk-schedule"), 8u);
    ASSERT_EQ(items("zk-addresses"), 8u);

    for (const std::string& folder : {phone.calendar(), phone.cards()}) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (std::size_t i = 1; i < files.size(); ++i) std::filesystem::remove(files[i]);
    }
    vdirsyncer(phone);
    ASSERT_EQ(items("zk-schedule"), 1u);

    for (int run = 0; run < 2; ++run) {
        vdirsyncer(a);
        const std::string said = zk_sync(a, "", 1);
        EXPECT_NE(said.find("zkmanag: " + a.calendar() +
                            " holds 1 of the 8 items synced last; nothing removed; "
                            "--force-delete removes them"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("zkmadd: " + a.cards() + " holds 1 of the 8 items synced last"),
                  std::string::npos)
            << said;
        EXPECT_EQ(read_file(a.home + "/ZKM_SCHE.DAT"), schedule);
        EXPECT_EQ(read_file(a.home + "/ZKMADD.DAT"), book + kAddressEnd);
        vdirsyncer(a);
        EXPECT_EQ(items("zk-schedule"), 1u);
    }

    const std::string said = zk_sync(a, "--force-delete");
    EXPECT_NE(said.find("zkmanag: here 0 added, 0 changed, 7 removed"), std::string::npos) << said;
    EXPECT_NE(said.find("zkmadd: here 0 added, 0 changed, 7 removed"), std::string::npos) << said;
    EXPECT_EQ(read_file(a.home + "/ZKM_SCHE.DAT").size(), 80u);
    EXPECT_EQ(read_file(a.home + "/ZKMADD.DAT").size(), 400 + kAddressEnd.size());
    EXPECT_EQ(zk_sync(a), "zkmanag: " + std::string(kNoChange) + "\nzkmadd: " + kNoChange + "\n");
}

// The manager's own archiving moves old entries out of the schedule: they leave the phone at
// the next sync, however many they are.
TEST_F(ServerSync, EntriesArchivedOnAComputerLeaveThePhone) {
    const Device a = computer(kSchedule), phone = this->phone(kSchedule);
    discover({&a, &phone});
    std::string schedule;
    for (int day = 10; day < 18; ++day)
        schedule += schedule_line("2026/10/" + std::to_string(day) + " old " + std::to_string(day));
    write_file(a.home + "/ZKM_SCHE.DAT", schedule + schedule_line("2026/12/24 party"));
    send_up(a);
    vdirsyncer(phone);
    ASSERT_EQ(items("zk-schedule"), 9u);

    write_file(a.home + "/ZKMENU.DAT", "SCH_DELETE:1\r\n");
    TermSession t = start_manager(a.home, "/T");
    ASSERT_TRUE(t.wait_until([&] { return t.row(1).find("12/ 21 MON") != std::string::npos; }));
    t.settle();
    t.send("q");
    ASSERT_EQ(t.wait_exit(), 0);
    ASSERT_EQ(read_file(a.home + "/ZKM_SCHE.OLD"), schedule);

    const std::string said = timer_run(a);
    EXPECT_NE(said.find("there 0 added, 0 changed, 8 removed"), std::string::npos) << said;
    vdirsyncer(phone);
    EXPECT_EQ(items("zk-schedule"), 1u);
    EXPECT_EQ(shown(phone.calendar(), "SUMMARY"), "party\n");
}

// A phone's series edited on a computer reaches the phone with its zone, times, rule, place
// and alarm: the edit changes its summary and nothing else of it. The server stores items in
// an order of its own, so the computer's file is compared line by line with what it fetched,
// the phone's with what the phone gave.
TEST_F(ServerSync, AnEditOnAComputerKeepsWhatThePhoneGaveTheSeries) {
    const Device a = computer(kSchedule), phone = this->phone(kSchedule);
    discover({&a, &phone});
    write_file(phone.calendar() + "/series.ics", kPhoneSeries);
    vdirsyncer(phone);
    fetch(a);
    const char uid[] = "UID:A1B2C3D4-0001-4000-8000-IPHONE000001";
    const std::string fetched = read_file(file_with(a.calendar(), uid));
    replace_line(a.home + "/ZKM_PEVT.DAT", "TUE 19:00 合唱練習", "TUE 19:00 合唱練習 楽譜持参");
    const std::string said = send_up(a);
    EXPECT_NE(said.find("there 0 added, 1 changed, 0 removed"), std::string::npos) << said;
    EXPECT_EQ(said.find("written anew"), std::string::npos) << said;
    vdirsyncer(phone);

    const std::vector<std::string> changed = {"SUMMARY", "DTSTAMP", "SEQUENCE", "LAST-MODIFIED"};
    const Lines here = item_lines(read_file(file_with(a.calendar(), uid)), changed);
    EXPECT_EQ(here.kept, item_lines(fetched, changed).kept);
    const Lines before = item_lines(kPhoneSeries, changed);
    Lines after = item_lines(read_file(file_with(phone.calendar(), uid)), changed);
    std::vector<std::string> given = before.kept;
    std::sort(given.begin(), given.end());
    std::sort(after.kept.begin(), after.kept.end());
    EXPECT_EQ(after.kept, given);
    EXPECT_EQ(after.apart["SUMMARY"], "SUMMARY:合唱練習 楽譜持参");
    EXPECT_EQ(after.apart["SEQUENCE"], "SEQUENCE:1");
    for (const char* stamp : {"DTSTAMP", "LAST-MODIFIED"})
        EXPECT_NE(after.apart[stamp], before.apart.at(stamp)) << stamp;
    EXPECT_EQ(items("zk-schedule"), 1u);
    EXPECT_EQ(zk_sync(a), "zkmanag: " + std::string(kNoChange) + "\n");
}

// The same series with an end: it is laid out on each of its days here. A day edited here
// reaches the phone as that occurrence's override, a day removed as an EXDATE; the rest of the
// series as the phone gave it. When the phone removes the series, its days go here too.
TEST_F(ServerSync, DaysOfASeriesWithAnEndGoBackAsItsOverrideAndItsExdate) {
    const Device a = computer(kSchedule), phone = this->phone(kSchedule);
    discover({&a, &phone});
    std::string series = kPhoneSeries;
    replace_all(series, "RRULE:FREQ=WEEKLY;BYDAY=TU",
                "RRULE:FREQ=WEEKLY;BYDAY=TU;UNTIL=20270330T100000Z");
    write_file(phone.calendar() + "/series.ics", series);
    write_file(phone.calendar() + "/party.ics", kPhoneEvent);
    vdirsyncer(phone);
    const std::string came = fetch(a);
    EXPECT_NE(came.find("here 2 added, 0 changed, 0 removed"), std::string::npos) << came;
    const std::string schedule = read_file(a.home + "/ZKM_SCHE.DAT");
    EXPECT_EQ(schedule.size(), 17u * 80) << "every Tuesday from 15 December to 30 March";
    EXPECT_NE(schedule.find(sjis_lines({"2027/03/30 19:00 合唱練習"})), std::string::npos);

    replace_line(a.home + "/ZKM_SCHE.DAT", "2027/01/12 19:00 合唱練習",
                 "2027/01/12 19:30 合唱練習 本番");
    replace_line(a.home + "/ZKM_SCHE.DAT", "2027/01/19 19:00 合唱練習", "");
    const std::string said = send_up(a);
    EXPECT_NE(said.find("there 0 added, 1 changed, 0 removed"), std::string::npos) << said;
    vdirsyncer(phone);
    write_file(a.home + "/parse.py",
               "import sys, icalendar\n"
               "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
               "for c in cal.walk('VEVENT'):\n"
               "    rid = c.get('RECURRENCE-ID')\n"
               "    ex = c.get('EXDATE')\n"
               "    print(rid.dt if rid else '-', c.decoded('DTSTART'), c.decoded('DTEND'),\n"
               "          [d.dt for d in ex.dts] if ex else [], c['SUMMARY'], c['LOCATION'],\n"
               "          len(c.walk('VALARM')))\n");
    const std::string on_phone = file_with(phone.calendar(), "IPHONE000001");
    EXPECT_EQ(shell_run("/usr/bin/python3 " + a.home + "/parse.py " + on_phone + " 2>&1").output,
              "- 2026-12-15 19:00:00+09:00 2026-12-15 20:00:00+09:00 "
              "[datetime.datetime(2027, 1, 19, 19, 0, tzinfo=<DstTzInfo 'Asia/Tokyo' JST+9:00:00 "
              "STD>)] 合唱練習 区民ホール 第2練習室 1\n"
              "2027-01-12 19:00:00+09:00 2027-01-12 19:30:00+09:00 2027-01-12 20:30:00+09:00 [] "
              "合唱練習 本番 区民ホール 第2練習室 1\n");
    // The series' own lines but the new EXDATE and its stamps are the phone's.
    const std::vector<std::string> changed = {"EXDATE", "DTSTAMP", "SEQUENCE", "LAST-MODIFIED"};
    std::string master = read_file(on_phone);
    master =
        master.substr(0, master.find('\n', master.find("END:VEVENT")) + 1) + "END:VCALENDAR\r\n";
    Lines before = item_lines(series, changed), after = item_lines(master, changed);
    std::sort(before.kept.begin(), before.kept.end());
    std::sort(after.kept.begin(), after.kept.end());
    EXPECT_EQ(after.kept, before.kept);
    EXPECT_EQ(zk_sync(a), "zkmanag: " + std::string(kNoChange) + "\n");

    std::filesystem::remove(on_phone);
    vdirsyncer(phone);
    const std::string removed = fetch(a);
    EXPECT_NE(removed.find("here 0 added, 0 changed, 1 removed"), std::string::npos) << removed;
    EXPECT_EQ(read_file(a.home + "/ZKM_SCHE.DAT").size(), 80u) << "the party alone";
}

// Cards as Google and an Android phone give them, with more than the book holds: four
// numbers, an e-mail address, a birthday, a company and a photo.
constexpr char kGoogleCard[] =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:山田 太郎\r\nN:山田;太郎;;;\r\n"
    "X-PHONETIC-FIRST-NAME:たろう\r\nX-PHONETIC-LAST-NAME:やまだ\r\n"
    "EMAIL;TYPE=INTERNET;TYPE=HOME:taro@example.jp\r\nTEL;TYPE=CELL:090-1234-5678\r\n"
    "TEL;TYPE=WORK:03-1234-5678\r\nTEL;TYPE=HOME:03-9876-5432\r\nTEL;TYPE=FAX:03-1111-2222\r\n"
    "ADR;TYPE=HOME:;;千代田1-1-1;千代田区;東京都;100-0001;日本\r\nORG:株式会社サンプル;営業部\r\n"
    "BDAY:1980-05-05\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/"
    "2wBDAAgGBgcGBQgHBwcJ\r\n"
    " CQgKDBQNDAsLDBkSEw8UHRofHh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/\r\n"
    "NOTE:Met at the 2019 meeting\r\nCATEGORIES:myContacts\r\nUID:google-card-1\r\n"
    "END:VCARD\r\n";
constexpr char kAndroidCard[] =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:中村 愛\r\nN:中村;愛;;;\r\nSORT-STRING:なかむら あい\r\n"
    "TEL;TYPE=CELL:080-9999-0000\r\nTEL;TYPE=HOME:06-1111-0000\r\nTEL;TYPE=WORK:06-2222-0000\r\n"
    "TEL;TYPE=X-Pager:06-3333-0000\r\nEMAIL;TYPE=HOME:ai@example.jp\r\nORG:大阪商事\r\n"
    "BDAY:1990-01-15\r\nNOTE:Met at the 2019 meeting\r\n"
    "X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;あいちゃん;1;;;;;;;;;;;;;\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJ\r\n"
    "REV:2026-11-01T00:00:00Z\r\nUID:android-card-1\r\nEND:VCARD\r\n";

// A phone's card whose note is edited on a computer reaches the phone with everything else it
// had: its line order on the computer, its lines on the server.
TEST_F(ServerSync, AnEditOnAComputerKeepsWhatThePhoneGaveTheCard) {
    for (const char* given : {kGoogleCard, kAndroidCard}) {
        SCOPED_TRACE(given);
        const Device a = computer(kBook), phone = this->phone(kBook);
        discover({&a, &phone});
        write_file(phone.cards() + "/card.vcf", given);
        vdirsyncer(phone);
        fetch(a);
        const char* uid = given == kGoogleCard ? "google-card-1" : "android-card-1";
        const std::string fetched = read_file(file_with(a.cards(), uid));
        std::string book = read_file(a.home + "/ZKMADD.DAT");
        const std::string note = "Met at the 2019 meeting", edited = "Met in 2019; call in May";
        const std::size_t at = book.find(note);
        ASSERT_NE(at, std::string::npos);
        // Over the note and a blank of its field's padding.
        book.replace(at, edited.size(), edited);
        write_file(a.home + "/ZKMADD.DAT", book);
        const std::string said = send_up(a);
        EXPECT_NE(said.find("there 0 added, 1 changed, 0 removed"), std::string::npos) << said;
        EXPECT_EQ(said.find("written anew"), std::string::npos) << said;
        vdirsyncer(phone);

        const std::vector<std::string> changed = {"NOTE", "REV"};
        EXPECT_EQ(item_lines(read_file(file_with(a.cards(), uid)), changed).kept,
                  item_lines(fetched, changed).kept);
        // The server stores the card in a form of its own ("TYPE=INTERNET,HOME"): the phone
        // gets that form back with the note changed.
        std::vector<std::string> before = item_lines(fetched, changed).kept;
        Lines after = item_lines(read_file(file_with(phone.cards(), uid)), changed);
        std::sort(before.begin(), before.end());
        std::sort(after.kept.begin(), after.kept.end());
        EXPECT_EQ(after.kept, before);
        EXPECT_EQ(after.apart["NOTE"], "NOTE:Met in 2019\\; call in May");
    }
}

}  // namespace
