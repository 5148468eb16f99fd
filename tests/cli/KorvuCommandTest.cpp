#include "KorvuRunner.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(KorvuCommand, RefusesBadUsageWithExitTwo) {
    const QList<std::pair<QStringList, QString>> cases = {
        {{}, "missing command"},
        {{"frob"}, "unknown command 'frob'"},
        {{"read", "-o", "x.kvu"}, "--port is required"},
        {{"read", "--port", "ttyS0"}, "--output is required"},
        {{"read", "--port", "ttyS0", "-o", "x.kvu", "--baud", "12345"},
         "unknown baud rate '12345'"},
        {{"read", "--port", "ttyS0", "-o", "x.kvu", "--baud", "Custom"},
         "unknown baud rate 'Custom'"},
        {{"write", "--port", "ttyS0", "--flow", "Custom", "x.kvu"},
         "unknown flow control 'Custom'"},
        {{"write", "--port", "ttyS0"}, "missing file argument"},
        {{"list"}, "missing file argument"},
        {{"list", "a.kvu", "b.kvu"}, "unexpected argument 'b.kvu'"},
        {{"asm", "--bogus", "a.txt"}, "Unknown option 'bogus'"},
        {{"asm", "a.txt"}, "--output is required"},
        {{"ports", "extra"}, "unexpected argument 'extra'"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const KorvuRun run = runKorvu(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith("korvu: " + message)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("Try 'korvu")) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(KorvuCommand, ExplainsItselfAndItsExitCodes) {
    const KorvuRun help = runKorvu({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* line :
         {"ports", "read", "write", "list", "asm", "0  success", "2  usage error", "3  a file",
          "4  the serial port", "5  the calculator", "6  write --verify", "7  an assembler source"})
        EXPECT_TRUE(help.out.contains(line)) << line;
    for (const QString command : {"ports", "read", "write", "list", "asm"}) {
        const KorvuRun run = runKorvu({command, "--help"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.startsWith("Usage: korvu " + command.toUtf8())) << run.out.constData();
        EXPECT_TRUE(run.err.isEmpty());
    }
}

// A failing file or port gives its own exit status and names the file or port; nothing is
// written where a step failed, and an oversized program never reaches the port.
TEST(KorvuCommand, ReportsFileAndPortFailures) {
    QTemporaryDir dir;
    const QString big = dir.filePath("big.kvu");
    ASSERT_TRUE(writeFile(big, QByteArray(201, '\x0E')));
    const QString source = dir.filePath("prog.txt");
    ASSERT_TRUE(writeFile(source, "STO 05\n"));
    const QString missing = dir.filePath("missing.kvu");
    const QString noFolder = dir.filePath("no/such/folder/out.kvu");

    const struct {
        QStringList arguments;
        int exitCode;
        QString message;
    } cases[] = {
        {{"list", missing}, 3, missing + ": Datei nicht gefunden"},
        {{"write", "--port", dir.filePath("ttyNone"), missing},
         3,
         missing + ": Datei nicht gefunden"},
        {{"asm", source, "-o", noFolder}, 3, noFolder + ": Ungültiger Dateiname"},
        {{"list", big}, 7, big + ": Datensatz zu groß: 201 bytes, the calculator holds 200"},
        // The port does not exist: refusing the file first gives 7, not the port's 4.
        {{"write", "--port", dir.filePath("ttyNone"), big}, 7, big + ": Datensatz zu groß"},
        {{"read", "--port", dir.filePath("ttyNone"), "-o", dir.filePath("r.kvu")},
         4,
         dir.filePath("ttyNone") + ": Unable to open com port (Error: 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const KorvuRun run = runKorvu(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.startsWith("korvu: " + c.message)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("r.kvu")));
}

TEST(KorvuCommand, ListsAndAssemblesBackThroughFiles) {
    QTemporaryDir dir;
    QByteArray program;
    for (int step = 0; step < 99; ++step)
        program.append(char(step + 0x1C)).append(char(step));
    program.append(char(0x4F)); // 199 bytes: the last step is a lone byte
    ASSERT_TRUE(writeFile(dir.filePath("in.kvu"), program));

    const KorvuRun list = runKorvu({"list", dir.filePath("in.kvu")});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    EXPECT_TRUE(list.out.contains("\n51:  4F  NOP     33\n")) << list.out.constData();
    EXPECT_TRUE(list.out.endsWith("\n99:  4F  NOP     --  ; lone byte\n"));
    ASSERT_TRUE(writeFile(dir.filePath("listing.txt"), list.out));
    const KorvuRun assemble =
        runKorvu({"asm", dir.filePath("listing.txt"), "-o", dir.filePath("out.kvu")});
    EXPECT_EQ(assemble.exitCode, 0) << assemble.err.toStdString();
    EXPECT_EQ(readFile(dir.filePath("out.kvu")), program);

    // Errors: each in the form editors read, a summary, and no file written.
    const QString source = dir.filePath("bad.txt");
    static const char text[] = "STO 05\n; next\n    FOO 05\nRCL\n\x00\xff 01\n";
    ASSERT_TRUE(writeFile(source, QByteArray(text, sizeof text - 1)));
    const KorvuRun bad = runKorvu({"asm", source, "-o", dir.filePath("bad.kvu")});
    EXPECT_EQ(bad.exitCode, 7);
    EXPECT_EQ(bad.err.toStdString(), (source + ":3:5: unknown mnemonic 'FOO'\n" + source +
                                      ":4:4: missing operand\n" + source +
                                      ":5:1: unknown mnemonic '\\x00\u00ff'\n"
                                      "korvu: " +
                                      source + ": 3 errors, nothing written\n")
                                         .toStdString());
    EXPECT_FALSE(QFile::exists(dir.filePath("bad.kvu")));
}
