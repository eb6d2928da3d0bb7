// --sync-vdir without a server: what no reader understands in the folder is named and left,
// a folder that lost every file at once is not taken as every item removed, and a sync while
// the manager has the files open is merged with its save.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

TEST(VdirSync, AFolderThatLostEveryFileIsNotTakenAsEveryItemRemoved) {
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        const std::string home = temp_home(), vdir = temp_home() + "/vdir";
        std::filesystem::create_directory(vdir);
        write_file(vdir + "/good" + std::string(p.extension), p.item);
        ASSERT_EQ(sync(p, home, vdir).status, 0);
        const std::string data = read_file(home + p.data_file);
        std::filesystem::remove_all(vdir);
        const ShellRun r = sync(p, home, vdir);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(vdir + " holds none of the 1 items of the last sync; nothing is "
                                       "synced"),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(read_file(home + p.data_file), data);
    }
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
