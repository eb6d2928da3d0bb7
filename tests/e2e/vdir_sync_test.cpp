// --sync-vdir without a server: what no reader understands in the folder is named and left,
// a side that lost most of its items is not taken as the user's removals, nothing but the
// folder's own files is read or written, and a sync while the manager has the files open is
// merged with its save.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "encoding.h"
#include "programs.h"
#include "support/shell_run.h"
#include "term_session.h"
#include "typing.h"

namespace {

struct Program {
    const char* name;
    const char* extension;
    const char* data_file;
    std::string item;  // one file's text
};

const Program kPrograms[] = {
    {"zkmanag", ".ics", "/ZKM_SCHE.DAT",
     "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\nUID:x-1\r\n"
     "DTSTAMP:20261201T000000Z\r\nDTSTART;VALUE=DATE:20261203\r\nSUMMARY:from the phone\r\n"
     "END:VEVENT\r\nEND:VCALENDAR\r\n"},
    {"zkmadd", ".vcf", "/ZKMADD.DAT",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:c-1\r\nFN:from the phone\r\nEND:VCARD\r\n"},
};

ShellRun sync(const Program& p, const std::string& home, const std::string& vdir) {
    std::vector<std::string> env =
        p.name == std::string("zkmanag") ? manager_env(home) : address_env(home);
    return shell_run(shell_command(env, p.name, "--sync-vdir " + vdir));
}

TEST(VdirSync, WhatNoReaderUnderstandsIsNamedLeftAndCountedAndTheRestIsSynced) {
    const std::string over_long(200000, 'A');
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        const std::string home = temp_home(), vdir = temp_home();
        const std::vector<std::string> bad = {"hello\r\n", std::string("\0\xff\xfe\x81", 4),
                                              over_long, "BEGIN:VCALENDAR\r\nBEGIN:VCARD\r\n"};
        for (std::size_t i = 0; i < bad.size(); ++i)
            write_file(vdir + "/bad" + std::to_string(i) + p.extension, bad[i]);
        write_file(vdir + "/good" + std::string(p.extension), p.item);
        for (int run = 0; run < 2; ++run) {
            const ShellRun r = sync(p, home, vdir);
            EXPECT_EQ(r.status, 1) << r.output;
            for (std::size_t i = 0; i < bad.size(); ++i)
                EXPECT_NE(r.output.find(vdir + "/bad" + std::to_string(i) + p.extension +
                                        " holds no item that can be read; it is left as it is"),
                          std::string::npos)
                    << r.output;
            EXPECT_NE(r.output.find(run == 0 ? "here 1 added" : "here 0 added"), std::string::npos)
                << r.output;
            EXPECT_NE(r.output.find(", 4 not read\n"), std::string::npos) << r.output;
        }
        for (std::size_t i = 0; i < bad.size(); ++i)
            EXPECT_EQ(read_file(vdir + "/bad" + std::to_string(i) + p.extension), bad[i]);
        EXPECT_NE(read_file(home + p.data_file).find("from the phone"), std::string::npos);
    }
}

// The n-th of several items on the phone: a day of its own, or a card of its own.
std::string phone_item(const Program& p, int n) {
    const std::string id = std::to_string(n);
    if (p.extension == std::string(".vcf"))
        return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:c-" + id + "\r\nFN:card " + id +
               "\r\nEND:VCARD\r\n";
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\nUID:x-" + id +
           "\r\nDTSTAMP:20261201T000000Z\r\nDTSTART;VALUE=DATE:202612" + std::to_string(10 + n) +
           "\r\nSUMMARY:item " + id + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

std::string status_file(const Program& p, const std::string& home) {
    return home + (p.extension == std::string(".vcf") ? "/ZKMADD.SYN" : "/ZKM_SYNC.DAT");
}

std::vector<std::string> vdir_files(const std::string& vdir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(vdir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(VdirSync, MostItemsGoneOnOneSideAreRemovedOnlyWithForceDelete) {
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        const std::string home = temp_home(), vdir = temp_home() + "/vdir";
        std::filesystem::create_directory(vdir);
        const auto file = [&](int n) { return vdir + "/i" + std::to_string(n) + p.extension; };
        for (int n = 1; n <= 8; ++n) write_file(file(n), phone_item(p, n));
        ASSERT_EQ(sync(p, home, vdir).status, 0);

        // Three of eight removed on the phone: a user's own removals.
        for (int n = 6; n <= 8; ++n) std::filesystem::remove(file(n));
        ShellRun r = sync(p, home, vdir);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("here 0 added, 0 changed, 3 removed"), std::string::npos)
            << r.output;

        // The data file gone: the folder is left as it is.
        const std::string data = read_file(home + p.data_file);
        const std::string status = read_file(status_file(p, home));
        const std::vector<std::string> five = vdir_files(vdir);
        std::filesystem::remove(home + p.data_file);
        r = sync(p, home, vdir);
        EXPECT_EQ(r.status, 1);
        const std::string here =
            p.extension == std::string(".vcf") ? "the address book" : "the schedule files";
        EXPECT_NE(r.output.find(here + " hold 0 of the 5 items synced last; nothing removed; "
                                       "--force-delete removes them"),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(vdir_files(vdir), five);
        EXPECT_EQ(read_file(status_file(p, home)), status);
        write_file(home + p.data_file, data);

        // The phone emptied but for one new item, then the folder gone altogether.
        for (int n = 1; n <= 5; ++n) std::filesystem::remove(file(n));
        write_file(file(9), phone_item(p, 9));
        for (int round = 0; round < 2; ++round) {
            r = sync(p, home, vdir);
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.output.find(vdir + " holds 0 of the 5 items synced last; nothing "
                                           "removed; --force-delete removes them"),
                      std::string::npos)
                << r.output;
            EXPECT_EQ(read_file(home + p.data_file), data);
            EXPECT_EQ(read_file(status_file(p, home)), status);
            if (round == 0) {
                EXPECT_EQ(vdir_files(vdir),
                          std::vector<std::string>{"i9" + std::string(p.extension)});
            }
            if (round == 0) std::filesystem::rename(vdir, vdir + ".aside");
        }
        std::filesystem::remove(vdir);
        std::filesystem::rename(vdir + ".aside", vdir);

        // Asked for, the removals are carried out, and the next sync has nothing to do.
        r = shell_run(
            shell_command(p.name == std::string("zkmanag") ? manager_env(home) : address_env(home),
                          p.name, "--force-delete --sync-vdir " + vdir));
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("here 1 added, 0 changed, 5 removed"), std::string::npos)
            << r.output;
        r = sync(p, home, vdir);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("here 0 added, 0 changed, 0 removed; there 0 added, 0 changed, 0 "
                                "removed"),
                  std::string::npos)
            << r.output;
        EXPECT_NE(read_file(home + p.data_file).find("9"), std::string::npos);
    }
}

std::vector<std::string> env_of(const Program& p, const std::string& home) {
    return p.name == std::string("zkmanag") ? manager_env(home) : address_env(home);
}

TEST(VdirSync, LinksFoldersAndFifosInTheFolderAreNeverReadOrWritten) {
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        const std::string home = temp_home(), vdir = temp_home(), outside = temp_home();
        const std::string ext = p.extension;
        write_file(vdir + "/i1" + ext, phone_item(p, 1));
        write_file(vdir + "/i2" + ext, phone_item(p, 2));
        ASSERT_EQ(sync(p, home, vdir).status, 0);
        // The item's file becomes a link to a file outside that holds its very bytes, so that
        // it looks unchanged; the item is then edited here, which would write its file.
        write_file(outside + "/victim", phone_item(p, 1));
        std::filesystem::remove(vdir + "/i1" + ext);
        std::filesystem::create_symlink(outside + "/victim", vdir + "/i1" + ext);
        std::filesystem::create_directory(vdir + "/folder" + ext);
        ASSERT_EQ(shell_run("mkfifo " + vdir + "/pipe" + ext).status, 0);
        std::string data = read_file(home + p.data_file);
        // "item 1" becomes "item 7" on its day; "card 1" becomes "card 7".
        const std::size_t at = data.find(p.extension == std::string(".vcf") ? "card 1" : "item 1");
        ASSERT_NE(at, std::string::npos);
        data[at + 5] = '7';
        write_file(home + p.data_file, data);

        const ShellRun r = sync(p, home, vdir);
        EXPECT_EQ(r.status, 1) << r.output;
        for (const std::string& what :
             {"/i1" + ext + " is a symbolic link", "/folder" + ext + " is a folder",
              "/pipe" + ext + " is a FIFO, a device or a socket"})
            EXPECT_NE(r.output.find(vdir + what + "; it is never read or written"),
                      std::string::npos)
                << what << "\n"
                << r.output;
        EXPECT_NE(r.output.find(", 3 refused"), std::string::npos) << r.output;
        EXPECT_EQ(read_file(outside + "/victim"), phone_item(p, 1));
        EXPECT_TRUE(std::filesystem::is_symlink(vdir + "/i1" + ext));
        EXPECT_EQ(read_file(vdir + "/i2" + ext), phone_item(p, 2));
        EXPECT_EQ(read_file(home + p.data_file), data);
        EXPECT_EQ(vdir_files(outside), std::vector<std::string>{"victim"});

        // An export into a folder whose file names are taken by a link writes none through it.
        const std::string exported = temp_home();
        const std::string export_option = "--export-vdir " + exported;
        ASSERT_EQ(shell_run(shell_command(env_of(p, home), p.name, export_option)).status, 0);
        const std::vector<std::string> names = vdir_files(exported);
        ASSERT_FALSE(names.empty());
        std::filesystem::remove(exported + "/" + names[0]);
        std::filesystem::create_symlink(outside + "/victim", exported + "/" + names[0]);
        const ShellRun e = shell_run(shell_command(env_of(p, home), p.name, export_option));
        EXPECT_EQ(e.status, 1) << e.output;
        EXPECT_NE(e.output.find(names[0] + " is a symbolic link; it is never read or written"),
                  std::string::npos)
            << e.output;
        EXPECT_EQ(read_file(outside + "/victim"), phone_item(p, 1));
    }
}

// Entries the manager moved into ZKM_SCHE.OLD itself leave the phone as removals of its own.
TEST(VdirSync, EntriesMovedToTheOldFileAreNoMassRemoval) {
    const Program& p = kPrograms[0];
    const std::string home = temp_home(), vdir = temp_home();
    for (int n = 1; n <= 8; ++n) {
        std::string item = phone_item(p, n);
        const std::size_t at = item.find("DATE:202612");
        item.replace(at, 11, "DATE:202610");  // October: older than a month on 21 December
        write_file(vdir + "/i" + std::to_string(n) + p.extension, item);
    }
    ASSERT_EQ(sync(p, home, vdir).status, 0);
    write_file(home + "/ZKMENU.DAT", "SCH_DELETE:1\r\n");
    TermSession t = start_manager(home, "/T");
    ASSERT_TRUE(t.wait_until([&] { return t.row(1).find("12/ 21 MON") != std::string::npos; }));
    t.settle();
    t.send("q");
    ASSERT_EQ(t.wait_exit(), 0);
    ASSERT_EQ(read_file(home + "/ZKM_SCHE.DAT"), "");
    const std::string old = read_file(home + "/ZKM_SCHE.OLD");
    ASSERT_EQ(std::count(old.begin(), old.end(), '\n'), 8);
    const ShellRun r = sync(p, home, vdir);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("there 0 added, 0 changed, 8 removed"), std::string::npos) << r.output;
    EXPECT_TRUE(vdir_files(vdir).empty());
}

// Runs the shell lines with folder on a file system of its own that holds 64 KB, in a
// mount namespace of the test's own; what they said.
ShellRun on_small_disk(const std::string& folder, const std::string& lines) {
    const std::string script = temp_home() + "/small.sh";
    write_file(script,
               "mount -t tmpfs -o size=64k tmpfs " + folder + " || exit 9\n" + lines + "\n");
    return shell_run("unshare -rm sh " + script);
}

// What could not be held or written is not counted as added.
TEST(VdirSync, CountsTellWhatReachedAFile) {
    const Program& p = kPrograms[0];
    const std::string home = temp_home(), vdir = temp_home();
    write_file(home + "/ZKMENU.DAT", "DOS_LIMITS:+\r\n");
    std::string personal;
    for (int n = 0; n < 61; ++n) personal += schedule_line("SUN full " + std::to_string(n));
    write_file(home + "/ZKM_PEVT.DAT", personal);
    write_file(vdir + "/weekly.ics",
               "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\nUID:w-1\r\n"
               "DTSTART;VALUE=DATE:20261207\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\nSUMMARY:weekly\r\n"
               "END:VEVENT\r\nEND:VCALENDAR\r\n");
    for (int round = 0; round < 2; ++round) {
        const ShellRun r = sync(p, home, vdir);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("here 0 added"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(", 1 refused"), std::string::npos) << r.output;
    }
    EXPECT_EQ(read_file(home + "/ZKM_PEVT.DAT"), personal);

    // A folder on a full file system: the files that could not be written are not counted.
    if (shell_run("unshare -rm true").status != 0) GTEST_SKIP() << "no mount namespace here";
    std::string many;
    for (int n = 0; n < 300; ++n)
        many += schedule_line("2026/12/" + std::to_string(10 + n % 18) + " entry number " +
                              std::to_string(n));
    write_file(home + "/ZKM_SCHE.DAT", many);
    const std::string small = temp_home();
    ShellRun r =
        on_small_disk(small, shell_command(manager_env(home), "zkmanag", "--sync-vdir " + small) +
                                 "\necho files $(ls " + small + " | wc -l)");
    EXPECT_NE(r.output.find("cannot write " + small + "/"), std::string::npos) << r.output;
    const std::size_t at = r.output.find("there "), files = r.output.find("files ");
    ASSERT_NE(at, std::string::npos) << r.output;
    ASSERT_NE(files, std::string::npos) << r.output;
    const int added_there = std::atoi(r.output.c_str() + at + 6);
    EXPECT_GT(added_there, 0) << r.output;
    EXPECT_EQ(added_there, std::atoi(r.output.c_str() + files + 6)) << r.output;

    // An import into a home on a full file system adds nothing, and says so.
    ASSERT_EQ(
        shell_run(shell_command(manager_env(home), "zkmanag", "--export-ics " + home + "/many.ics"))
            .status,
        0);
    r = on_small_disk(small, "dd if=/dev/zero of=" + small + "/fill bs=1k count=60 2>/dev/null\n" +
                                 shell_command(manager_env(small), "zkmanag",
                                               "--import-ics " + home + "/many.ics") +
                                 "\necho status $?");
    EXPECT_NE(r.output.find("zkmanag: cannot save " + small + "/ZKM_SCHE.DAT"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("zkmanag: 0 added"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("status 1"), std::string::npos) << r.output;
}

TEST(VdirSync, ASyncWhileTheManagerHasTheFilesOpenIsMergedWithItsSave) {
    const std::string home = temp_home(), vdir = temp_home();
    write_file(vdir + "/phone.ics", kPrograms[0].item);
    TermSession t = start_manager(home, "/T");
    add_entry(t, "typed");
    const ShellRun r = sync(kPrograms[0], home, vdir);
    EXPECT_EQ(r.status, 0) << r.output;
    quit_through_merge_notice(t);
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(read_file(home + "/ZKM_SCHE.DAT"),
              sjis_lines({"2026/12/03 from the phone", "2026/12/21 typed"}));
    // The entry typed meanwhile goes to the folder at the next sync, and nothing else moves.
    const ShellRun next = sync(kPrograms[0], home, vdir);
    EXPECT_EQ(next.output.rfind("zkmanag: here 0 added, 0 changed, 0 removed; there 1 added, 0 "
                                "changed, 0 removed",
                                0),
              0u)
        << next.output;
    EXPECT_EQ(shell_run("grep -l 'SUMMARY:typed' " + vdir + "/*.ics | wc -l").output, "1\n");
}

}  // namespace

namespace {

// An edit the card's own form cannot take (its reading is N's SORT-AS, which the patcher does
// not write) sends the card as the book makes it, and says what that costs.
TEST(VdirSync, ACardThatCannotBePatchedIsWrittenAnewAndSaysSo) {
    const Program& p = kPrograms[1];
    const std::string home = temp_home(), vdir = temp_home();
    write_file(vdir + "/c.vcf",
               "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:c-9\r\nFN:田中 一郎\r\n"
               "N;SORT-AS=\"たなか,いちろう\":田中;一郎;;;\r\nEMAIL:ichiro@example.jp\r\n"
               "END:VCARD\r\n");
    ASSERT_EQ(sync(p, home, vdir).status, 0);
    std::string book = read_file(home + p.data_file);
    const std::string reading = address_field(pc98::utf8_to_sjis("たなか いちろう"));
    ASSERT_NE(book.find(reading), std::string::npos);
    book.replace(book.find(reading), reading.size(),
                 address_field(pc98::utf8_to_sjis("たなか いちろ")));
    write_file(home + p.data_file, book);
    const ShellRun r = sync(p, home, vdir);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("zkmadd: " + vdir +
                            "/c.vcf: written anew, its other properties are "
                            "lost\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("there 0 added, 1 changed"), std::string::npos) << r.output;
    const std::string card = read_file(vdir + "/c.vcf");
    EXPECT_NE(card.find("UID:c-9\r\n"), std::string::npos) << card;
    EXPECT_EQ(card.find("EMAIL"), std::string::npos) << card;
}

}  // namespace
