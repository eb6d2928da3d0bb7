#!/usr/bin/env bash
# Writes the seed inputs of the fuzz targets into tests/fuzz/seeds/<target>/. Text is written
# in UTF-8 here and stored as Shift-JIS where the programs' files hold it. The targets read
# their numbers from the last bytes of an input (FuzzedDataProvider), so those come last.
set -euo pipefail
export LC_ALL=C  # widths count bytes
cd "$(dirname "$0")/seeds"

sjis() { iconv -f UTF-8 -t CP932; }
# A schedule or event line: the text blank-padded to 78 bytes, CR LF.
line78() { printf '%-78s\r\n' "$(printf '%s' "$1" | sjis)"; }
# An address field: the text blank-padded to 48 bytes, CR LF.
field() { printf '%-48s\r\n' "$(printf '%s' "$1" | sjis)"; }
record() {
    printf ';-----------------------------------------------\r\n'
    for f in "$@"; do field "$f"; done
}

# ---- config: ZK.DEF and ZKMENU.DAT as both programs keep them ----
mkdir -p config
printf 'BACK_COLOR_R:6\r\nBACK_COLOR_G:6\r\nBACK_COLOR_B:6\r\nB+\r\nNT+\r\n' >config/zk_def
printf '%s\r\n' 'TITLE_COLOR:5' 'SUNDAY_COLOR:2 ;日曜日' 'HOLIDAY_COLOR:A' 'BACK_COLOR:+' \
    'MENU_BACK_COLOR_R:1	2' 'MENU_BACK_COLOR_G:0' 'EDITOR:	vi' 'PR_EXECUTE:lpr ' \
    'SCH_DELETE:6' 'SETHOLIDAY5:3::4:5' 'APLLI_LIST_TOP ;アプリ' 'エディタ;vi' 'ファイラ;mc' \
    'APLLI_LIST_END' | sjis >config/menu_manager
printf '%s\r\n' 'MODEM_INIT:ATZ' 'DIAL_COMMAND:ATDT' 'REDIAL_TIME:10' 'MAS_WAIT:3' 'NTT:-' \
    'PK_LIST_TOP' '会社;0312345678' 'PK_LIST_END' 'ADD_LIST_TOP' '友人;/home/x/FRIENDS.DAT' \
    'ADD_LIST_END' 'DIAL_LIST_TOP' '自宅;0311112222' 'DIAL_LIST_END' | sjis >config/menu_address

# ---- schedule: the last byte repeats the rest (F0h on), the one before picks the changes ----
mkdir -p schedule
{
    line78 '1994/03/05 歯医者 10:00'
    line78 '1994/03/04 会議;資料'
    printf '1994/03/06 [ZKMADD] 田中\r\n'
    printf '\x07\x00'
} >schedule/entries
{
    line78 'M/05 給料日'
    line78 'SAT ゴミ出し'
    printf '\x1a\x03\x00'
} >schedule/events_end_mark
# 4 lines repeated 2^9 times: more than both images take.
{
    printf '1994/01/%02d 予定 %d\r\n' 3 1 1 2 2 3 4 4 | sjis
    printf '\x05\xf9'
} >schedule/overflow

# ---- address: records of 8 lines of 50 bytes, the end line; the last two bytes pick the
# record to delete ----
mkdir -p address
{
    record 'ﾀﾅｶ' '田中 一郎' '100-0001' '03-1234-5678' '' '東京都千代田区' 'ﾒﾓ'
    record 'ｽｽﾞｷ' '鈴木 花子' '530-0001' '06-9876-5432' '090-1111-2222' '大阪市北区' ''
    printf 'ADDRES_DAT_END:\r\n\x01\x00'
} >address/two_records
printf 'ADDRES_DAT_END:\r\n\x00\x00' >address/empty_book

# ---- vcard: cards as the export writes them (3.0) and as 4.0 writers do, folded ----
mkdir -p vcard
printf '%s\r\n' 'BEGIN:VCARD' 'VERSION:3.0' 'UID:zkmadd-0123456789abcdef@zk-organiser' \
    'FN:山田 太郎' 'N:山田;太郎;;;' 'X-PHONETIC-LAST-NAME:yamada' 'X-PHONETIC-FIRST-NAME:taro' \
    'TEL;TYPE=VOICE:03-1234-5678' 'ADR:;;東京都千代田区;;;100-0001;' 'NOTE:a\, b\; c' 'END:VCARD' \
    >vcard/version_three
printf '%s\r\n' 'BEGIN:VCARD' 'VERSION:4.0' 'FN:田中 一郎' 'item1.TEL;VALUE=uri:tel:+81-90-2222-3333' \
    'ADR:;;梅田;大阪市;大阪府;530-0001;' 'NOTE:long\nnote' '  folded' 'END:VCARD' >vcard/version_four
# The phones' exports of tests/fixtures/exchange: 2.1 QUOTED-PRINTABLE in UTF-8 and Shift-JIS
# with a soft line break, raw Shift-JIS, SOUND;X-IRMC-N, SORT-STRING, SORT-AS, BASE64 photos.
for f in ../../fixtures/exchange/*.vcf; do cp "$f" "vcard/$(basename "$f" .vcf)"; done
# ISO-2022-JP, raw Shift-JIS without a charset, 2.1 folds and BASE64, an AGENT's card, and
# cards refused: a charset not known, bad QUOTED-PRINTABLE, a card cut off.
{
    printf '%s\r\n' 'BEGIN:VCARD' 'VERSION:2.1'
    printf 'N;CHARSET=ISO-2022-JP:\x1b$B;3ED\x1b(B;\x1b(I2D3\x1b(B\r\n'
    printf 'NOTE:%s\\;x\r\n' "$(printf 'ソ表' | sjis)"
    printf '%s\r\n' 'PHOTO;BASE64:/9j/' ' AAAA' '' 'NOTE;CHARSET=UTF-8;QUOTED-PRINTABLE:=E5=' '=B1=B1' \
        'AGENT:' 'BEGIN:VCARD' 'FN:agent' 'END:VCARD' 'ADR:;;a' ' b;c;;1;' 'END:VCARD'
} >vcard/version_two_one
printf '%s\r\n' 'BEGIN:VCARD' 'FN:x' 'N;CHARSET=KOI8-R:a' 'END:VCARD' 'BEGIN:VCARD' \
    'NOTE;ENCODING=QUOTED-PRINTABLE:=G=' 'END:VCARD' 'BEGIN:VCARD' 'FN:cut' >vcard/refused

# ---- term_keys: the numbers (piece lengths and pauses) come from the end ----
mkdir -p term_keys
printf '\x1b[A\x1b[B\x1b[5~\x1b[6;2~\x1bOP\x1b[24~\x1b[[A\x1bOl\x1b[57361u\x04\x00\x05\x10\x03\x60' \
    >term_keys/sequences
printf 'T\x1bq漢字ｱ¥\x7f\r\x1b\x08\x10\x01\x70' >term_keys/typed_and_lone_esc

# ---- sjis: the last two bytes are the buffer size and the width of the cuts ----
mkdir -p sjis
{
    printf '1994/03/05 歯医者 10:00 ｱﾞ\\~\r\n' | sjis
    printf '\x85\x40\x86\x44\x88'
    printf '\x20\x10'
} >sjis/shift_jis
printf '漢字A ¥‾ ┄ ━ a😀b\xff\xe3\x81\x30\x08' >sjis/utf8

# ---- shell_quote: the text, then the start, cut flag, limit and buffer size from the end ----
mkdir -p shell_quote
printf "O'Neil & Co; \$(id)\x05\x01\x7d\x80" >shell_quote/quotes
{
    printf '田中 %s' "'s" | sjis
    printf ' `x`\x00\x01\x09\x80'
} >shell_quote/kanji_cut
