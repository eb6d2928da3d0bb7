#include "typing.h"

#include <gtest/gtest.h>

void add_entry(TermSession& t, const std::string& text) {
    ASSERT_TRUE(t.wait_until([&] { return t.row(1).find("12/ 21 MON") != std::string::npos; }))
        << t.row(1);
    t.settle();
    t.send("\x1b[2~");  // INS
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("Input Mode"); }));
    t.settle();
    t.send(text + "\r");
    ASSERT_TRUE(t.wait_until([&] { return t.row(4).find(text) != std::string::npos; })) << t.row(4);
    t.settle();
}

void quit_through_merge_notice(TermSession& t) {
    t.send("q");
    ASSERT_TRUE(
        t.wait_until([&] { return t.screen_contains("Merged with changes made elsewhere"); }));
    t.settle();
    t.send(" ");
}
