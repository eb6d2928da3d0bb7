/*
 * Runs patch_card over cards and edits and compares the text it gives back byte for byte, so the
 * order of lines, their CRLF ends and the parameters of untouched properties count as well as the
 * edited value. A second test holds inputs for which it gives back nothing. change_of builds the
 * edits of one field, and kStamp goes into each call but shows in the result only where the card
 * has a REV line.
 */
#include "vcard_patch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr char kStamp[] = "20270105T101500Z";

// Fills one field and leaves the others as a new CardChange has them, which stands for not edited.
// An empty value is an edit all the same, as the emptied number below shows.
CardChange change_of(int field, const std::string& value) {
    CardChange change;
    change[field] = value;
    return change;
}

TEST(VcardPatchTest, ChangesOnlyTheFieldsEditedHere) {
    struct Case {
        const char* what;
        std::string card;
        CardChange change;
        std::string expected;
    };
    // Two physical lines, the second a fold that starts with a blank: joining or refolding a line
    // outside the change would fail the comparison.
    const std::string photo =
        "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQ\r\n"
        " NDAsLDBkSEw8UHRofHh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/\r\n";
    // Leaves the card open, so each case adds its own properties and END:VCARD. There is no REV in
    // it, and the cases that add none expect none.
    const std::string head = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Taro\r\nN:Yamada;Taro;;;\r\n";
    const Case cases[] = {
        {"the note, with a photo, a birthday, a company and a third number kept, REV set",
         head +
             "TEL;TYPE=CELL:090\r\nTEL;TYPE=WORK:03\r\nTEL;TYPE=HOME:04\r\nEMAIL:t@example.jp\r\n" +
             photo +
             "BDAY:1980-05-05\r\nORG:Corp;Sales\r\nNOTE:old\r\nREV:2026-11-01T00:00:00Z\r\nEND:"
             "VCARD\r\n",
         change_of(kNote, "new; note, here"),
         head +
             "TEL;TYPE=CELL:090\r\nTEL;TYPE=WORK:03\r\nTEL;TYPE=HOME:04\r\nEMAIL:t@example.jp\r\n" +
             photo + "BDAY:1980-05-05\r\nORG:Corp;Sales\r\nNOTE:new\\; note\\, here\r\nREV:" +
             kStamp + "\r\nEND:VCARD\r\n"},
        {"the second number, its parameters and the grouped Apple form kept",
         head + "item1.TEL;type=pref;type=CELL:090\r\nitem2.TEL;type=WORK:03\r\nEND:VCARD\r\n",
         change_of(kTel2, "03-9999"),
         head +
             "item1.TEL;type=pref;type=CELL:090\r\nitem2.TEL;type=WORK:03-9999\r\nEND:VCARD\r\n"},
        {"an emptied number removed, a missing note added",
         head + "TEL:090\r\nTEL:03\r\nEND:VCARD\r\n",
         [] {
             CardChange c;
             // Set but empty: TEL:03 goes, while TEL:090, whose field the change does not set,
             // stays.
             c[kTel2] = "";
             // The card has no NOTE to replace, so the new line is expected right before
             // END:VCARD.
             c[kNote] = "added";
             return c;
         }(),
         head + "TEL:090\r\nNOTE:added\r\nEND:VCARD\r\n"},
        {"a 2.1 quoted-printable note written in UTF-8, saying so; its name's line kept",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=B1=B1=E7=94="
         "B0;=\r\n"
         "=E5=A4=AA=E9=83=8E;;;\r\nNOTE;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=82=A0\r\nEND:"
         "VCARD\r\n",
         change_of(kNote, "メモ"),
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=B1=B1=E7=94="
         "B0;=\r\n"
         "=E5=A4=AA=E9=83=8E;;;\r\nNOTE;CHARSET=UTF-8:メモ\r\nEND:VCARD\r\n"},
        {"the name in FN and N, N's other parts kept; the reading as the card has it",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A B\r\nN:A;B;M;Dr;\r\nX-PHONETIC-LAST-NAME:a\r\n"
         "X-PHONETIC-FIRST-NAME:b\r\nEND:VCARD\r\n",
         [] {
             CardChange c;
             // The blank parts the name: 山田 replaces A and 太郎 replaces B in N, M and Dr stay, and
             // FN takes the whole.
             c[kName] = "山田 太郎";
             c[kRead] = "やまだ たろう";
             return c;
         }(),
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:山田 太郎\r\nN:山田;太郎;M;Dr;\r\n"
         "X-PHONETIC-LAST-NAME:やまだ\r\nX-PHONETIC-FIRST-NAME:たろう\r\nEND:VCARD\r\n"},
        {"the postcode in the first ADR, its other parts and the second ADR kept",
         head + "ADR;TYPE=HOME:;;1-1-1;Chiyoda;Tokyo;100-0001;Japan\r\nADR;TYPE=WORK:;;2;;;;"
                "\r\nEND:VCARD\r\n",
         change_of(kPost, "100-0002"),
         head + "ADR;TYPE=HOME:;;1-1-1;Chiyoda;Tokyo;100-0002;Japan\r\nADR;TYPE=WORK:;;2;;;;"
                "\r\nEND:VCARD\r\n"},
        {"a changed address loses the printed labels of the old one, not another's",
         head + "item1.ADR:;;1-1-1;;;100-0001;\r\nitem1.LABEL:1-1-1\\n100-0001\r\n"
                "item2.ADR;LABEL=\"2-2\";TYPE=WORK:;;2-2;;;;\r\nitem2.LABEL:2-2\r\nEND:VCARD\r\n",
         change_of(kPost, "100-0002"),
         head + "item1.ADR:;;1-1-1;;;100-0002;\r\nitem2.ADR;LABEL=\"2-2\";TYPE=WORK:;;2-2;;;;\r\n"
                "item2.LABEL:2-2\r\nEND:VCARD\r\n"},
        {"4.0's LABEL parameter of the address goes with it",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nADR;TYPE=home;LABEL=\"1 Main St\":;;1 Main "
         "St;;;;\r\n"
         "END:VCARD\r\n",
         change_of(kAddr, "2 Main St"),
         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nADR;TYPE=home:;;2 Main St;;;;\r\nEND:VCARD\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(patch_card(c.card, c.change, kStamp), c.expected);
    }
}

TEST(VcardPatchTest, RefusesWhatItCannotPatch) {
    // Empty text holds no card at all; the next call has a card that begins and never reaches
    // END:VCARD.
    EXPECT_FALSE(patch_card("", change_of(kNote, "x"), kStamp));
    EXPECT_FALSE(
        patch_card("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\n", change_of(kNote, "x"), kStamp));
    // A reading kept as N's sort key would be a reading no longer.
    EXPECT_FALSE(
        patch_card("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nN;SORT-AS=\"a\":A;;;;\r\nEND:VCARD\r\n",
                   change_of(kRead, "b"), kStamp));
}

}  // namespace
