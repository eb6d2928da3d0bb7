// The vCard reader on the shapes writers give their lines, and the writer read back.
#include "vcard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VcardReader, FillsTheFieldsFromTheShapesWritersGiveTheirLines) {
    struct Case {
        const char* name;
        std::string text;
        CardFields fields;  // Read, Name, Post, Tel1, Tel2, Addr, Note
    };
    const Case cases[] = {
        {"LF only, lower-case names, a group",
         "begin:vcard\nversion:3.0\nfn:A B\nitem1.tel:1\n"
         "Item2.TEL;type=CELL:2\nTEL:3\nend:vcard\n",
         {"", "A B", "", "1", "2", "", ""}},
        {"folded with a blank and a tab",
         "BEGIN:VCARD\r\nFN:Ab\r\n cd\r\nNOTE:x\r\n\ty\r\nEND:VCARD\r\n",
         {"", "Abcd", "", "", "", "", "xy"}},
        {"escapes",
         "BEGIN:VCARD\r\nFN:a\\,b\\;c\\\\d\r\nNOTE:one\\ntwo\\Nthree\r\nEND:VCARD\r\n",
         {"", "a,b;c\\d", "", "", "", "", "one\ntwo\nthree"}},
        {"no FN: the name from N, the reading from the phonetic names",
         "BEGIN:VCARD\r\nN:Family;Given;;;\r\nX-PHONETIC-FIRST-NAME:g\r\n"
         "X-PHONETIC-LAST-NAME:f\r\nEND:VCARD\r\n",
         {"f g", "Family Given", "", "", "", "", ""}},
        {"the first address: region, locality and street; a tel: URI",
         "BEGIN:VCARD\r\nFN:x\r\nTEL;VALUE=uri:tel:+81-3\r\nADR:;;Street 1;City;Region;123;JP\r\n"
         "ADR:;;Other;;;999;\r\nEND:VCARD\r\n",
         {"", "x", "123", "+81-3", "", "Region City Street 1", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CardFields> cards = read_vcards(c.text);
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(cards[0], c.fields);
    }
}

TEST(VcardReader, ReadsEveryCompleteCardAndNothingOutsideOne) {
    const std::vector<CardFields> cards = read_vcards(
        "FN:outside\r\nBEGIN:VCARD\r\nFN:one\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:two\r\n"
        "END:VCARD\r\nBEGIN:VCARD\r\nFN:unended\r\n");
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0][kName], "one");
    EXPECT_EQ(cards[1][kName], "two");
}

TEST(VcardWriter, WhatItWritesReadsBackAsTheSameFields) {
    const CardFields card = {"やまだ たろう", "山田 太郎",
                             "100-0001",      "03-1",
                             "090-2",         "東京都千代田区丸の内一丁目九番一号東京駅前ビル十",
                             "a, b; c\\d\ne"};
    const std::string text = write_vcard(card, "u@zk");
    EXPECT_NE(text.find("N:山田;太郎;;;\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("X-PHONETIC-FIRST-NAME:たろう\r\n"), std::string::npos) << text;
    const std::vector<CardFields> back = read_vcards(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], card);
}

}  // namespace
