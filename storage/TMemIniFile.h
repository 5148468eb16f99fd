#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The settings file held in memory: read whole when made, written whole by UpdateFile.
//
// Reading: the text is decoded by its byte-order mark (UTF-8, UTF-16 LE, UTF-16 BE); without
// one it is UTF-8 when the bytes are valid UTF-8, else Latin-1. Lines end at CR LF, LF or a lone
// CR and lose the characters up to code 32 at both ends. Empty lines, ";" lines and lines before
// the first "[section]" are dropped. "key=value" splits at the first "="; a line without "=" is a
// key without a value, which ReadString treats as missing and UpdateFile writes back as it was.
// Names match case-insensitively (Unicode case folding). A section or key that appears more than
// once is kept at each place, as another program may have written it: reading takes a key's first
// appearance among all appearances of its section, and writing changes that appearance. A key
// that is nowhere yet goes to the end of the section's first appearance.
//
// Writing: "[name]", then "key=value" per key, then an empty line, each line ended by CR LF, in
// the order read or added, in the encoding read (with its byte-order mark). A new file is UTF-8
// without a mark. A Latin-1 file whose new text Latin-1 cannot hold, or whose Latin-1 bytes would
// read back as UTF-8, is written as UTF-8 instead, so that it reads back to the same text.
class TMemIniFile {
public:
    // A settings file holds a few lines; a larger file is refused rather than read.
    static constexpr qsizetype MaxFileSize = 1 << 20;

    // Reads the whole file; a missing file gives no sections. A file that exists but cannot be
    // read, is no plain file (a folder, a pipe, a device) or is larger than MaxFileSize throws
    // Exception.
    explicit TMemIniFile(const QString& fileName);
    // The same reading, of bytes given instead of the file's.
    static TMemIniFile fromBytes(const QString& fileName, const QByteArray& content);

    QString FileName() const { return m_fileName; }
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    // Text that a line cannot hold back is handled so that the file always reads back to what
    // ReadString gives after this call: in the value, CR and LF become blanks and characters up
    // to code 32 at its ends are dropped. A section or key name that cannot be written as given
    // (CR or LF in it, characters up to code 32 at its ends, a key containing "=" or beginning
    // with ";" or "[") is refused with Exception. Lone UTF-16 surrogates become U+FFFD.
    void WriteString(const QString& section, const QString& key, const QString& value);

    // Each name once, as ReadString sees the file: in the order of first appearance.
    QStringList sections() const;
    QStringList keys(const QString& section) const; // with or without a value

    QByteArray toBytes() const; // exactly what UpdateFile writes
    // Saves the file as program files are saved (SafeFile::SaveFile, plain files only): a failure
    // leaves the old file as it was; a symbolic link stays and what it points to is replaced,
    // as far as the kernel follows it. Throws Exception with the system's reason.
    void UpdateFile();

private:
    enum class Encoding { Utf8, Utf8Bom, Utf16Le, Utf16Be, Latin1 };
    struct Entry {
        QString key;
        QString value;
        bool hasValue = false;
    };
    // One appearance of a section header and the key lines under it.
    struct Section {
        QString name;
        qsizetype first; // the index of the first appearance of this name
        QList<Entry> entries;
    };
    // One index for all keys keeps a section cheap: files with many small sections stay small.
    struct KeyRef {
        qsizetype section; // first appearance
        QString foldedKey;
        friend bool operator==(const KeyRef&, const KeyRef&) = default;
        friend size_t qHash(const KeyRef& ref, size_t seed) {
            return qHashMulti(seed, ref.section, ref.foldedKey);
        }
    };
    struct KeyAt {
        qsizetype section; // the appearance that holds the key
        qsizetype entry;
    };

    TMemIniFile() = default;
    void parse(const QByteArray& content);
    void parseLine(QStringView line, qsizetype& current);
    qsizetype sectionAt(const QString& name) const;
    qsizetype addSection(const QString& name);
    std::optional<KeyAt> keyAt(qsizetype section, const QString& key) const;
    KeyAt addKey(qsizetype section, Entry entry);
    QString fullPath() const;

    QString m_fileName;
    Encoding m_encoding = Encoding::Utf8;
    QList<Section> m_sections;                // every appearance, in file order
    QHash<QString, qsizetype> m_sectionIndex; // folded name -> its first appearance
    QHash<KeyRef, KeyAt> m_keyIndex;          // -> the key's first appearance
};
