/*
 * Checks the configuration parser by writing small files into a temporary directory, parsing them
 * and comparing the resulting shares with expected ones. Both sides are flattened to text by
 * Describe, so a mismatch shows all compared fields in readable form. Expected shares are nested
 * calls of Share, With, WithComment and WithParameter, which take a share by value and return the
 * changed copy. Further tests cover lookup by name, repeated and failing parses, the printed
 * report, and the helper functions, which are called without parsing a file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "share/smb_parser.h"
#include "share/tests/temp_directory.h"
#include "testing/stream_capture.h"

namespace {

using smb::SharedFolder;
using smb::SmbConfParser;

// Every field of a share in one comparable, readable text.
std::string Describe(const SharedFolder &share)
{
    // The angle brackets make empty values and stray blanks at either end visible in a failure
    // message; the two flags print as 1 or 0.
    std::ostringstream text;
    text << "name=<" << share.name << "> path=<" << share.path << "> comment=<" << share.comment
         << "> browseable=" << share.browseable << " readOnly=" << share.readOnly;
    for (const auto &[key, value] : share.otherParameters)
        text << " <" << key << ">=<" << value << ">";
    return text.str();
}

std::vector<std::string> Describe(const std::vector<SharedFolder> &shares)
{
    std::vector<std::string> texts;
    for (const SharedFolder &share : shares)
        texts.push_back(Describe(share));
    return texts;
}

// Leaves both flags at the defaults of SharedFolder, which the cases below rely on being true: a
// share that sets neither key is browseable and read-only.
SharedFolder Share(std::string name, std::string path = "")
{
    SharedFolder share;
    share.name = std::move(name);
    share.path = std::move(path);
    return share;
}

// Sets both flags at once, browseable first, so a case that changes one must repeat the default of
// the other: `false, true` is a hidden share that is still read-only.
SharedFolder With(SharedFolder share, bool browseable, bool readOnly)
{
    share.browseable = browseable;
    share.readOnly = readOnly;
    return share;
}

SharedFolder WithComment(SharedFolder share, std::string comment)
{
    share.comment = std::move(comment);
    return share;
}

// The key is stored exactly as given, so cases must pass it in lower case, the form in which the
// parser stores keys.
SharedFolder WithParameter(SharedFolder share, const std::string &key, std::string value)
{
    share.otherParameters[key] = std::move(value);
    return share;
}

class SmbConfParserTest : public testing::Test {
protected:
    // Parses `contents` as a configuration file; the parser's stderr is
    // captured so that a failure would show up in `diagnostics`.
    std::vector<SharedFolder> parseText(const std::string &contents)
    {
        // Writing truncates the file, so one test can call this repeatedly under the same name
        // without leftovers from the previous contents.
        SmbConfParser parser(files.write("smb.conf", contents));
        bool parsed = false;
        diagnostics = Capture([&] { parsed = parser.parse(); });
        // Checked only after the capture has ended, so that a failure message reaches the real
        // output. ASSERT_TRUE would not compile here, because it returns without a value.
        EXPECT_TRUE(parsed);
        return parser.getSharedFolders();
    }

    TempDirectory files;
    // Holds the output of the latest parseText call only; each call replaces it.
    CapturedStreams diagnostics;
};

struct ConfigCase {
    const char *what;
    std::string contents;
    std::vector<SharedFolder> shares;
};

TEST_F(SmbConfParserTest, ConfigurationsGiveTheirShares)
{
    // Flags not set by With are the defaults, so in the case where the last line wins, section c
    // ends as a plain Share: `read only=no` clears readOnly and `writable=no` sets it again. In
    // the quotation case one matching pair is removed and the inside is not trimmed, so `" yes "`
    // becomes ` yes `, which is not a true value, and browseable turns false. A lone or mismatched
    // quote stays. With a byte-order mark the first line is no header, so `path=/f` precedes every
    // share and is dropped.
    const std::vector<ConfigCase> cases = {
        {"empty file", "", {}},
        {"comments, blanks and special sections only",
         "# comment\n; other\n\n  \t\n[global]\npath = /g\n[Homes]\npath=/h\n[PRINTERS]\n[print$]\npath=/p\n",
         {}},
        {"key lines before the first header",
         "path = /early\n[public]\npath = /srv/public\n",
         {Share("public", "/srv/public")}},
        {"a special header ends the share before it",
         "[a]\npath=/a\n[GLOBAL]\npath=/g\n[b]\n",
         {Share("a", "/a"), Share("b")}},
        {"a regular header ends the share before, nothing carries over",
         "[a]\npath=/a\ncomment=c\nbrowseable=no\nx=1\n[b]\n",
         {With(WithComment(WithParameter(Share("a", "/a"), "x", "1"), "c"), false, true), Share("b")}},
        {"header names are trimmed, keep their case, end at the first ]",
         "[ Data ]\n[data] trailing text\n[data]x]\n[a=b]\n",
         {Share("Data"), Share("data"), Share("data"), Share("a=b")}},
        {"bracket lines that are no headers stay in the share",
         "[s]\n[]\n[   ]\n[x = 1\n[nobracket\npath=/s\n",
         {WithParameter(Share("s", "/s"), "[x", "1")}},
        {"duplicate sections stay two records in file order",
         "[d]\npath=/one\n[d]\npath=/two\n",
         {Share("d", "/one"), Share("d", "/two")}},
        {"keys match in any case, values keep theirs",
         "[k]\nPATH = /Srv/K\nRead Only = No\nCOMMENT = Mixed Case\n",
         {WithComment(With(Share("k", "/Srv/K"), true, false), "Mixed Case")}},
        {"near-miss keys land in the other parameters",
         "[k]\nread  only = no\nread_only = no\nBrowse Able = no\n",
         {WithParameter(WithParameter(WithParameter(Share("k"), "read  only", "no"), "read_only", "no"), "browse able",
                        "no")}},
        {"the value keeps further =, an empty key is skipped, an empty value clears",
         "[a]\npath = /srv/a=b\n= /ignored\n[b]\npath=/b\npath =\n",
         {Share("a", "/srv/a=b"), Share("b")}},
        {"quotation marks",
         "[q]\npath = \"abc\"\ncomment = 'abc'\nx = \"\"\ny = \"\nz = \"abc'\nbrowseable = \" yes \"\nw = ' in '\n",
         {With(WithComment(
                   WithParameter(WithParameter(WithParameter(WithParameter(Share("q", "abc"), "x", ""), "y", "\""), "z",
                                               "\"abc'"),
                                 "w", " in "),
                   "abc"),
               false, true)}},
        {"browseable values",
         "[a]\nbrowseable=YES\n[b]\nbrowsable=True\n[c]\nbrowseable=1\n[d]\nbrowseable=on\n[e]\nbrowsable=enabled\n",
         {Share("a"), Share("b"), Share("c"), With(Share("d"), false, true), With(Share("e"), false, true)}},
        {"the last line touching readOnly wins, whatever its key",
         "[a]\nwritable=yes\n[b]\nwriteable=0\n[c]\nread only=no\nwritable=no\n[d]\nreadonly=yes\nWriteAble=YES\n",
         {With(Share("a"), true, false), Share("b"), Share("c"), With(Share("d"), true, false)}},
        {"other keys: last value per share, separate between shares",
         "[a]\nk=1\nk=2\n[b]\nk=3\n",
         {WithParameter(Share("a"), "k", "2"), WithParameter(Share("b"), "k", "3")}},
        {"CRLF lines and a last line without line feed",
         "[c]\r\npath = /c\r\ncomment = end",
         {WithComment(Share("c", "/c"), "end")}},
        {"a trailing backslash does not join lines",
         "[j]\npath = /srv\\\ncomment = next\n",
         {WithComment(Share("j", "/srv\\"), "next")}},
        {"a byte-order mark hides the first header",
         "\xEF\xBB\xBF[first]\npath=/f\n[second]\npath=/s\n",
         {Share("second", "/s")}},
        {"comment markers after text stay, at line start they skip",
         "[m]\npath = /srv # main\n#comment=x\n  ;comment=y\n",
         {Share("m", "/srv # main")}},
        {"only the trim set is trimmed", "[v]\npath = /srv\v\n", {Share("v", "/srv\v")}},
        {"a section without keys is stored with defaults", "[bare]\n", {Share("bare")}},
    };
    for (const ConfigCase &config : cases) {
        SCOPED_TRACE(config.what);
        // This call also fills `diagnostics`, so the two checks after it have to follow it. They
        // require silence even for skipped lines and unknown keys.
        EXPECT_EQ(Describe(parseText(config.contents)), Describe(config.shares));
        EXPECT_EQ(diagnostics.err, "");
        EXPECT_EQ(diagnostics.out, "");
    }
}

TEST_F(SmbConfParserTest, GetShareComparesNamesByteForByteAndAnswersTheFirst)
{
    // Trimming turns `[ Data ]` into `Data`, so the file yields two records of the same name and
    // the lookup has to choose between them.
    SmbConfParser parser(files.write("smb.conf", "[ Data ]\npath=/one\n[Data]\npath=/two\n[other]\n"));
    EXPECT_FALSE(parser.getShare("Data").has_value()) << "nothing before parse";
    ASSERT_TRUE(parser.parse());

    const std::optional<SharedFolder> found = parser.getShare("Data");
    // Stops the test here if nothing was found, since the next check dereferences the optional.
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->path, "/one");
    // The requested name is not trimmed or case-folded, although header names are trimmed when
    // read; a prefix or an empty name finds nothing either.
    for (const char *miss : {"data", " Data", "Data ", "Dat", ""})
        EXPECT_FALSE(parser.getShare(miss).has_value()) << '<' << miss << '>';
}

TEST_F(SmbConfParserTest, ParsingTwiceRebuildsTheList)
{
    const std::string path = files.write("smb.conf", "[a]\npath=/a\n[b]\n");
    SmbConfParser parser(path);
    ASSERT_TRUE(parser.parse());
    const std::vector<std::string> first = Describe(parser.getSharedFolders());
    ASSERT_TRUE(parser.parse());
    // If parse appended to the list instead of rebuilding it, there would be four records here
    // rather than two.
    EXPECT_EQ(Describe(parser.getSharedFolders()), first);

    // Same path, new contents: the parser must read the file again on each parse, and neither a
    // nor b may survive.
    files.write("smb.conf", "[c]\n");
    ASSERT_TRUE(parser.parse());
    EXPECT_EQ(Describe(parser.getSharedFolders()), Describe(std::vector<SharedFolder>{Share("c")}));
}

TEST_F(SmbConfParserTest, AFileThatCannotBeOpenedKeepsTheEarlierList)
{
    const std::string path = files.write("smb.conf", "[kept]\npath=/k\n");
    SmbConfParser parser(path);
    ASSERT_TRUE(parser.parse());
    std::filesystem::remove(path);

    // Starts as true so that the check below can only pass if parse really answered false.
    bool parsed = true;
    const CapturedStreams captured = Capture([&] { parsed = parser.parse(); });
    EXPECT_FALSE(parsed);
    EXPECT_EQ(captured.err, "Error: Cannot open file: " + path + "\n");
    EXPECT_EQ(captured.out, "");
    // A failed open must leave the list untouched, so callers still see the shares of the last
    // successful parse.
    EXPECT_EQ(Describe(parser.getSharedFolders()), Describe(std::vector<SharedFolder>{Share("kept", "/k")}));

    // An empty path fails like a missing file, and the message then ends right after the colon and
    // blank.
    SmbConfParser unnamed("");
    const CapturedStreams unnamedCaptured = Capture([&] { parsed = unnamed.parse(); });
    EXPECT_FALSE(parsed);
    EXPECT_EQ(unnamedCaptured.err, "Error: Cannot open file: \n");
}

TEST_F(SmbConfParserTest, PrintSharesWithoutShares)
{
    SmbConfParser parser(files.write("smb.conf", "[global]\npath=/g\n"));
    // Printing is allowed before any parse. It gives the same line as a parsed file that holds
    // only special sections, so the report does not tell these two states apart.
    const CapturedStreams beforeParse = Capture([&] { parser.printShares(); });
    ASSERT_TRUE(parser.parse());
    const CapturedStreams afterParse = Capture([&] { parser.printShares(); });
    EXPECT_EQ(beforeParse.out, "No shared folders found.\n");
    EXPECT_EQ(afterParse.out, "No shared folders found.\n");
    EXPECT_EQ(afterParse.err, "");
}

TEST_F(SmbConfParserTest, PrintSharesReport)
{
    // The first share fills every part of the report, the second leaves out what can be left out.
    // `Veto Files` stands before `create mask` here, but the report lists the keys in lower case
    // and sorted.
    SmbConfParser parser(files.write("smb.conf",
                                     "[public]\npath = /srv/public\ncomment = Public files\nwritable = yes\n"
                                     "Veto Files = /*.tmp/\ncreate mask = 0644\n"
                                     "[empty]\nbrowseable = no\n"));
    ASSERT_TRUE(parser.parse());
    const CapturedStreams captured = Capture([&] { parser.printShares(); });

    // The parentheses matter: with braces the string would be the two characters 60 and '='
    // instead of sixty equals signs.
    const std::string equalsRule(60, '=');
    const std::string dashRule(60, '-');
    // The equals rule appears once under the count, the dash rule after each share, the last
    // included. A missing path is reported as not specified, while a missing comment or an empty
    // parameter list drops its lines entirely. `writable = yes` shows up inverted, as read-only
    // no.
    EXPECT_EQ(captured.out, "Found 2 shared folder(s):\n"
                            "\n" +
                                equalsRule +
                                "\n"
                                "Share Name: public\n"
                                "  Path:       /srv/public\n"
                                "  Comment:    Public files\n"
                                "  Browseable: yes\n"
                                "  Read-only:  no\n"
                                "  Other parameters:\n"
                                "    create mask = 0644\n"
                                "    veto files = /*.tmp/\n" +
                                dashRule +
                                "\n"
                                "Share Name: empty\n"
                                "  Path:       (not specified)\n"
                                "  Browseable: no\n"
                                "  Read-only:  yes\n" +
                                dashRule + "\n");
    EXPECT_EQ(captured.err, "");
}

TEST(SmbConfParserHelpers, TrimAndOutParameters)
{
    const SmbConfParser parser("unused");
    EXPECT_EQ(parser.trim(" \t\r\n x y \n\r\t "), "x y");
    EXPECT_EQ(parser.trim(" \t\r\n"), "");
    // Form feed and vertical tab are outside the trim set, so they stay and also shield the blanks
    // next to them.
    EXPECT_EQ(parser.trim("\f x \v"), "\f x \v");

    // The out parameter survives when the line has no bracket pair, but a pair around blanks
    // overwrites it with an empty name although the answer is false. Callers must therefore test
    // the result before using the name.
    std::string name = "before";
    EXPECT_FALSE(parser.isSection("[open", name));
    EXPECT_FALSE(parser.isSection("no header", name));
    EXPECT_EQ(name, "before");
    EXPECT_FALSE(parser.isSection("[  ]", name));
    EXPECT_EQ(name, "");

    std::string key = "k";
    std::string value = "v";
    EXPECT_FALSE(parser.isKeyValue("no equals sign", key, value));
    EXPECT_EQ(key + value, "kv");
    // The split is at the first equals sign: the key ` Some Key ` is trimmed and lowered, and the
    // value is trimmed before its quotes are removed, which leaves the second equals sign inside
    // it.
    EXPECT_TRUE(parser.isKeyValue(" Some Key = 'a = b' ", key, value));
    EXPECT_EQ(key, "some key");
    EXPECT_EQ(value, "a = b");
}

TEST(SmbConfParserHelpers, SpecialSectionsAndBooleans)
{
    const SmbConfParser parser("unused");
    for (const char *special : {"global", "GLOBAL", "Homes", "printers", "PrInTeRs", "print$", "PRINT$"})
        EXPECT_TRUE(parser.isSpecialSection(special)) << special;
    // The name is compared whole and untrimmed, so `global ` counts as a regular share; callers
    // have to pass a trimmed name.
    for (const char *regular : {"", "global ", "home", "print", "printer", "public"})
        EXPECT_FALSE(parser.isSpecialSection(regular)) << regular;
    for (const char *truthy : {"yes", "YES", "True", "1"})
        EXPECT_TRUE(parser.parseBool(truthy)) << truthy;
    // Whatever is not yes, true or 1 counts as false, including `on` and a value with a leading
    // blank, so a misspelt value reads as no rather than as an error.
    for (const char *falsy : {"", "no", "false", "0", "on", "off", " yes", "y", "enabled", "01"})
        EXPECT_FALSE(parser.parseBool(falsy)) << falsy;
}

}  // namespace
