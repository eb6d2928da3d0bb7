// Two homes and a phone kept equal through a CalDAV and a CardDAV server: Radicale on
// 127.0.0.1 with a storage of its own and no authentication, vdirsyncer between each device's
// folders and the server, and both programs' --sync-vdir between a home and its folders.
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

// A computer or a phone: vdirsyncer's configuration, status and folders, and for a computer
// the programs' home.
struct Device {
    std::string dir, home;
    std::string calendar() const { return dir + "/calendars/zk-schedule"; }
    std::string cards() const { return dir + "/contacts/zk-addresses"; }
};

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

// The sample configuration of the repository, with the device's folders and the server.
Device new_device(const Radicale& server, bool computer) {
    Device d{temp_home(), computer ? temp_home() : ""};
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
    // discover asks before it makes a collection that is missing.
    const ShellRun found = shell_run("yes | vdirsyncer -c " + d.dir + "/config discover 2>&1");
    EXPECT_EQ(found.status, 0) << found.output;
    return d;
}

ShellRun vdirsyncer(const Device& d) {
    const ShellRun run = shell_run("vdirsyncer -c " + d.dir + "/config sync 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    return run;
}

// Both programs' syncs, today being 21 December 2026 in Japan; what they said.
std::string zk_sync(const Device& d) {
    std::vector<std::string> manager = manager_env(d.home), book = address_env(d.home);
    manager.push_back("TZ=Asia/Tokyo");
    const ShellRun m = shell_run(shell_command(manager, "zkmanag", "--sync-vdir " + d.calendar()));
    const ShellRun a = shell_run(shell_command(book, "zkmadd", "--sync-vdir " + d.cards()));
    EXPECT_EQ(m.status, 0) << m.output;
    EXPECT_EQ(a.status, 0) << a.output;
    return m.output + a.output;
}

// What the timer runs on a computer: fetch, both syncs, send.
std::string timer_run(const Device& d) {
    vdirsyncer(d);
    const std::string said = zk_sync(d);
    vdirsyncer(d);
    return said;
}

std::vector<std::string> records(const std::string& book) {
    std::vector<std::string> found;
    for (std::size_t at = 0; at + 400 <= book.size(); at += 400)
        found.push_back(book.substr(at, 400));
    std::sort(found.begin(), found.end());
    return found;
}

// The schedule files byte for byte, the address book card by card (a new card comes at the
// book's end, so the order may differ).
void expect_same_homes(const Device& a, const Device& b) {
    for (const char* file : {"/ZKM_SCHE.DAT", "/ZKM_PEVT.DAT", "/ZKM_PLAN.DAT"})
        EXPECT_EQ(read_file(a.home + file), read_file(b.home + file)) << file;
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

constexpr char kNoChange[] =
    "here 0 added, 0 changed, 0 removed; there 0 added, 0 changed, 0 removed; 0 changed on "
    "both sides and kept twice, 0 characters without a Shift-JIS form written as 〓, 0 refused";

TEST(ServerSync, TwoHomesAndAPhoneStayEqualThroughCalDavAndCardDav) {
    if (!installed("radicale") || !installed("vdirsyncer"))
        GTEST_SKIP() << "radicale or vdirsyncer is not installed (bash setup.sh installs both)";
    Radicale server;
    ASSERT_TRUE(server.ready()) << server.log();
    const Device a = new_device(server, true), b = new_device(server, true);
    const Device phone = new_device(server, false);

    write_file(a.home + "/ZKM_SCHE.DAT",
               sjis_lines({"2026/12/05 dentist", "2026/12/21 歯医者", "2026/12/24 party; room 5"}));
    write_file(a.home + "/ZKM_PEVT.DAT", sjis_lines({"M/25 rent", "MON gym"}));
    write_file(a.home + "/ZKM_PLAN.DAT", sjis_lines({"2026/12report due"}));
    write_file(a.home + "/ZKM_EVET.DAT", "12/24 Xmas eve ;a comment\r\n");
    write_file(a.home + "/ZKMADD.DAT",
               address_record({"yamada taro", "山田 太郎", "100-0001", "03-1234-5678", "",
                               "東京都千代田区", "note, with; marks"}) +
                   address_record({"suzuki", "Suzuki Hanako", "", "06-5555-0000", "", "", ""}) +
                   kAddressEnd);

    // A syncs up; B, the second computer, syncs down.
    const std::string up = timer_run(a);
    EXPECT_NE(up.find("zkmanag: here 0 added, 0 changed, 0 removed; there 7 added"),
              std::string::npos)
        << up;
    const std::string down = timer_run(b);
    EXPECT_NE(down.find("zkmanag: here 6 added"), std::string::npos) << down;
    EXPECT_NE(down.find("1 events of an event file left to that file"), std::string::npos);
    EXPECT_NE(down.find("zkmadd: here 2 added"), std::string::npos) << down;
    expect_same_homes(a, b);
    EXPECT_EQ(read_file(b.home + "/ZKM_SCHE.DAT"), read_file(a.home + "/ZKM_SCHE.DAT"));
    EXPECT_FALSE(std::filesystem::exists(b.home + "/ZKM_EVET.DAT"));
    EXPECT_EQ(server.items("zk-schedule"), 7u);
    EXPECT_EQ(server.items("zk-addresses"), 2u);

    // The phone adds an event and a card.
    vdirsyncer(phone);
    write_file(phone.calendar() + "/phone-event.ics",
               "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//EN\r\nBEGIN:VEVENT\r\n"
               "UID:phone-1@example.org\r\nDTSTAMP:20261220T000000Z\r\n"
               "DTSTART;VALUE=DATE:20261215\r\nSUMMARY:電話で追加\r\nLOCATION:Ginza\r\n"
               "END:VEVENT\r\nEND:VCALENDAR\r\n");
    write_file(phone.cards() + "/phone-card.vcf",
               "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-card-1\r\nFN:佐藤 花子\r\n"
               "N:佐藤;花子;;;\r\nTEL;TYPE=CELL:090-0000-1111\r\nEND:VCARD\r\n");
    vdirsyncer(phone);
    timer_run(a);
    timer_run(b);
    EXPECT_NE(read_file(a.home + "/ZKM_SCHE.DAT").find(sjis_lines({"2026/12/15 電話で追加"})),
              std::string::npos);
    expect_same_homes(a, b);
    EXPECT_EQ(server.items("zk-schedule"), 8u);
    EXPECT_EQ(server.items("zk-addresses"), 3u);

    // A removes an entry and edits a card, B edits the phone's entry, the phone removes a card
    // and edits an entry.
    write_file(a.home + "/ZKM_SCHE.DAT", sjis_lines({"2026/12/15 電話で追加", "2026/12/21 歯医者",
                                                     "2026/12/24 party; room 5"}));
    write_file(a.home + "/ZKMADD.DAT",
               address_record({"yamada taro", "山田 太郎", "100-0001", "03-1234-5678", "",
                               "東京都千代田区", "note, with; marks"}) +
                   address_record({"suzuki", "Suzuki Hanako", "", "06-5555-9999", "", "", ""}) +
                   read_file(a.home + "/ZKMADD.DAT").substr(800));
    std::string b_schedule = read_file(b.home + "/ZKM_SCHE.DAT");
    b_schedule.replace(b_schedule.find(sjis_lines({"2026/12/15 電話で追加"})), 80,
                       sjis_lines({"2026/12/15 電話で変更"}));
    write_file(b.home + "/ZKM_SCHE.DAT", b_schedule);
    ASSERT_EQ(std::filesystem::remove(file_with(phone.cards(), "FN:山田 太郎")), true);
    const std::string party = file_with(phone.calendar(), "SUMMARY:party");
    ASSERT_EQ(shell_run("sed -i 's/^SUMMARY:party.*/SUMMARY:party moved\\r/' " + party).status, 0);
    vdirsyncer(phone);
    timer_run(a);
    timer_run(b);
    timer_run(a);
    vdirsyncer(phone);

    const std::string schedule =
        sjis_lines({"2026/12/15 電話で変更", "2026/12/21 歯医者", "2026/12/24 party moved"});
    EXPECT_EQ(read_file(a.home + "/ZKM_SCHE.DAT"), schedule);
    expect_same_homes(a, b);
    EXPECT_EQ(shown(phone.calendar(), "SUMMARY"),
              "Xmas eve\ngym\nparty moved\nrent\nreport due\n歯医者\n電話で変更\n");
    EXPECT_EQ(shown(phone.cards(), "TEL[^:]*"), "06-5555-9999\n090-0000-1111\n");
    EXPECT_EQ(shown(phone.cards(), "FN"), "Suzuki Hanako\n佐藤 花子\n");
    // The phone's entry is still its own item, with its UID, edited.
    EXPECT_EQ(file_with(phone.calendar(), "UID:phone-1@example.org"),
              file_with(phone.calendar(), "SUMMARY:電話で変更"));
    EXPECT_EQ(server.items("zk-schedule"), 7u);
    EXPECT_EQ(server.items("zk-addresses"), 2u);

    // Both computers change the same entry before they sync: both versions stay on both.
    for (const Device* d : {&a, &b}) {
        std::string text = read_file(d->home + "/ZKM_SCHE.DAT");
        const std::string by = d == &a ? "2026/12/24 party at A" : "2026/12/24 party at B";
        text.replace(text.find(sjis_lines({"2026/12/24 party moved"})), 80,
                     sjis_lines({by.c_str()}));
        write_file(d->home + "/ZKM_SCHE.DAT", text);
    }
    timer_run(a);
    const std::string both = timer_run(b);
    EXPECT_NE(both.find("1 changed on both sides and kept twice"), std::string::npos) << both;
    timer_run(a);
    vdirsyncer(phone);
    EXPECT_EQ(read_file(a.home + "/ZKM_SCHE.DAT"),
              sjis_lines({"2026/12/15 電話で変更", "2026/12/21 歯医者", "2026/12/24 party at A",
                          "2026/12/24 party at B"}));
    expect_same_homes(a, b);
    EXPECT_NE(shown(phone.calendar(), "SUMMARY").find("party at A\nparty at B\n"),
              std::string::npos);
    EXPECT_EQ(server.items("zk-schedule"), 8u);

    // Ten syncs in a row change nothing on either computer, in their folders or on the server.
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
    for (const Device* d : {&a, &b}) {
        const ShellRun run = vdirsyncer(*d);
        EXPECT_EQ(run.output.find("Copying"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Deleting"), std::string::npos) << run.output;
    }
    EXPECT_EQ(state(), before);
}

}  // namespace
