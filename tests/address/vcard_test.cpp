// The vCard reader on the shapes writers give their lines, the encodings phones write, the
// sources of a reading and the cards it refuses; the phones' exports read whole; the writer
// read back.
#include "vcard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "card_fields.h"
#include "vcard_exchange.h"

namespace {

std::string card(const std::string& lines) {
    return "BEGIN:VCARD\r\n" + lines + "END:VCARD\r\n";
}

struct FieldsCase {
    const char* name;
    std::string text;
    CardFields fields;  // Read, Name, Post, Tel1, Tel2, Addr, Note
};

void expect_read_as(const FieldsCase& c) {
    SCOPED_TRACE(c.name);
    const std::vector<ReadCard> cards = read_vcards(c.text);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].refusal, "");
    EXPECT_EQ(cards[0].fields, c.fields);
}

TEST(VcardReader, FillsTheFieldsFromTheShapesWritersGiveTheirLines) {
    const FieldsCase cases[] = {
        {"LF only, lower-case names, a group",
         "begin:vcard\nversion:3.0\nfn:A B\nitem1.tel:1\n"
         "Item2.TEL;type=CELL:2\nTEL:3\nend:vcard\n",
         {"", "A B", "", "1", "2", "", ""}},
        {"folded with a blank and a tab",
         card("FN:Ab\r\n cd\r\nNOTE:x\r\n\ty\r\n"),
         {"", "Abcd", "", "", "", "", "xy"}},
        {"2.1 folds keep the blank, as RFC 822 unfolds",
         card("VERSION:2.1\r\nFN:Ab\r\n cd\r\nNOTE:x\r\n\ty\r\n"),
         {"", "Ab cd", "", "", "", "", "x\ty"}},
        {"escapes",
         card("FN:a\\,b\\;c\\\\d\r\nNOTE:one\\ntwo\\Nthree\r\n"),
         {"", "a,b;c\\d", "", "", "", "", "one\ntwo\nthree"}},
        {"no FN: the name from N, in Latin letters given name first; the reading from the phonetic "
         "names",
         card("N:Family;Given;;;\r\nX-PHONETIC-FIRST-NAME:g\r\nX-PHONETIC-LAST-NAME:f\r\n"),
         {"f g", "Given Family", "", "", "", "", ""}},
        {"the first address: region, locality and street; a tel: URI",
         card("FN:x\r\nTEL;VALUE=uri:tel:+81-3\r\nADR:;;Street 1;City;Region;123;JP\r\n"
              "ADR:;;Other;;;999;\r\n"),
         {"", "x", "123", "+81-3", "", "Region City Street 1", ""}},
        {"a quoted parameter holds colons and semicolons",
         card("VERSION:4.0\r\nFN:x\r\nADR;LABEL=\"a:b;c\":;;Street;;;123;\r\n"),
         {"", "x", "123", "", "", "Street", ""}},
        {"a byte order mark before the first card",
         "\xEF\xBB\xBF" + card("FN:x\r\n"),
         {"", "x", "", "", "", "", ""}},
        {"2.1's AGENT holds a card of its own that is not this one",
         card("VERSION:2.1\r\nFN:boss\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:secretary\r\nTEL:2\r\n"
              "END:VCARD\r\nTEL:1\r\n"),
         {"", "boss", "", "1", "", "", ""}},
    };
    for (const FieldsCase& c : cases) expect_read_as(c);
}

// 山田 in the encodings phones write it: UTF-8 E5B1B1 E794B0, Shift-JIS 8E52 9363, JIS 3B33
// 4544 (its first byte a ";"); ソ表, Shift-JIS 835C 955C, ends both of its bytes in "\".
TEST(VcardReader, DecodesTheTransferEncodingsAndCharsetsPhonesWrite) {
    const FieldsCase cases[] = {
        {"QUOTED-PRINTABLE UTF-8 with a soft line break inside a character",
         card("VERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=B1=B1=E7=94=\r\n"
              "=B0;=E5=A4=AA=E9=83=8E\r\n"),
         {"", "山田 太郎", "", "", "", "", ""}},
        {"2.1's bare QUOTED-PRINTABLE, lower-case hex, a line break; no charset: UTF-8",
         card("VERSION:2.1\r\nFN:x\r\nNOTE;QUOTED-PRINTABLE:a=3Db=0D=0A=e5=b1=b1\r\n"),
         {"", "x", "", "", "", "", "a=b\r\n山"}},
        {"QUOTED-PRINTABLE Shift-JIS",
         card("VERSION:2.1\r\nN;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8E=52=93=63\r\n"),
         {"", "山田", "", "", "", "", ""}},
        {"Shift_JIS spelled as Windows calls it",
         card("VERSION:2.1\r\nN;CHARSET=Shift_JIS:\x8E\x52\x93\x63\r\n"),
         {"", "山田", "", "", "", "", ""}},
        {"SJIS",
         card("VERSION:2.1\r\nN;CHARSET=SJIS:\x8E\x52\x93\x63\r\n"),
         {"", "山田", "", "", "", "", ""}},
        {"CP932",
         card("VERSION:2.1\r\nN;CHARSET=cp932:\x8E\x52\x93\x63\r\n"),
         {"", "山田", "", "", "", "", ""}},
        {"WINDOWS-31J",
         card("VERSION:2.1\r\nN;CHARSET=WINDOWS-31J:\x8E\x52\x93\x63\r\n"),
         {"", "山田", "", "", "", "", ""}},
        {"raw 8-bit Shift-JIS without a charset; a second byte 5Ch is no escape",
         card("VERSION:2.1\r\nN:\x83\x5C;\x95\x5C\r\nNOTE:\x83\x5C\\;\x95\x5C\r\nTEL:1\r\n"),
         {"", "ソ 表", "", "1", "", "", "ソ;表"}},
        {"ISO-2022-JP: a JIS byte \";\" splits nothing",
         card("VERSION:2.1\r\nN;CHARSET=ISO-2022-JP:\x1B$B;3ED\x1B(B;\x1B$BB@O:\x1B(B\r\n"),
         {"", "山田 太郎", "", "", "", "", ""}},
        {"BASE64 and b values are never text",
         card("VERSION:2.1\r\nFN:x\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ\r\n AAAA\r\n\r\n"
              "NOTE;ENCODING=b:QUJD\r\nNOTE;BASE64:QUJD\r\n"),
         {"", "x", "", "", "", "", ""}},
        {"8BIT is the bytes as they are",
         card("FN;ENCODING=8BIT:x=41\r\n"),
         {"", "x=41", "", "", "", "", ""}},
    };
    for (const FieldsCase& c : cases) expect_read_as(c);
}

TEST(VcardReader, TakesTheReadingFromTheCardsReadingsBeforeItsSortKeys) {
    const std::string n = "N;SORT-AS=\"sort,as\":Family;Given;;;\r\n";
    const std::string irmc = "SOUND;X-IRMC-N:ｲﾄｳ;ﾐｻｷ;;;\r\n";
    const std::string phonetic = "X-PHONETIC-LAST-NAME:ph\r\nX-PHONETIC-FIRST-NAME:on\r\n";
    const std::string sort_string = "SORT-STRING:sort string\r\n";
    const FieldsCase cases[] = {
        {"the phonetic names before all",
         card(sort_string + irmc + n + phonetic),
         {"ph on", "Given Family", "", "", "", "", ""}},
        {"one phonetic name is one",
         card("FN:x\r\nX-PHONETIC-FIRST-NAME:on\r\n" + irmc),
         {"on", "x", "", "", "", "", ""}},
        {"SOUND;X-IRMC-N's components joined as a name, before the sort keys",
         card(sort_string + n + irmc),
         {"ｲﾄｳ ﾐｻｷ", "Given Family", "", "", "", "", ""}},
        {"SOUND;TYPE=X-IRMC-N is the same",
         card("FN:x\r\nSOUND;TYPE=X-IRMC-N:ﾔﾏﾀﾞ\r\n"),
         {"ﾔﾏﾀﾞ", "x", "", "", "", "", ""}},
        {"other sounds are sound files",
         card("FN:x\r\nSOUND;WAVE:ｲﾄｳ\r\nSOUND;TYPE=X-IRMC-ORG:ｶｲｼｬ\r\n"),
         {"", "x", "", "", "", "", ""}},
        {"SORT-AS of N before SORT-STRING",
         card(sort_string + n),
         {"sort as", "Given Family", "", "", "", "", ""}},
        {"SORT-AS in RFC 6868's carets",
         card("N;SORT-AS=a^'b^^:F;G;;;\r\n"),
         {"a\"b^", "G F", "", "", "", "", ""}},
        {"SORT-STRING", card("FN:x\r\n" + sort_string), {"sort string", "x", "", "", "", "", ""}},
        {"no reading: none is made from the name",
         card("FN:やまだ\r\nN:やまだ;;;;\r\n"),
         {"", "やまだ", "", "", "", "", ""}},
    };
    for (const FieldsCase& c : cases) expect_read_as(c);
}

TEST(VcardReader, RefusesACardItCannotDecodeAndSaysWhy) {
    struct Case {
        std::string text;
        const char* told;  // refusal_text of the last card
    };
    const Case cases[] = {
        {card("FN:Ivan\r\nN;CHARSET=KOI8-R:\xE9\xD7\xC1\xCE\r\n"),
         "card 1 (Ivan): unknown CHARSET=KOI8-R"},
        {card("N;CHARSET=KOI8-R:\xE9\xD7\xC1\xCE\r\nFN:Ivan\r\n"),
         "card 1: unknown CHARSET=KOI8-R"},  // before the name
        {card("FN:x\r\nNOTE;ENCODING=QUOTED-PRINTABLE:=E3=8\r\n"),
         "card 1 (x): bad QUOTED-PRINTABLE in NOTE"},
        {card("FN:x\r\nNOTE;ENCODING=QUOTED-PRINTABLE:=G0\r\n"),
         "card 1 (x): bad QUOTED-PRINTABLE in NOTE"},
        {card("FN:x\r\nNOTE;QUOTED-PRINTABLE:abc=\r\n"),  // a soft break into END:VCARD
         "card 1 (x): bad QUOTED-PRINTABLE in NOTE"},
        {card("FN:x\r\nNOTE;ENCODING=X-UUENCODE:abc\r\n"),
         "card 1 (x): unknown ENCODING=X-UUENCODE in NOTE"},
        {card("FN:x\r\nADR;CHARSET=UTF-8:;;\x8E\x52\r\n"), "card 1 (x): ADR is not valid UTF-8"},
        {card("FN:x\r\nNOTE;CHARSET=SHIFT_JIS:\x81\r\n"),
         "card 1 (x): NOTE is not valid SHIFT_JIS"},
        {card("FN:x\r\nNOTE;CHARSET=US-ASCII:\xE5\xB1\xB1\r\n"),
         "card 1 (x): NOTE is not valid US-ASCII"},
        {card("FN:x\r\nNOTE;CHARSET=ISO-2022-JP:\x1B$(Dab\x1B(B\r\n"),
         "card 1 (x): NOTE is not valid ISO-2022-JP"},
        {card("FN:x\r\nNOTE:\x80\xFF\r\n"), "card 1 (x): NOTE is neither UTF-8 nor Shift-JIS"},
        {card("FN:y\r\n") + card("FN:x\r\n") + card("FN:z\r\nTEL;CHARSET=KOI8-R:1\r\n"),
         "card 3 (z): unknown CHARSET=KOI8-R"},
        {card("FN:a\x1B[2Jb\r\nNOTE;CHARSET=X:y\r\n"), "card 1 (a?[2Jb): unknown CHARSET=X"},
        {card("FN:one\r\n") + "BEGIN:VCARD\r\nFN:two\r\n", "card 2 (two): no END:VCARD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        const std::vector<ReadCard> cards = read_vcards(c.text);
        ASSERT_FALSE(cards.empty());
        const ReadCard& last = cards.back();
        EXPECT_EQ(refusal_text(last), c.told);
        // Nothing but the name of a refused card is kept.
        CardFields only_name{};
        only_name[kName] = last.fields[kName];
        EXPECT_EQ(last.fields, only_name);
        for (std::size_t i = 0; i + 1 < cards.size(); ++i) EXPECT_EQ(cards[i].refusal, "");
    }
}

TEST(VcardReader, ReadsEveryCardAndNothingOutsideOne) {
    // The first card is cut off by the next one's BEGIN:VCARD.
    const std::vector<ReadCard> cards = read_vcards(
        "FN:outside\r\nBEGIN:VCARD\r\nFN:cut\r\nBEGIN:VCARD\r\nFN:one\r\nUID:u1\r\n"
        "END:VCARD\r\nFN:between\r\nBEGIN:VCARD\r\nFN:two\r\nEND:VCARD\r\n");
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(refusal_text(cards[0]), "card 1 (cut): no END:VCARD");
    EXPECT_EQ(cards[1].refusal, "");
    EXPECT_EQ(cards[1].fields[kName], "one");
    EXPECT_EQ(cards[1].uid, "u1");
    EXPECT_EQ(cards[2].fields[kName], "two");
    EXPECT_EQ(cards[2].number, 3);
}

// The exports of tests/fixtures/exchange (phones, Google, an iPhone, 4.0), every card whole.
TEST(VcardReader, ReadsThePhonesExportsWhole) {
    struct Case {
        const char* file;
        std::vector<CardFields> cards;
    };
    const Case cases[] = {
        {"android21.vcf",
         {{"たかはし いちろう", "高橋 一郎", "604-8001", "080-1111-2222", "03-1111-2222",
           "京都府 京都市中京区 河原町通1-1", ""}}},
        {"android30.vcf", {{"なかむら あい", "中村 愛", "", "080-9999-0000", "", "", ""}}},
        {"apple.vcf",
         {{"さとう はなこ", "佐藤 花子", "530-0001", "080-2222-3333", "06-2222-3333",
           "大阪府 大阪市北区 梅田1-2-3", ""}}},
        {"google.vcf",
         {{"やまだ たろう", "山田 太郎", "100-0001", "090-1234-5678", "03-1234-5678",
           "東京都 千代田区 千代田1-1-1 千代田マンション101号室",
           "大学の同級生。奥さんは花子さん。\n年賀状は毎年送る。"},
          {"", "John Smith", "98101", "+1 206 555 0100", "", "WA Seattle 1 Main St", ""}}},
        {"v4.vcf",
         {{"すずき じろう", "鈴木 次郎", "060-0001", "+81-90-3333-4444", "+81-3-3333-4444",
           "北海道 札幌市中央区 北一条西1-1", ""}}},
        {"fphone-qp-sjis.vcf",
         {{"ｲﾄｳ ﾐｻｷ", "伊藤 美咲", "812-0011", "090-5555-6666", "092-555-6666",
           "福岡県福岡市博多区博多駅前1-1", "会社の後輩"}}},
        {"fphone-raw-sjis.vcf", {{"ﾜﾀﾅﾍﾞ ｹﾝ", "渡辺 健", "", "070-7777-8888", "", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = read_file(std::string(ZK_FIXTURES) + "/exchange/" + c.file);
        ASSERT_FALSE(text.empty());
        const std::vector<ReadCard> cards = read_vcards(text);
        ASSERT_EQ(cards.size(), c.cards.size());
        for (std::size_t i = 0; i < cards.size(); ++i) {
            EXPECT_EQ(cards[i].refusal, "");
            EXPECT_EQ(cards[i].fields, c.cards[i]);
        }
    }
}

TEST(VcardWriter, WhatItWritesReadsBackAsTheSameFields) {
    const CardFields fields = {"やまだ たろう", "山田 太郎",
                               "100-0001",      "03-1",
                               "090-2",         "東京都千代田区丸の内一丁目九番一号東京駅前ビル十",
                               "a, b; c\\d\ne"};
    const std::string text = write_vcard(fields, "u@zk");
    EXPECT_NE(text.find("N:山田;太郎;;;\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("X-PHONETIC-FIRST-NAME:たろう\r\n"), std::string::npos) << text;
    const std::vector<ReadCard> back = read_vcards(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].fields, fields);
    EXPECT_EQ(back[0].uid, "u@zk");
}

// An address in parts comes back with one blank between them: one whose blanks stand
// otherwise is written whole, so that it reads back as it was.
TEST(VcardWriter, AnAddressReadsBackWithItsBlanksAsTheyWere) {
    for (const std::string address :
         {"東京都 千代田区 丸の内 1-9-1", "東京都  千代田区 丸の内", " 東京都 千代田区 丸の内",
          "東京都 千代田区 ", "東京都 千代田区  丸の内"}) {
        SCOPED_TRACE(address);
        CardFields fields = {"", "山田", "", "", "", address, ""};
        const std::vector<ReadCard> back = read_vcards(write_vcard(fields, "u@zk"));
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].fields[kAddr], address);
    }
}

// A private use character would land in CP932's user-defined rows, which the PC-98 has not:
// it is written as 〓 and counted, so that no field holds a code the screen reads otherwise.
TEST(VcardRecord, APrivateUseCharacterBecomesTheMarkOfWhatShiftJisLacks) {
    CardFields fields = {"", "名\uE000前\uF8FF", "", "", "", "", ""};
    int replaced = 0;
    const CardFields record = record_fields(fields, replaced);
    EXPECT_EQ(record[kName], "\x96\xBC\x81\xAC\x91\x4F\x81\xAC");
    EXPECT_EQ(replaced, 2);
}

}  // namespace
