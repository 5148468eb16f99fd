/*
 * Checks TMemIniFile by feeding it bytes or files and comparing the values it returns, the bytes
 * it writes and the errors it throws. The first tests stay in memory: fromBytes parses,
 * WriteString changes the content and toBytes gives the written form. Tables of cases pin down the
 * reading rules, the layout, the encodings and the refused names. The robustness and fuzz tests
 * share one round-trip check, which needs written bytes to parse to the same content and to come
 * out identical when written again. The disk tests go through the constructor and UpdateFile in a
 * temporary folder of their own, and also look at what is left in that folder.
 */
#include "program/Exception.h"
#include "storage/TMemIniFile.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The compiler passes the literal's length, so bytes after an embedded NUL are kept. A QByteArray
// made from the bare pointer would stop at the first NUL and cut several of the cases short.
QByteArray operator""_b(const char* text, size_t size) {
    return QByteArray(text, qsizetype(size));
}

// What writeDesignSettings gives on empty input. The line order here follows the order of its
// calls, so the two must change together.
const QByteArray freshFile =
    "[ComPort]\r\nComPort=COM1\r\nBaudRate=9600\r\nFlowControl=None\r\n\r\n"_b;

// Keys that are missing are appended in the order of these calls, and the expected bytes in the
// tests depend on it. Keys already present keep their place.
void writeDesignSettings(TMemIniFile& ini) {
    ini.WriteString("ComPort", "ComPort", "COM1");
    ini.WriteString("ComPort", "BaudRate", "9600");
    ini.WriteString("ComPort", "FlowControl", "None");
}

// Starts with the byte order mark, then writes two bytes per code unit: U+20AC becomes AC 20 in
// little endian and 20 AC in big endian.
QByteArray utf16(const QString& text, bool littleEndian) {
    QByteArray bytes = littleEndian ? "\xFF\xFE"_b : "\xFE\xFF"_b;
    // Goes by code unit, not by character, so a surrogate pair comes out as two units and a lone
    // surrogate passes through unchanged, which the bad-input test relies on.
    for (QChar c : text) {
        const char low = char(c.unicode() & 0xFF);
        const char high = char(c.unicode() >> 8);
        bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return bytes;
}

// Every section, key and value as ReadString sees it; a key without value shows as "\x01".
QStringList contentOf(const TMemIniFile& ini) {
    // This is the merged view: names repeated in the file appear once, with the value that a
    // lookup finds. Two files can therefore agree here and still differ in their repeated lines,
    // which is why the round-trip check compares toBytes as well.
    QStringList lines;
    for (const QString& section : ini.sections()) {
        lines.append("[" + section + "]");
        for (const QString& key : ini.keys(section))
            lines.append(key + "\n" + ini.ReadString(section, key, "\x01"));
    }
    return lines;
}

// Turns the outcome into a string that can be compared. An exception of a type not derived from
// Exception is not caught here and fails the calling test.
QString messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(no exception)";
}

TEST(IniFileRead, FollowsTheLineRules) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QString section, key, expected; // "(default)" when missing
    };
    // Some literals are split before an e or E because a \x escape takes in all hex digits that
    // follow, so "\x9Fe" would be read as one number. The same case looks up a capital sigma by
    // its final small form: lowercasing the capital gives the ordinary small sigma, so the names
    // match only if both sides are case-folded.
    const Case cases[] = {
        {"blanks after =", "[ComPort]\r\nBaudRate= 19200\r\n"_b, "ComPort", "BaudRate", "19200"},
        {"names ignore case", "[COMPORT]\nbaudrate=19200\n"_b, "ComPort", "BaudRate", "19200"},
        {"non-ASCII names ignore case",
         "[Gr\xC3\xB6\xC3\x9F"
         "e]\n\xCE\xA3=1\n"_b,
         "GR\xC3\x96\xC3\x9F"
         "E",
         "\xCF\x82", "1"},
        {"quotes kept", "[ComPort]\nComPort=\"COM 1\"\n"_b, "ComPort", "ComPort", "\"COM 1\""},
        {"key without =", "[ComPort]\nBaudRate\n"_b, "ComPort", "BaudRate", "(default)"},
        {"empty value", "[ComPort]\nBaudRate=\n"_b, "ComPort", "BaudRate", ""},
        {"split at first =", "[S]\nk = a = b \n"_b, "S", "k", "a = b"},
        {"before first section", "BaudRate=1\n[ComPort]\n"_b, "ComPort", "BaudRate", "(default)"},
        {"comment", "[ComPort]\n ;BaudRate=1\n"_b, "ComPort", "BaudRate", "(default)"},
        {"section name trimmed", "[ \tComPort ]\nBaudRate=1"_b, "ComPort", "BaudRate", "1"},
        {"tabs, NUL and lone CR", "\t[ComPort] \0\rBaudRate\t= 2\0\r\n"_b, "ComPort", "BaudRate",
         "2"},
        {"first key wins", "[S]\nk=1\n[T]\n[s]\nK=2\n"_b, "S", "k", "1"},
        {"section merged", "[S]\na=1\n[T]\n[s]\nb=2\n"_b, "S", "b", "2"},
        {"first key of all appearances", "[S]\n[T]\nk=0\n[s]\nk=1\nK=2\n[S]\nk=3\n"_b, "S", "k",
         "1"},
        {"first key has no value", "[S]\nk\nk=1\n"_b, "S", "k", "(default)"},
        {"missing section", "[S]\nk=1\n"_b, "T", "k", "(default)"},
        {"UTF-16 LE", utf16("[ComPort]\r\nComPort=K\u00F6ln\r\n", true), "ComPort", "ComPort",
         "K\u00F6ln"},
    };
    for (const Case& c : cases) {
        const TMemIniFile ini = TMemIniFile::fromBytes("terminal.ini", c.bytes);
        // The default differs from the empty string, so a key with an empty value ("BaudRate="
        // gives "") is told apart from a key without "=", which counts as missing.
        EXPECT_EQ(ini.ReadString(c.section, c.key, "(default)"), c.expected) << c.what;
    }
}

TEST(IniFileWrite, KeepsOrderAndOtherSectionsDropsComments) {
    struct Case {
        const char* what;
        QByteArray before, after; // after writing the design settings
    };
    // A written value goes to the first place where a lookup finds the key, even in a later
    // appearance of the section: in the case with COM4 and COM5, COM4 becomes COM1 inside
    // [COMPORT] and COM5 stays. A key found nowhere is added at the end of the section's first
    // appearance, as ComPort and FlowControl are after BaudRate=300 in the repeated-section case.
    const Case cases[] = {
        {"new file", ""_b, freshFile},
        {"comment, stray text and a second section",
         "stray=1\r\n; note\r\n[Other]\r\nA = 1\r\n;B=2\r\n[ComPort]\r\nFlowControl=Hardware\r\n"
         "ComPort=COM3\r\n"_b,
         "[Other]\r\nA=1\r\n\r\n[ComPort]\r\nFlowControl=None\r\nComPort=COM1\r\nBaudRate=9600\r\n"
         "\r\n"_b},
        {"names keep their spelling", "[comport]\nCOMPORT=COM7\nbaudrate=300"_b,
         "[comport]\r\nCOMPORT=COM1\r\nbaudrate=9600\r\nFlowControl=None\r\n\r\n"_b},
        // Another program's lines stay where they were; the first appearance is the one used.
        {"repeated section and key",
         "[ComPort]\nBaudRate=300\n[X]\nk=1\n[COMPORT]\nbaudrate=600\nx=2"_b,
         "[ComPort]\r\nBaudRate=9600\r\nComPort=COM1\r\nFlowControl=None\r\n\r\n[X]\r\nk=1\r\n"
         "\r\n[COMPORT]\r\nbaudrate=600\r\nx=2\r\n\r\n"_b},
        {"first appearance of a key in a later appearance of its section",
         "[ComPort]\r\nBaudRate=19200\r\nbaudrate=38400\r\n[X]\r\n[COMPORT]\r\nComPort=COM4\r\n"
         "flowcontrol=Hardware\r\nComPort=COM5\r\n"_b,
         "[ComPort]\r\nBaudRate=9600\r\nbaudrate=38400\r\n\r\n[X]\r\n\r\n[COMPORT]\r\n"
         "ComPort=COM1\r\nflowcontrol=None\r\nComPort=COM5\r\n\r\n"_b},
        {"empty section, key without =", "[Empty]\r[ComPort]\rflag\r"_b,
         "[Empty]\r\n\r\n[ComPort]\r\nflag\r\nComPort=COM1\r\nBaudRate=9600\r\nFlowControl=None\r\n"
         "\r\n"_b},
    };
    for (const Case& c : cases) {
        TMemIniFile ini = TMemIniFile::fromBytes("terminal.ini", c.before);
        writeDesignSettings(ini);
        EXPECT_EQ(ini.toBytes(), c.after) << c.what;
    }
}

TEST(IniFileWrite, KeepsTheEncodingItRead) {
    struct Case {
        const char* what;
        QByteArray before; // already in written form: reads and writes back unchanged
        QString read;      // value of [ComPort] ComPort in it
        QString written;
        QByteArray after;
    };
    const QString rest = "[ComPort]\r\nComPort=%1\r\n\r\n";
    // Bytes that are not valid UTF-8 are read as Latin-1, such as a lone F6. That encoding is kept
    // on writing unless it would lose or change the value. In the last case the bytes C3 A9 F6
    // read as three Latin-1 characters; writing back just the first two as C3 A9 would form valid
    // UTF-8 for a single other character, so the file moves to UTF-8 as C3 83 C2 A9.
    const Case cases[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBF[ComPort]\r\nComPort=K\xC3\xB6ln\r\n\r\n"_b, "K\u00F6ln",
         "Z\u00FCrich \u20AC",
         "\xEF\xBB\xBF[ComPort]\r\nComPort=Z\xC3\xBCrich \xE2\x82\xAC\r\n\r\n"_b},
        {"UTF-16 LE", utf16(rest.arg("K\u00F6ln"), true), "K\u00F6ln", "\u20AC",
         utf16(rest.arg("\u20AC"), true)},
        {"UTF-16 BE", utf16(rest.arg("K\u00F6ln"), false), "K\u00F6ln", "\u20AC",
         utf16(rest.arg("\u20AC"), false)},
        {"UTF-8 without BOM", "[ComPort]\r\nComPort=K\xC3\xB6ln\r\n\r\n"_b, "K\u00F6ln",
         "Z\u00FCrich", "[ComPort]\r\nComPort=Z\xC3\xBCrich\r\n\r\n"_b},
        {"Latin-1", "[ComPort]\r\nComPort=K\xF6ln\r\n\r\n"_b, "K\u00F6ln", "Z\u00FCrich",
         "[ComPort]\r\nComPort=Z\xFCrich\r\n\r\n"_b},
        {"Latin-1 cannot hold it: UTF-8", "[ComPort]\r\nComPort=K\xF6ln\r\n\r\n"_b, "K\u00F6ln",
         "\u20AC", "[ComPort]\r\nComPort=\xE2\x82\xAC\r\n\r\n"_b},
        {"Latin-1 that would read as UTF-8: UTF-8", "[ComPort]\r\nComPort=\xC3\xA9\xF6\r\n\r\n"_b,
         "\u00C3\u00A9\u00F6", "\u00C3\u00A9", "[ComPort]\r\nComPort=\xC3\x83\xC2\xA9\r\n\r\n"_b},
    };
    for (const Case& c : cases) {
        TMemIniFile ini = TMemIniFile::fromBytes("terminal.ini", c.before);
        EXPECT_EQ(ini.ReadString("ComPort", "ComPort", ""), c.read) << c.what;
        // Must come before the WriteString below: it shows that reading alone changes no byte, so
        // a difference later on is due to the new value.
        EXPECT_EQ(ini.toBytes(), c.before) << c.what;
        ini.WriteString("ComPort", "ComPort", c.written);
        EXPECT_EQ(ini.toBytes(), c.after) << c.what;
        // Parses the expected bytes rather than the produced ones, which also proves that the
        // table's own entry stands for the written value.
        EXPECT_EQ(
            TMemIniFile::fromBytes("terminal.ini", c.after).ReadString("ComPort", "ComPort", ""),
            c.written)
            << c.what;
    }
}

TEST(IniFileWrite, ValuesAreCleanedSoTheyReadBackAsStored) {
    // CR and LF each become one blank, so "\r\n" leaves two. Blanks and NULs at the ends are
    // dropped, while a NUL inside stays, as do ";" and "=", which have no special meaning within a
    // value. A lone surrogate has no valid encoded form and becomes U+FFFD. The explicit lengths 9
    // and 6 carry the embedded NULs into the strings.
    const std::pair<QString, QString> cases[] = {
        {"COM1\r\n[X]\ry=1", "COM1  [X] y=1"},
        {QString::fromLatin1(" \tCOM1 \0\n", 9), "COM1"},
        {QString::fromLatin1("a\0b;=c", 6), QString::fromLatin1("a\0b;=c", 6)},
        {QString(QChar(0xD800)) + "x", "\uFFFDx"},
    };
    for (const auto& [value, stored] : cases) {
        TMemIniFile ini = TMemIniFile::fromBytes("terminal.ini", ""_b);
        ini.WriteString("S", "k", value);
        EXPECT_EQ(ini.ReadString("S", "k", "(default)"), stored);
        // The stored value must already equal what a later start would read; otherwise a setting
        // would change between saving and loading.
        const TMemIniFile again = TMemIniFile::fromBytes("terminal.ini", ini.toBytes());
        EXPECT_EQ(contentOf(again), contentOf(ini)) << stored.toStdString();
    }
}

TEST(IniFileWrite, RefusesNamesALineCannotHold) {
    // Each of these names would read back differently: a line break splits the line, blanks or a
    // NUL at the ends are trimmed, "=" in a key moves the split, and a leading ";" or "[" makes
    // the key's line look like a comment or a section.
    const std::pair<QString, QString> refused[] = {
        {"S\nT", "k"}, {" S", "k"},  {"S\t", "k"},
        {"S", "a=b"},  {"S", ";k"},  {"S", "[k"},
        {"S", "k "},   {"S", "\rk"}, {"S", QString::fromLatin1("k\0", 2)},
    };
    for (const auto& [section, key] : refused) {
        TMemIniFile ini = TMemIniFile::fromBytes("terminal.ini", ""_b);
        EXPECT_NE(messageOf([&] { ini.WriteString(section, key, "v"); }), "(no exception)")
            << section.toStdString() << " / " << key.toStdString();
        // The check has to come before anything is stored: with a good section and a bad key, not
        // even the empty section may be left behind.
        EXPECT_TRUE(ini.sections().isEmpty());
    }
    TMemIniFile ini = TMemIniFile::fromBytes("terminal.ini", ""_b);
    // Odd names that still read back are accepted: "[" and ";" inside a section's brackets, "]" in
    // a key, and empty names, which give the lines "[]" and "=empty names".
    ini.WriteString("[S;", "k]", "v");
    ini.WriteString("", "", "empty names");
    EXPECT_EQ(ini.toBytes(), "[[S;]\r\nk]=v\r\n\r\n[]\r\n=empty names\r\n\r\n"_b);
    EXPECT_EQ(contentOf(TMemIniFile::fromBytes("terminal.ini", ini.toBytes())), contentOf(ini));
}

// Parses, writes the three keys, and checks the written bytes read back to the same content.
void expectStableRoundTrip(const QByteArray& input, const QString (&values)[3]) {
    // The values must already be in stored form, with no line breaks and no blanks at the ends,
    // because they are compared below exactly as passed in.
    TMemIniFile ini = TMemIniFile::fromBytes("terminal.ini", input);
    ini.WriteString("ComPort", "ComPort", values[0]);
    ini.WriteString("ComPort", "BaudRate", values[1]);
    ini.WriteString("ComPort", "FlowControl", values[2]);
    const QByteArray written = ini.toBytes();
    const TMemIniFile again = TMemIniFile::fromBytes("terminal.ini", written);
    // ASSERT leaves only this function, not the test that called it. A caller that should stop at
    // the first failure has to ask for it, as the fuzz test does.
    ASSERT_EQ(again.ReadString("ComPort", "ComPort", "\x01"), values[0]);
    ASSERT_EQ(again.ReadString("ComPort", "BaudRate", "\x01"), values[1]);
    ASSERT_EQ(again.ReadString("ComPort", "FlowControl", "\x01"), values[2]);
    ASSERT_EQ(contentOf(again), contentOf(ini));
    // Writing must settle after one pass. This also catches an encoding that is detected
    // differently the second time, since the bytes would then change although the first values
    // matched.
    ASSERT_EQ(again.toBytes(), written);
}

TEST(IniFileRobustness, BadInputParsesAndWritesBackCleanly) {
    // The fixed seed gives the same garbage on every run, so a failure here can be repeated.
    std::mt19937 rng(7);
    QByteArray garbage(1 << 16, Qt::Uninitialized);
    for (char& b : garbage)
        b = char(rng());
    const QByteArray hugeLine(10 << 20, 'x');
    const std::pair<const char*, QByteArray> cases[] = {
        {"binary garbage", garbage},
        {"NUL bytes", QByteArray(1000, '\0')},
        {"10 MB line without line end", hugeLine},
        {"10 MB value", "[ComPort]\nBaudRate=" + hugeLine},
        {"10 MB of lone CR", "[ComPort]" + QByteArray(10 << 20, '\r') + "ComPort=COM9"},
        {"invalid UTF-8 after BOM", "\xEF\xBB\xBF[ComPort]\nComPort=\xC3\x28\xFF\xED\xA0\x80\n"_b},
        {"odd-length UTF-16", utf16("[ComPort]\r\nBaudRate=1", true) + "A"},
        {"UTF-16 lone surrogates",
         utf16(QStringView(u"[\xD800]\r\n\xDC00=\xDBFF").toString(), false)},
        {"BOM only", "\xFE\xFF"_b},
        {"brackets and equals", "[\n]\n[]\n[=]\n=\n[[x]]\n=]\n[a]=b]\n"_b},
    };
    // The euro sign does not exist in Latin-1, so input that was read as Latin-1 has to switch to
    // UTF-8 when it is written. The third value also puts ";", "=" and "[" where they must count
    // as plain text.
    const QString values[3] = {"COM 7", "\u00E9t\u00E9", "\u20AC;=["};
    for (const auto& [what, input] : cases) {
        SCOPED_TRACE(what);
        QElapsedTimer timer;
        timer.start();
        expectStableRoundTrip(input, values);
        EXPECT_LT(timer.elapsed(), 10000); // a quadratic pass over 10 MB would take minutes
    }
}

QByteArray randomIniText(std::mt19937_64& rng) {
    // Chosen so that random sequences often hit the parser's special cases: names that differ only
    // in case, including a non-ASCII pair, line ends of each kind, and stray bytes that make the
    // text invalid UTF-8. "\r\n" is listed twice to make it more frequent.
    static const char* const pieces[] = {"[",
                                         "]",
                                         "=",
                                         ";",
                                         " ",
                                         "\t",
                                         "\r",
                                         "\n",
                                         "\r\n",
                                         "\r\n",
                                         "\0",
                                         "ComPort",
                                         "comPORT",
                                         "BaudRate",
                                         "FlowControl",
                                         "k",
                                         "x",
                                         "\xC3\xA4",
                                         "\xC3\x84",
                                         "\xE2\x82\xAC",
                                         "\xC3",
                                         "\xFF",
                                         "\xEF\xBB\xBF",
                                         "\"",
                                         "19200",
                                         "[ComPort]\n",
                                         "[Other]\n",
                                         "a=1\n"};
    QByteArray text;
    const int count = int(rng() % 80);
    for (int i = 0; i < count; ++i) {
        const char* piece = pieces[rng() % std::size(pieces)];
        // strlen gives 0 for the "\0" piece, so an empty-looking piece is added with length 1 to
        // get its NUL into the text.
        text.append(piece, *piece ? qsizetype(strlen(piece)) : 1);
    }
    // One text in five gets a UTF-8 mark, two in five become UTF-16, and the rest stay as they
    // are. On the way to UTF-16, fromUtf8 replaces invalid bytes, so broken UTF-8 is tested only
    // in the other forms.
    switch (rng() % 5) {
    case 0:
        return "\xEF\xBB\xBF" + text;
    case 1:
        return utf16(QString::fromUtf8(text), true);
    case 2:
        return utf16(QString::fromUtf8(text), false);
    default:
        return text;
    }
}

QString randomPrintable(std::mt19937_64& rng) {
    // Five code units for four characters: the last one is a surrogate pair at positions 3 and 4.
    // That is why index 3 below takes two units; taking one would make a lone surrogate, which is
    // stored as U+FFFD and would not compare equal.
    static const QString extra = "\u00E4\u00DF\u20AC\U0001F600";
    QString text;
    const int size = int(rng() % 12);
    for (int i = 0; i < size; ++i) {
        if (rng() % 8 == 0) {
            const qsizetype at = qsizetype(rng() % 4);
            text += at == 3 ? extra.sliced(3, 2) : extra.sliced(at, 1);
        } else {
            // Gives the codes 32 to 126, the printable ASCII range, so no line break can get into
            // a value.
            text += QChar(char16_t(32 + rng() % 95));
        }
    }
    return text.trimmed(); // ends of values are blank-free by the file's rules
}

TEST(IniFileFuzz, RandomInputWritesBackWhatItRead) {
    const int iterations = qEnvironmentVariableIsSet("KORVU_FUZZ_ITERATIONS")
                               ? qEnvironmentVariableIntValue("KORVU_FUZZ_ITERATIONS")
                               : 60000;
    // A new seed on each run lets repeated runs cover different input, so the failure message has
    // to report it.
    const auto seed = std::random_device{}();
    std::mt19937_64 rng(seed);
    for (int i = 0; i < iterations; ++i) {
        QByteArray input;
        // Odd rounds use text built from INI pieces, which gets deep into the parser. Even rounds
        // use raw bytes, about a quarter of them brackets, "=", ";" or line ends, so that some
        // structure turns up there too.
        if (i % 2) {
            input = randomIniText(rng);
        } else {
            input.resize(qsizetype(rng() % 300));
            for (char& b : input)
                b = char(rng() % 4 ? rng() : "[]=;\r\n"[rng() % 6]);
        }
        // The elements of a braced list are evaluated from left to right, so the same seed gives
        // the same three values with any compiler.
        const QString values[3] = {randomPrintable(rng), randomPrintable(rng),
                                   randomPrintable(rng)};
        expectStableRoundTrip(input, values);
        // Without this check the loop would go on after a failed ASSERT in the helper and bury the
        // first failing input under later ones. The input is printed as hex because it may hold
        // unprintable bytes.
        if (testing::Test::HasFatalFailure()) {
            ADD_FAILURE() << "seed " << seed << ", iteration " << i << ", input "
                          << input.toHex().constData();
            return;
        }
    }
    std::printf("%d iterations\n", iterations);
}

class IniFileOnDisk : public testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Hidden entries are included so that a leftover temporary file shows up even if its name
    // starts with a dot. The list is sorted by name, so it can be compared with a fixed one.
    QStringList entries() const {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir m_dir;
};

TEST_F(IniFileOnDisk, FreshStartCreatesTheFileByteForByte) {
    const QString file = path("terminal.ini");
    // A file that does not exist is no error: the object starts empty and reads give their
    // defaults.
    TMemIniFile ini(file);
    EXPECT_EQ(ini.FileName(), file);
    EXPECT_EQ(ini.ReadString("ComPort", "BaudRate", "9600"), "9600");
    writeDesignSettings(ini);
    ini.UpdateFile();
    EXPECT_EQ(contentOf(file), freshFile);
    EXPECT_EQ(TMemIniFile(file).ReadString("ComPort", "FlowControl", ""), "None");
    EXPECT_EQ(entries(), QStringList{"terminal.ini"});
}

TEST_F(IniFileOnDisk, ReplacesAnExistingFileAndWhatALinkPointsTo) {
    put(path("real.ini"), "[ComPort]\nBaudRate=19200\n"_b);
    // The link holds a relative name, which the system resolves from the link's own folder and not
    // from the working directory.
    ASSERT_TRUE(QFile::link("real.ini", path("terminal.ini")));
    TMemIniFile ini(path("terminal.ini"));
    EXPECT_EQ(ini.ReadString("ComPort", "BaudRate", ""), "19200");
    writeDesignSettings(ini);
    ini.UpdateFile();
    // The save has to go to the link's target. Renaming a new file over the link's own name would
    // turn it into a plain file and leave real.ini with the old setting.
    EXPECT_TRUE(QFileInfo(path("terminal.ini")).isSymLink());
    EXPECT_EQ(contentOf(path("real.ini")),
              "[ComPort]\r\nBaudRate=9600\r\nComPort=COM1\r\nFlowControl=None\r\n\r\n"_b);
    EXPECT_EQ(entries(), (QStringList{"real.ini", "terminal.ini"}));
}

// A file another program wrote with a key twice and a section twice comes back unchanged when
// the tool writes the values it read.
TEST_F(IniFileOnDisk, RepeatedKeysAndSectionsSurviveByteForByte) {
    const QByteArray content = "[ComPort]\r\nComPort=COM3\r\nBaudRate=19200\r\nbaudrate=38400\r\n"
                               "FlowControl=None\r\n\r\n[COMPORT]\r\nComPort=COM9\r\n"
                               "Parity=Even\r\n\r\n"_b;
    put(path("terminal.ini"), content);
    TMemIniFile ini(path("terminal.ini"));
    EXPECT_EQ(ini.ReadString("ComPort", "ComPort", ""), "COM3");
    EXPECT_EQ(ini.ReadString("ComPort", "BaudRate", ""), "19200");
    EXPECT_EQ(ini.ReadString("comport", "parity", ""), "Even");
    // The repeats are merged for lookups only: [COMPORT] is not listed again, nor is baudrate,
    // while Parity is found although it stands only in the second appearance.
    EXPECT_EQ(ini.sections(), QStringList{"ComPort"});
    EXPECT_EQ(ini.keys("ComPort"), (QStringList{"ComPort", "BaudRate", "FlowControl", "Parity"}));
    // These writes touch the first appearances alone, so baudrate=38400 and ComPort=COM9 must come
    // through untouched.
    ini.WriteString("ComPort", "ComPort", "COM3");
    ini.WriteString("ComPort", "BaudRate", "19200");
    ini.WriteString("ComPort", "FlowControl", "None");
    ini.UpdateFile();
    EXPECT_EQ(contentOf(path("terminal.ini")), content);
}

TEST_F(IniFileOnDisk, UnreadableFileThrowsTheOpenMessage) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("terminal.ini")); // fails for root too
    const QString message = messageOf([&] { TMemIniFile ini(path("terminal.ini")); });
    // The text after this prefix comes from the system and can vary, so the test asks only that
    // some reason follows.
    const QString prefix =
        QString("Datei %1 kann nicht geöffnet werden. ").arg(path("terminal.ini"));
    EXPECT_TRUE(message.startsWith(prefix)) << message.toStdString();
    EXPECT_GT(message.size(), prefix.size()) << "no reason given";
}

#ifdef Q_OS_UNIX
// Only a plain file of at most MaxFileSize bytes is read. A pipe must not hold up the start and
// a device or a huge file must not fill the memory: each is refused like an unreadable file, and
// left as it is.
TEST_F(IniFileOnDisk, OnlyAPlainFileOfBoundedSizeIsRead) {
    const QByteArray fifo = QFile::encodeName(path("pipe"));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    // Together with full.ini this pins the limit from both sides: MaxFileSize + 1 bytes are
    // refused and exactly MaxFileSize bytes are read. The padding of ";" forms one long comment
    // line, so it does not disturb the BaudRate line.
    put(path("big.ini"), QByteArray(TMemIniFile::MaxFileSize + 1, 'x'));
    put(path("full.ini"),
        "[ComPort]\r\nBaudRate=300\r\n"_b.leftJustified(TMemIniFile::MaxFileSize, ';'));
    ASSERT_TRUE(QFile::link(path("pipe"), path("pipe.ini")));
    ASSERT_TRUE(QFile::link("/dev/zero", path("zero.ini")));
    const std::pair<QString, QString> refused[] = {
        {path("pipe.ini"), "pipe behind a link"}, {path("pipe"), "pipe"},
        {"/dev/zero", "endless device"},          {path("zero.ini"), "device behind a link"},
        {path("big.ini"), "one byte too many"},
    };
    for (const auto& [file, what] : refused) {
        SCOPED_TRACE(what.toStdString());
        alarm(20); // a read that waits for a writer ends the test program instead of hanging
        const QString message = messageOf([&] { TMemIniFile ini(file); });
        // Cancels the pending alarm; left running, it could end the test program during a later,
        // unrelated test.
        alarm(0);
        const QString prefix = QString("Datei %1 kann nicht geöffnet werden. ").arg(file);
        EXPECT_TRUE(message.startsWith(prefix)) << message.toStdString();
        EXPECT_GT(message.size(), prefix.size()) << "no reason given";
    }
    EXPECT_EQ(TMemIniFile(path("full.ini")).ReadString("ComPort", "BaudRate", ""), "300");
    EXPECT_EQ(contentOf(path("big.ini")), QByteArray(TMemIniFile::MaxFileSize + 1, 'x'));
}
#endif

TEST_F(IniFileOnDisk, FailedWriteThrowsKeepsTheOldFileAndLeavesNoTemporaryFile) {
    struct Case {
        const char* what;
        QString target;
        std::function<void()> prepare, restore;
        QString reason; // the system's, once
    };
    const QByteArray oldContent = "[ComPort]\r\nComPort=COM3\r\n\r\n"_b;
#ifdef Q_OS_UNIX
    // Declared outside the table because the lambdas hold it by reference: prepare fills it and
    // restore reads it later.
    rlimit saved{};
#endif
    const Case cases[] = {
        {"folder missing", path("missing/terminal.ini"), [] {}, [] {}, qt_error_string(ENOENT)},
        {"target is a folder", path("folder.ini"), [&] { QDir(m_dir.path()).mkdir("folder.ini"); },
         [] {}, qt_error_string(EISDIR)},
#ifdef Q_OS_UNIX
        // The file size limit binds root as well: the write fails part-way through.
        {"file too large mid-write", path("terminal.ini"),
         [&] {
             // By default this signal ends the process when a write passes the limit. Ignored, it
             // lets the write fail with EFBIG, which can then be reported.
             std::signal(SIGXFSZ, SIG_IGN);
             getrlimit(RLIMIT_FSIZE, &saved);
             // The new content is 60 bytes long, so a limit of 40 stops the write right after the
             // BaudRate line. Only the soft limit is lowered; the hard one stays, so that a user
             // without root rights can raise it again.
             const rlimit limit{40, saved.rlim_max};
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         [&] {
             setrlimit(RLIMIT_FSIZE, &saved);
             std::signal(SIGXFSZ, SIG_DFL);
         },
         qt_error_string(EFBIG)},
#endif
    };
    put(path("terminal.ini"), oldContent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to come before prepare: folder.ini does not exist yet, so the constructor succeeds
        // and the failure comes from UpdateFile. With the folder already there, opening would
        // throw its own message instead.
        TMemIniFile ini(c.target);
        writeDesignSettings(ini);
        c.prepare();
        // Taken after prepare, so that the folder it may have made does not count as something the
        // failed save left behind.
        const QStringList before = entries();
        const QString message = messageOf([&] { ini.UpdateFile(); });
        // Runs before any check because the size limit applies to the whole process and would also
        // hit the test's own output to a file.
        c.restore();
        const QString prefix = QString("Datei \"%1\" kann nicht erstellt werden. ").arg(c.target);
        // Compares the whole message, so a reason that is missing or given twice fails the test.
        EXPECT_EQ(message.toStdString(), (prefix + c.reason).toStdString());
        EXPECT_EQ(entries(), before);
        EXPECT_EQ(contentOf(path("terminal.ini")), oldContent);
    }
}

} // namespace
