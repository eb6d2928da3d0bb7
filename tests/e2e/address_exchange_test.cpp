// The address book as vCards, from a shell: what khard and python3-vobject make of an export,
// what an import makes of the cards Google, an iPhone and a vCard 4.0 writer give, a round
// trip that gives the book back byte for byte, feature phones' Shift-JIS cards, a card that
// cannot be decoded, a book far larger than the DOS program's, and with DOS_LIMITS:+ its
// limit of 162 cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "encoding.h"
#include "programs.h"
#include "support/shell_run.h"
#include "term_session.h"

namespace {

// The options go in as one string, so an option and its path are written together, as in
// "--import-vcf /path/in.vcf".
std::string book_command(const std::string& home, const std::string& options) {
    return shell_command(address_env(home), "zkmadd", options);
}

// Returns the bytes it wrote, so a test can check later that the book is unchanged or came back
// the same. The first record fills all seven fields, with a comma and a semicolon in the note that
// a vCard has to escape. The second leaves most fields empty and has a comma in its name, which
// marks "Suzuki" as the family name.
std::string filled_book(const std::string& home) {
    const std::string bytes =
        address_record({"yamada taro", "山田 太郎", "100-0001", "03-1234-5678", "090-1111-2222",
                        "東京都 千代田区 千代田1-1-1", "note, with; marks"}) +
        address_record({"suzuki", "Suzuki, Hanako", "", "06-5555-0000", "", "", ""}) + kAddressEnd;
    write_file(home + "/ZKMADD.DAT", bytes);
    return bytes;
}

TEST(AddressExport, KhardListsTheCardsAndVobjectReadsEveryField) {
    const std::string home = temp_home();
    filled_book(home);
    // The test does not create this folder; the export has to.
    const std::string vdir = temp_home() + "/cards";
    const ShellRun exported = shell_run(book_command(home, "--export-vdir " + vdir));
    ASSERT_EQ(exported.status, 0) << exported.output;

    write_file(home + "/khard.conf",
               "[addressbooks]\n[[zk]]\npath = " + vdir + "\n[general]\ndefault_action = list\n");
    const std::string khard = "khard -c " + home + "/khard.conf ";
    // Error output is joined in, so a complaint from khard about a card fails the comparison
    // instead of passing unseen.
    EXPECT_EQ(shell_run(khard + "phone --parsable 2>&1").output,
              "06-5555-0000\tHanako Suzuki\tVOICE\n"
              "03-1234-5678\t太郎 山田\tVOICE\n090-1111-2222\t太郎 山田\tVOICE\n");
    // Only the second column is compared, the name as khard shows it.
    const ShellRun listed = shell_run(khard + "list --parsable 2>&1 | cut -f2");
    EXPECT_EQ(listed.output, "Hanako Suzuki\n太郎 山田\n");

    ASSERT_EQ(shell_run(book_command(home, "--export-vcf " + home + "/all.vcf")).status, 0);
    // The script prints a list for every property that may be missing. An empty field of the book
    // must give [] here, not a list with an empty string, so the export has to leave the property
    // out.
    write_file(home + "/parse.py",
               "import sys, vobject\n"
               "for c in vobject.readComponents(open(sys.argv[1]).read()):\n"
               "    get = lambda n: [p.value for p in c.contents.get(n, [])]\n"
               "    adr = [(a.code, a.region, a.city, a.street) for a in get('adr')]\n"
               "    print(c.version.value, c.uid.value.endswith('@zk-organiser'), c.fn.value,\n"
               "          c.n.value.family, c.n.value.given, get('x-phonetic-last-name'),\n"
               "          get('x-phonetic-first-name'), get('tel'), adr, get('note'))\n");
    // The book's single fields come apart at their spaces: "東京都 千代田区 千代田1-1-1" becomes region,
    // city and street, and "yamada taro" becomes family and given reading. "suzuki" is one word,
    // so it is only a family reading.
    EXPECT_EQ(shell_run("/usr/bin/python3 " + home + "/parse.py " + home + "/all.vcf 2>&1").output,
              "3.0 True 山田 太郎 山田 太郎 ['yamada'] ['taro'] ['03-1234-5678', "
              "'090-1111-2222'] [('100-0001', '東京都', '千代田区', '千代田1-1-1')] "
              "['note, with; marks']\n"
              "3.0 True Suzuki, Hanako Suzuki Hanako ['suzuki'] [] ['06-5555-0000'] [] []\n");
}

TEST(AddressExchange, ExportAndImportIntoAnEmptyBookGiveTheSameFile) {
    const std::string home = temp_home();
    const std::string bytes = filled_book(home);
    const std::string out = temp_home();
    ASSERT_EQ(shell_run(book_command(home, "--export-vcf " + out + "/all.vcf")).status, 0);
    ASSERT_EQ(shell_run(book_command(home, "--export-vdir " + out + "/cards")).status, 0);
    // A folder's files come in the order of their names, which are no order of the book's.
    auto records = [](const std::string& file) {
        // Cuts a book into its 400-byte records and sorts them, so that two books can be compared
        // whatever the order of their cards. A tail shorter than a record is left out.
        std::vector<std::string> found;
        for (std::size_t at = 0; at + 400 <= file.size(); at += 400)
            found.push_back(file.substr(at, 400));
        std::sort(found.begin(), found.end());
        return found;
    };
    // Each source goes into an empty home of its own, so the second import cannot find cards the
    // first one left.
    for (const char* source : {"/all.vcf", "/cards"}) {
        SCOPED_TRACE(source);
        const std::string fresh = temp_home();
        const ShellRun imported = shell_run(book_command(fresh, "--import-vcf " + out + source));
        EXPECT_EQ(imported.status, 0);
        EXPECT_EQ(imported.output,
                  "zkmadd: 2 added, 0 already present, 0 characters without a "
                  "Shift-JIS form written as 〓, 0 refused\n");
        // A single file keeps the order of the book, so its import must give the same bytes. For
        // the folder only the sorted records are compared.
        if (source == std::string("/all.vcf")) {
            EXPECT_EQ(read_file(fresh + "/ZKMADD.DAT"), bytes);
        }
        EXPECT_EQ(records(read_file(fresh + "/ZKMADD.DAT")), records(bytes));
        const std::string imported_bytes = read_file(fresh + "/ZKMADD.DAT");
        // The second import of the same source must recognise both cards and leave the file alone.
        // Searching backwards from position 0 tests only whether the output starts with the text.
        const ShellRun again = shell_run(book_command(fresh, "--import-vcf " + out + source));
        EXPECT_EQ(again.output.rfind("zkmadd: 0 added, 2 already present", 0), 0u) << again.output;
        EXPECT_EQ(read_file(fresh + "/ZKMADD.DAT"), imported_bytes);
    }
}

// Cards as khard writes them (FN given name first, whatever the script) come back with the
// same N, and a structured ADR of a Japanese address with the same parts.
TEST(AddressExchange, TheFamilyNameAndTheAddressPartsOfACardSurviveARoundTrip) {
    const std::string home = temp_home();
    // Each card tests another way to tell the family name: a Japanese FN with the given name
    // first, a Latin one in the same order, a Latin one with the family name first, and a card
    // with N but no FN. The second address has a street and nothing else.
    write_file(home + "/in.vcf",
               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:太郎 山田\r\nN:山田;太郎;;;\r\n"
               "ADR:;;千代田1-1-1 千代田マンション;千代田区;東京都;100-0001;\r\nEND:VCARD\r\n"
               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:John Smith\r\nN:Smith;John;;;\r\n"
               "ADR:;;1 Main St;;;;\r\nEND:VCARD\r\n"
               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Yamada Hanako\r\nN:Yamada;Hanako;;;\r\n"
               "END:VCARD\r\n"
               "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jane;;;\r\nEND:VCARD\r\n");
    ASSERT_EQ(shell_run(book_command(home, "--import-vcf " + home + "/in.vcf")).status, 0);
    ASSERT_EQ(shell_run(book_command(home, "--export-vcf " + home + "/all.vcf")).status, 0);
    // The same book in a home that holds no originals: every card as the book makes it.
    const std::string copied = temp_home();
    // Only the book is copied, so this export has nothing to work from but the records. Comparing
    // both exports separates what the book itself keeps from what the stored originals add.
    write_file(copied + "/ZKMADD.DAT", read_file(home + "/ZKMADD.DAT"));
    ASSERT_EQ(shell_run(book_command(copied, "--export-vcf " + home + "/made.vcf")).status, 0);
    write_file(home + "/parse.py",
               "import sys, vobject\n"
               "for c in vobject.readComponents(open(sys.argv[1]).read()):\n"
               "    adr = [(a.value.street, a.value.city, a.value.region, a.value.code)\n"
               "           for a in c.contents.get('adr', [])]\n"
               "    print(c.fn.value, '|', c.n.value.family, '|', c.n.value.given, adr)\n");
    const auto parsed = [&](const char* name) {
        // The lines are sorted, so the order of the cards does not matter, and errors from Python
        // end up in the compared text.
        return shell_run("/usr/bin/python3 " + home + "/parse.py " + home + "/" + name +
                         " 2>&1 | sort")
            .output;
    };
    // Imported cards go back as they came; one without its FN is made anew.
    EXPECT_EQ(parsed("all.vcf"),
              "Jane Doe | Doe | Jane []\n"
              "John Smith | Smith | John [('1 Main St', '', '', '')]\n"
              "Yamada Hanako | Yamada | Hanako []\n"
              "太郎 山田 | 山田 | 太郎 [('千代田1-1-1 千代田マンション', '千代田区', '東京都', "
              "'100-0001')]\n");
    // The name field alone must give back N. "John Smith" is read with the given name first, so
    // "Yamada Hanako" would come back with the family name Hanako; the book therefore holds it
    // with a comma. The Japanese name is kept with the family name first and needs none.
    EXPECT_EQ(parsed("made.vcf"),
              "Jane Doe | Doe | Jane []\n"
              "John Smith | Smith | John [('1 Main St', '', '', '')]\n"
              "Yamada, Hanako | Yamada | Hanako []\n"
              "山田 太郎 | 山田 | 太郎 [('千代田1-1-1 千代田マンション', '千代田区', '東京都', "
              "'100-0001')]\n");
}

// Full fields of kanji make content lines longer than a vCard line may be.
TEST(AddressExchange, LongFieldsAreFoldedBetweenCharactersAndReadBackWhole) {
    const std::string home = temp_home();
    // These 24 characters take 48 bytes in Shift-JIS, which fills a field, and 72 bytes in UTF-8.
    // With "NOTE:" before them the line has 77 bytes and must be folded.
    const char* kanji = "東京都千代田区丸の内一丁目九番一号東京駅前ビル十";
    const std::string bytes =
        address_record({"とうきょう たろう", "東京 太郎", "100-0005", "", "", kanji, kanji}) +
        kAddressEnd;
    write_file(home + "/ZKMADD.DAT", bytes);
    ASSERT_EQ(shell_run(book_command(home, "--export-vcf " + home + "/all.vcf")).status, 0);
    const std::string vcf = read_file(home + "/all.vcf");
    std::size_t longest = 0, continued = 0;
    // Walks over the lines by their CRLF, which is not counted in their length. A line that starts
    // with a space continues the one before.
    for (std::size_t at = 0, end; (end = vcf.find("\r\n", at)) != std::string::npos; at = end + 2) {
        longest = std::max(longest, end - at);
        if (vcf[at] == ' ') {
            ++continued;
            // In UTF-8 the bytes after the first of a character have the form 10xxxxxx. One of
            // them right after the folding space would mean that a character was cut in two.
            EXPECT_NE(static_cast<unsigned char>(vcf[at + 1]) & 0xC0, 0x80)
                << vcf.substr(at, end - at);
        }
    }
    EXPECT_LE(longest, 75u);
    // The address and the note are folded once each, and no other line is long enough.
    EXPECT_EQ(continued, 2u) << vcf;
    write_file(home + "/parse.py",
               "import sys, vobject\n"
               "c = vobject.readOne(open(sys.argv[1]).read())\n"
               "print(c.note.value, c.adr.value.street)\n");
    EXPECT_EQ(shell_run("/usr/bin/python3 " + home + "/parse.py " + home + "/all.vcf").output,
              std::string(kanji) + " " + kanji + "\n");
    const std::string fresh = temp_home();
    ASSERT_EQ(shell_run(book_command(fresh, "--import-vcf " + home + "/all.vcf")).status, 0);
    // The import has to join the folded lines without adding or losing a space, or the full fields
    // would no longer match byte for byte.
    EXPECT_EQ(read_file(fresh + "/ZKMADD.DAT"), bytes);
}

TEST(AddressImport, CardsOfGoogleAPhoneAndVersionFourFillTheFields) {
    struct Case {
        const char* name;
        // The record is what the card must become in the book, built from seven fields: reading,
        // name, postal code, two telephone numbers, address and note.
        std::string card, record;
        int replaced;
        // It is added to the end of the summary as it stands, so each text starts with its own
        // comma.
        const char* losses;  // what the summary tells the book does not hold
    };
    // The note of the first card is cut after 48 bytes, at "the for", once its fold is joined and
    // its escaped comma restored. The second card ends its lines with LF alone; ü and ö become 〓,
    // which makes two replaced characters, and the third number finds no field. In the last card
    // the address starts with a one-byte digit, so 23 kanji make 47 bytes. A 24th would need 49,
    // and the cut falls before it instead of through it.
    const Case cases[] = {
        {"Google 3.0",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:佐藤 花子\r\nN:佐藤;花子;;;\r\n"
         "X-PHONETIC-FIRST-NAME:はなこ\r\nX-PHONETIC-LAST-NAME:さとう\r\n"
         "item1.TEL:+81 3-0000-1111\r\nitem1.X-ABLabel:\r\n"
         "ADR;TYPE=HOME:;;銀座1-2-3;中央区;東京都;104-0061;Japan\r\n"
         "NOTE:long note that goes on and on\\, well past the forty-eight bytes of a f\r\n"
         " ield\r\nEND:VCARD\r\n",
         address_record({"さとう はなこ", "佐藤 花子", "104-0061", "+81 3-0000-1111", "",
                         "東京都 中央区 銀座1-2-3",
                         "long note that goes on and on, well past the for"}),
         0, ", 1 texts cut"},
        {"iPhone 3.0",
         "BEGIN:VCARD\nVERSION:3.0\nPRODID:-//Apple Inc.//iPhone OS 17.0//EN\n"
         "N:Müller;Jörg;;;\nFN:Jörg Müller\nTEL;type=CELL;type=VOICE;type=pref:+49 170 1234567\n"
         "TEL;type=HOME;type=VOICE:+49 30 123456\nTEL;type=WORK:+49 30 999\nEND:VCARD\n",
         address_record({"", "J〓rg M〓ller", "", "+49 170 1234567", "+49 30 123456", "", ""}), 2,
         ", dropped: 1 TEL beyond two"},
        {"4.0",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:田中 一郎 🎂\r\nN:田中;一郎;;;\r\n"
         "TEL;VALUE=uri;TYPE=\"voice,cell\":tel:+81-90-2222-3333\r\n"
         "ADR;LABEL=\"x\":;;1大阪府大阪市北区梅田一丁目一番一号大阪駅前第一ビル;;;530-0001;\r\n"
         "END:VCARD\r\n",
         address_record({"", "田中 一郎 〓", "530-0001", "+81-90-2222-3333", "",
                         "1大阪府大阪市北区梅田一丁目一番一号大阪駅前第一", ""}),
         1, ", 1 texts cut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string home = temp_home();
        write_file(home + "/in.vcf", c.card);
        const ShellRun r = shell_run(book_command(home, "--import-vcf " + home + "/in.vcf"));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, "zkmadd: 1 added, 0 already present, " + std::to_string(c.replaced) +
                                " characters without a Shift-JIS form written as 〓, 0 refused" +
                                c.losses + "\n");
        // The book did not exist before, so the file must be exactly the one record and the end
        // mark.
        EXPECT_EQ(read_file(home + "/ZKMADD.DAT"), c.record + kAddressEnd);
    }
}

// A record of Shift-JIS fields as they are, so that what is stored is checked byte for byte
// and not through the program's own conversion.
std::string sjis_record(std::initializer_list<std::string> fields) {
    // The first line has 1 + 47 + 2 = 50 bytes. Seven fields of 50 bytes follow, which gives the
    // 400 bytes of a record.
    std::string r = ";" + std::string(47, '-') + "\r\n";
    for (const std::string& field : fields) r += address_field(field);
    return r;
}

std::string fixture(const char* name) {
    return std::string(ZK_SOURCE_DIR) + "/tests/fixtures/exchange/" + name;
}

// Feature phones write vCard 2.1 in Shift-JIS, QUOTED-PRINTABLE or raw, with the reading in
// SOUND;X-IRMC-N; the book takes their bytes as they were. 髙 and ⅰ, which CP932 writes in
// its IBM rows, are stored in the NEC rows a PC-98 has (EEE0, EEEF).
TEST(AddressImport, FeaturePhoneCardsAreStoredInTheirShiftJisAndExportedAsTheSameText) {
    const std::string home = temp_home();
    // This card is UTF-8, unlike the two fixtures, so its name goes through the conversion to
    // Shift-JIS and shows which of the double codes is chosen.
    write_file(home + "/ibm.vcf",
               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:髙橋 ⅰ\r\nTEL:1\r\nEND:VCARD\r\n");
    // All three go into the same book one after another, so each run also has to keep the cards
    // before it, and the records below stand in this order.
    for (const std::string& file :
         {fixture("fphone-qp-sjis.vcf"), fixture("fphone-raw-sjis.vcf"), home + "/ibm.vcf"}) {
        const ShellRun r = shell_run(book_command(home, "--import-vcf " + file));
        EXPECT_EQ(r.status, 0) << file;
        EXPECT_EQ(r.output,
                  "zkmadd: 1 added, 0 already present, 0 characters without a Shift-JIS form "
                  "written as 〓, 0 refused\n");
    }
    // The readings are half-width katakana of one byte each and must not be widened. The third
    // record has the two NEC codes around an ordinary kanji.
    const std::string book =
        sjis_record({"\xB2\xC4\xB3 \xD0\xBB\xB7", "\x88\xC9\x93\xA1 \x94\xFC\x8D\xE7", "812-0011",
                     "090-5555-6666", "092-555-6666",
                     "\x95\x9F\x89\xAA\x8C\xA7\x95\x9F\x89\xAA\x8E\x73\x94\x8E\x91\xBD\x8B\xE6"
                     "\x94\x8E\x91\xBD\x89\x77\x91\x4F\x31\x2D\x31",
                     "\x89\xEF\x8E\xD0\x82\xCC\x8C\xE3\x94\x79"}) +
        sjis_record({"\xDC\xC0\xC5\xCD\xDE \xB9\xDD", "\x93\x6E\x95\xD3 \x8C\x92", "",
                     "070-7777-8888", "", "", ""}) +
        sjis_record({"", "\xEE\xE0\x8B\xB4 \xEE\xEF", "", "1", "", "", ""}) + kAddressEnd;
    EXPECT_EQ(read_file(home + "/ZKMADD.DAT"), book);

    ASSERT_EQ(shell_run(book_command(home, "--export-vcf " + home + "/all.vcf")).status, 0);
    write_file(home + "/parse.py",
               "import sys, vobject\n"
               "for c in vobject.readComponents(open(sys.argv[1]).read()):\n"
               "    get = lambda n: [p.value for p in c.contents.get(n, [])]\n"
               "    adr = [(a.code, a.street) for a in get('adr')]\n"
               "    print(c.fn.value, get('x-phonetic-last-name'), get('x-phonetic-first-name'),\n"
               "          get('tel'), adr, get('note'))\n");
    // The bytes have to come back as the same text: half-width readings stay half-width, and the
    // NEC codes give 髙 and ⅰ again. The address has no spaces to split it at, so all of it is the
    // street.
    EXPECT_EQ(shell_run("/usr/bin/python3 " + home + "/parse.py " + home + "/all.vcf 2>&1").output,
              "伊藤 美咲 ['ｲﾄｳ'] ['ﾐｻｷ'] ['090-5555-6666', '092-555-6666'] "
              "[('812-0011', '福岡県福岡市博多区博多駅前1-1')] ['会社の後輩']\n"
              "渡辺 健 ['ﾜﾀﾅﾍﾞ'] ['ｹﾝ'] ['070-7777-8888'] [] []\n"
              "髙橋 ⅰ [] [] ['1'] [] []\n");
}

// A card that cannot be decoded is named with the reason and never stored; a sync leaves its
// file as it is.
TEST(AddressImport, ACardInACharsetNotKnownIsRefusedAndTheBookLeftAsItWas) {
    const std::string home = temp_home();
    const std::string bytes = filled_book(home);
    const std::string vdir = temp_home() + "/cards";
    ASSERT_EQ(shell_run("mkdir " + vdir).status, 0);
    // The FN is plain ASCII, so the message can name the card although its N cannot be decoded.
    // The readable FN and TEL must not lead to a card stored in part.
    const std::string koi8 =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ivan\r\nN;CHARSET=KOI8-R:\xE9\xD7\xC1\xCE\r\n"
        "TEL:1\r\nEND:VCARD\r\n";
    write_file(vdir + "/ivan.vcf", koi8);
    const ShellRun r = shell_run(book_command(home, "--import-vcf " + vdir + "/ivan.vcf"));
    // One refused card is enough for status 1, so a script notices that not everything came in.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "zkmadd: " + vdir +
                            "/ivan.vcf: card 1 (Ivan): unknown CHARSET=KOI8-R\n"
                            "zkmadd: 0 added, 0 already present, 0 characters without a "
                            "Shift-JIS form written as 〓, 1 refused\n");
    EXPECT_EQ(read_file(home + "/ZKMADD.DAT"), bytes);
    // A copy is made only when the book is about to be written, so a run that adds nothing leaves
    // none.
    EXPECT_EQ(backup_names(home), std::vector<std::string>{});

    const ShellRun synced = shell_run(book_command(home, "--sync-vdir " + vdir));
    EXPECT_EQ(synced.status, 1);
    // Only the start of the output is compared. The reason has to come before the line that names
    // the file.
    EXPECT_EQ(synced.output.rfind("zkmadd: card 1 (Ivan): unknown CHARSET=KOI8-R\nzkmadd: " + vdir +
                                      "/ivan.vcf holds no item that can be read",
                                  0),
              0u)
        << synced.output;
    // The sync may neither overwrite nor remove a file it cannot read, since the bytes there may
    // be the only copy of the card.
    EXPECT_EQ(read_file(vdir + "/ivan.vcf"), koi8);
    EXPECT_EQ(read_file(home + "/ZKMADD.DAT"), bytes);
}

// With DOS_LIMITS:+ the book keeps to what the DOS program reads.
void set_dos_limits(const std::string& home) {
    // The program finds this setting in its home, so it must be written before the program is run.
    write_file(home + "/ZKMENU.DAT", "DOS_LIMITS:+\r\n");
}

TEST(AddressImport, TheHundredAndSixtySecondCardIsTheLastAndTheRestAreRefused) {
    const std::string home = temp_home();
    set_dos_limits(home);
    std::string book;
    // With 161 cards there is room for one more. The first of the three new cards is number 162
    // and is stored; the other two are refused.
    for (int n = 0; n < 161; ++n)
        book += address_record({"", ("old " + std::to_string(n)).c_str(), "", "", "", "", ""});
    write_file(home + "/ZKMADD.DAT", book + kAddressEnd);
    std::string cards;
    for (const char* name : {"new one", "new two", "new three"})
        cards += std::string("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:") + name + "\r\nEND:VCARD\r\n";
    write_file(home + "/in.vcf", cards);
    const ShellRun r = shell_run(book_command(home, "--import-vcf " + home + "/in.vcf"));
    // The status is 1 because of the refused cards, yet the card that fitted is saved, as the file
    // below shows.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output,
              "zkmadd: 1 added, 0 already present, 0 characters without a Shift-JIS "
              "form written as 〓, 2 refused\n");
    EXPECT_EQ(read_file(home + "/ZKMADD.DAT"),
              book + address_record({"", "new one", "", "", "", "", ""}) + kAddressEnd);
}

// Cards whose names tell them apart: "card 1", "card 2" ...
std::string numbered_cards(int count) {
    std::string book;
    // All cards share one telephone number and the note repeats every seven cards, so only the
    // name tells them apart. The strings behind c_str() live until the end of the whole statement,
    // long enough for address_record() to read them.
    for (int n = 1; n <= count; ++n)
        book += address_record({"", ("card " + std::to_string(n)).c_str(), "", "03-0000", "", "",
                                std::to_string(n % 7).c_str()});
    return book;
}

TEST(AddressExchange, ABookOf2000CardsIsExportedImportedAndSyncedWhole) {
    const std::string home = temp_home();
    const std::string bytes = numbered_cards(2000) + kAddressEnd;
    write_file(home + "/ZKMADD.DAT", bytes);
    const std::string out = temp_home();
    ASSERT_EQ(shell_run(book_command(home, "--export-vcf " + out + "/all.vcf")).status, 0);
    const std::string fresh = temp_home();
    const ShellRun imported = shell_run(book_command(fresh, "--import-vcf " + out + "/all.vcf"));
    EXPECT_EQ(imported.status, 0);
    EXPECT_EQ(imported.output.rfind("zkmadd: 2000 added, 0 already present", 0), 0u)
        << imported.output;
    // Equal bytes show that all cards arrived, in the same order and each only once.
    EXPECT_EQ(read_file(fresh + "/ZKMADD.DAT"), bytes);

    const std::string vdir = out + "/cards";
    ASSERT_EQ(shell_run(book_command(home, "--export-vdir " + vdir)).status, 0);
    std::size_t files = 0;
    // Each regular file adds 1, so a folder or another kind of entry would make the count too low.
    for (const auto& entry : std::filesystem::directory_iterator(vdir))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 2000u);

    // A sync sends every card, and takes back the removal of some of them.
    const std::string synced = temp_home() + "/synced";
    // The folder is new and nothing has been synced yet, so every card must be sent. This run also
    // leaves the state that lets the next one see a missing file as a removal.
    const ShellRun first = shell_run(book_command(home, "--sync-vdir " + synced));
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("there 2000 added"), std::string::npos) << first.output;
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(synced))
        names.push_back(entry.path());
    // The file system gives the names in no fixed order; sorting makes the choice below repeatable
    // for the same names.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2000u);
    std::vector<std::string> removed;
    // Takes every 150th file, from index 0 to 1350, so the removals are spread over the folder.
    // The name is read from the FN line before the file goes, because the file name does not tell
    // which card it holds.
    for (std::size_t k = 0; k < 10; ++k) {
        const std::string card = read_file(names[k * 150].string());
        const std::size_t fn = card.find("FN:");
        removed.push_back(card.substr(fn + 3, card.find("\r\n", fn) - fn - 3));
        std::filesystem::remove(names[k * 150]);
    }
    const ShellRun second = shell_run(book_command(home, "--sync-vdir " + synced));
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("here 0 added, 0 changed, 10 removed"), std::string::npos)
        << second.output;
    // Rebuilds the book without the removed names and with the other fields as in
    // numbered_cards(). The remaining cards must keep their order and content.
    std::string expected;
    for (int n = 1; n <= 2000; ++n) {
        const std::string name = "card " + std::to_string(n);
        if (std::find(removed.begin(), removed.end(), name) == removed.end())
            expected += address_record(
                {"", name.c_str(), "", "03-0000", "", "", std::to_string(n % 7).c_str()});
    }
    EXPECT_EQ(read_file(home + "/ZKMADD.DAT"), expected + kAddressEnd);
}

// Every option that reads the book stops at a book the DOS program could not read, says why
// and ends with status 1, never using the cards that would fit.
TEST(AddressExchange, WithDosLimitsEveryOptionRefusesABookOf163Cards) {
    const std::string home = temp_home();
    set_dos_limits(home);
    // A record has 400 bytes, so 163 cards need 65200, over the limit of 65000, while 162 need
    // 64800. This is the smallest book that is too large.
    const std::string bytes = numbered_cards(163) + kAddressEnd;
    write_file(home + "/ZKMADD.DAT", bytes);
    write_file(home + "/in.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:x\r\nEND:VCARD\r\n");
    const std::string out = temp_home();
    for (const std::string& option :
         {"--export-vcf " + out + "/all.vcf", "--export-vdir " + out + "/cards",
          "--import-vcf " + home + "/in.vcf", "--sync-vdir " + out + "/synced"}) {
        SCOPED_TRACE(option);
        const ShellRun r = shell_run(book_command(home, option));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, "zkmadd: cannot read the address book: " + home +
                                "/ZKMADD.DAT: it is larger than 65000 bytes, more than "
                                "DOS_LIMITS:+ takes (162 cards)\n");
        // Checked after each option, so one that writes back a shortened book is caught at once,
        // under its own name.
        EXPECT_EQ(read_file(home + "/ZKMADD.DAT"), bytes);
    }
    // None of the exports nor the sync may leave even an empty file or folder behind, which could
    // be mistaken for a complete result.
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

}  // namespace

namespace {

// From the shell nobody is there to press a key: a book that cannot be read is named on
// stderr and the run ends.
TEST(AddressExchange, ABookThatCannotBeReadIsNamedAndTheRunEnds) {
    const std::string home = temp_home();
    // A folder in the book's place cannot be read as a file, whoever runs the test, whereas file
    // permissions would not stop root.
    ASSERT_EQ(shell_run("mkdir " + home + "/ZKMADD.DAT").status, 0);
    write_file(home + "/in.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:x\r\nEND:VCARD\r\n");
    for (const std::string& option :
         {std::string("--export-vcf -"), "--import-vcf " + home + "/in.vcf"}) {
        SCOPED_TRACE(option);
        // If the program waited for a key it would be stopped after ten seconds and end with
        // another status, so the test would fail instead of hanging.
        const ShellRun r = shell_run("timeout 10 " + book_command(home, option));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, "zkmadd: cannot read the address book: " + home +
                                "/ZKMADD.DAT: it is a folder, not a file\n");
    }
}

TEST(AddressImport, AnImportWhileTheBookIsOpenOnScreenIsMergedWithItsSave) {
    const std::string home = temp_home();
    const std::string bytes = filled_book(home);
    write_file(home + "/in.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:imported\r\nEND:VCARD\r\n");
    TermSession t({bin_path("zkmadd")}, address_env(home));
    // The counter shows that both cards are loaded. Keys sent earlier could arrive before the book
    // is on the screen.
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("DA:  1/  2"); })) << t.row(14);
    t.settle();
    t.send("n");
    t.settle();
    // The seven entries are the fields of a record in order, each ended with Enter. Only the
    // second, the name, gets a text.
    for (const char* text : {"", "typed", "", "", "", "", ""}) {
        t.send(std::string(text) + "\r");
        t.settle();
    }
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("/  3"); })) << t.row(14);
    // The new card so far exists only in the running program. The import changes the file behind
    // its back, so both now hold three cards but differ in the third.
    const ShellRun r = shell_run(book_command(home, "--import-vcf " + home + "/in.vcf"));
    EXPECT_EQ(r.status, 0) << r.output;
    // Leaving asks whether to write the book, and "y" starts the save that has to notice the
    // changed file.
    t.send("q");
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("データーを書き込みます"); }));
    t.settle();
    t.send("y");
    // The notice is drawn over the card's frame, which shows through between its words.
    ASSERT_TRUE(t.wait_until([&] { return t.screen_contains("Merged with"); })) << t.row(10);
    t.settle();
    // The key dismisses the notice; the program ends only after that.
    t.send(" ");
    EXPECT_EQ(t.wait_exit(), 0);
    const std::string merged = read_file(home + "/ZKMADD.DAT");
    const std::string body = bytes.substr(0, bytes.size() - kAddressEnd.size());
    // Two records more than at the start: one typed and one imported. Had either side simply
    // overwritten the other, it would be one.
    EXPECT_EQ(merged.size(), bytes.size() + 2 * 400) << merged;
    // The two old cards must still stand first and unchanged. In which order the new ones follow
    // is left open.
    EXPECT_EQ(merged.rfind(body, 0), 0u);
    EXPECT_NE(merged.find(address_record({"", "typed", "", "", "", "", ""})), std::string::npos);
    EXPECT_NE(merged.find(address_record({"", "imported", "", "", "", "", ""})), std::string::npos);
}

TEST(AddressImport, AnImportKeepsACopyOfTheBookAsItWasAndASyncThatChangesNothingNone) {
    const std::string home = temp_home();
    const std::string bytes = filled_book(home);
    const std::string vdir = temp_home() + "/cards";
    // A first sync with an empty folder sends the cards there and changes nothing here.
    const ShellRun synced = shell_run(book_command(home, "--sync-vdir " + vdir));
    ASSERT_EQ(synced.status, 0) << synced.output;
    EXPECT_EQ(read_file(home + "/ZKMADD.DAT"), bytes);
    // The sync wrote files in the folder but not the book, so there was nothing to keep a copy of.
    EXPECT_EQ(backup_names(home), std::vector<std::string>{});

    write_file(home + "/in.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:imported\r\nEND:VCARD\r\n");
    const ShellRun imported = shell_run(book_command(home, "--import-vcf " + home + "/in.vcf"));
    ASSERT_EQ(imported.status, 0) << imported.output;
    ASSERT_NE(read_file(home + "/ZKMADD.DAT"), bytes);
    const std::string folder = state_home(home) + "/zk/backups";
    const std::vector<std::string> names = backup_names(home);
    ASSERT_EQ(names.size(), 1u) << testing::PrintToString(names);
    // The name consists of date and time down to milliseconds, the name of the book and eight
    // hexadecimal digits.
    EXPECT_TRUE(std::regex_match(
        names[0], std::regex("[0-9]{8}-[0-9]{6}\\.[0-9]{3}-ZKMADD\\.DAT-[0-9a-f]{8}")))
        << names[0];
    // The copy must hold the state before the import; a copy made after the write would be useless
    // for going back.
    EXPECT_EQ(read_file(folder + "/" + names[0]), bytes);
    // Only the owner may read and write the copy, as it holds the same personal data as the book.
    EXPECT_EQ(std::filesystem::status(folder + "/" + names[0]).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Nothing new to import, nothing new from the folder: no file changes, no copy is made.
    ASSERT_EQ(shell_run(book_command(home, "--import-vcf " + home + "/in.vcf")).status, 0);
    // The imported card goes to the folder, but the book stays as it is, so the number of copies
    // remains 1.
    const ShellRun again = shell_run(book_command(home, "--sync-vdir " + vdir));
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(backup_names(home).size(), 1u);

    // Where no copy can be made, the import writes nothing and says why.
    const std::string before = read_file(home + "/ZKMADD.DAT");
    write_file(home + "/in.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:another\r\nEND:VCARD\r\n");
    std::vector<std::string> env = address_env(home);
    // in.vcf is a regular file, so no folder can be created below it and the copy is bound to
    // fail.
    env.push_back("XDG_STATE_HOME=" + home + "/in.vcf/state");
    const ShellRun refused =
        shell_run(shell_command(env, "zkmadd", "--import-vcf " + home + "/in.vcf"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(
        refused.output.find("zkmadd: cannot save " + home + "/ZKMADD.DAT: no backup could be made"),
        std::string::npos)
        << refused.output;
    // The copy comes before the write, so when it fails the old book is still there in full.
    EXPECT_EQ(read_file(home + "/ZKMADD.DAT"), before);
}

}  // namespace
