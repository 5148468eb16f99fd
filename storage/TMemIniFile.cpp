/*
 * Turns a settings file's bytes into an ordered list of section appearances with two hash indexes
 * over it, and back into bytes. parse picks the encoding, cuts the text into lines and hands them
 * to parseLine, which fills the list through addSection and addKey; WriteString adds through the
 * same two, so the indexes keep pointing to first appearances. List positions serve as references,
 * which holds because entries are appended and not removed or moved. Changes stay in memory until
 * UpdateFile saves what toBytes builds.
 */
#include "storage/TMemIniFile.h"

#include "program/Exception.h"
#include "storage/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <cerrno>
#endif

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");
const QByteArray utf16LeBom("\xFF\xFE");
const QByteArray utf16BeBom("\xFE\xFF");

bool isBlank(QChar c) {
    // Narrower than Unicode white space: a tab counts, a no-break space (160) does not and so
    // survives at the ends of a value.
    return c.unicode() <= 32;
}

// The result is a view into the caller's text and must not outlive it. Text of nothing but blanks
// gives an empty view.
QStringView trimmed(QStringView s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

QString folded(const QString& name) {
    return name.toCaseFolded();
}

// Decodes UTF-8 keeping a leading U+FEFF as a character; invalid sequences become U+FFFD.
QString decodeUtf8(QByteArrayView bytes, bool* valid = nullptr) {
    // Without the flag the decoder would swallow a leading mark. parse has already cut off the
    // mark that named the encoding, so a U+FEFF still there is text.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (valid)
        *valid = !decoder.hasError();
    return text;
}

// A trailing odd byte becomes U+FFFD; unpaired surrogates are kept, UTF-16 writes them back.
QString decodeUtf16(QByteArrayView bytes, bool littleEndian) {
    // Five bytes need 5 / 2 + 5 % 2 = 3 characters: the loop fills two and the odd byte takes the
    // third.
    QString text(bytes.size() / 2 + bytes.size() % 2, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        *out++ =
            QChar(littleEndian ? char16_t(first | second << 8) : char16_t(first << 8 | second));
    }
    if (bytes.size() % 2)
        *out = QChar::ReplacementCharacter;
    return text;
}

QByteArray encodeUtf16(const QString& text, bool littleEndian) {
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    char* out = bytes.data();
    for (QChar c : text) {
        const char low = char(c.unicode() & 0xFF);
        const char high = char(c.unicode() >> 8);
        *out++ = littleEndian ? low : high;
        *out++ = littleEndian ? high : low;
    }
    return bytes;
}

// Latin-1 if it holds the text and cannot be taken for UTF-8 when read again, else UTF-8.
QByteArray encodeLatin1(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return text.toUtf8();
    }
    const QByteArray bytes = text.toLatin1();
    bool nonAscii = false;
    for (char b : bytes)
        nonAscii = nonAscii || static_cast<unsigned char>(b) >= 0x80;
    bool validUtf8 = false;
    if (nonAscii)
        decodeUtf8(bytes, &validUtf8);
    // The text "Ã©" has the Latin-1 bytes C3 A9, which are also valid UTF-8 for "é", so it must go
    // out as UTF-8. Pure ASCII is the same in both encodings and needs no such test.
    return nonAscii && validUtf8 ? text.toUtf8() : bytes;
}

// Unpaired surrogates cannot be written as UTF-8 or Latin-1.
QString withoutLoneSurrogates(const QString& text) {
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result[i];
        // A proper pair is skipped as a whole; otherwise its low half would be taken for a lone
        // one in the next round.
        if (c.isHighSurrogate() && i + 1 < result.size() && result[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            result[i] = QChar::ReplacementCharacter;
    }
    return result;
}

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

bool hasBlankEnd(const QString& text) {
    return !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()));
}

// The error number for a file beyond the size limit.
#ifdef Q_OS_WIN
constexpr int TooLarge = ERROR_FILE_TOO_LARGE;
#else
// A number of the system's own, so that SystemReason can word it like any failed read.
constexpr int TooLarge = EFBIG;
#endif

} // namespace

// Only a plain file is read, only up to the limit, and without waiting: a pipe, a device or a
// huge file in its place must neither hold up the start nor fill the memory. A missing file
// reads as empty.
TMemIniFile::TMemIniFile(const QString& fileName) : m_fileName(fileName) {
    FileContent file{{}, 0};
    // One byte more than allowed is asked for, to notice a file beyond the limit.
    const SystemError error = SafeFile::TryReadFile(QFile::encodeName(fileName), MaxFileSize + 1,
                                                    FileKinds::RegularOnly, &file);
    // A read error goes before the size check. A size of exactly 1048576 passes, 1048577 does not.
    const int reason = !error && file.size > MaxFileSize ? TooLarge : error.code;
    // A file that is too large has a reason but no error, so missing() is false and it throws. An
    // empty file name counts as missing and does not throw.
    if (reason != 0 && !error.missing())
        throw Exception(QStringLiteral("Datei %1 kann nicht geöffnet werden. %2")
                            .arg(fullPath(), SystemReason(reason)));
    parse(file.bytes);
}

TMemIniFile TMemIniFile::fromBytes(const QString& fileName, const QByteArray& content) {
    TMemIniFile ini;
    // The name is only remembered here; a later UpdateFile saves under it.
    ini.m_fileName = fileName;
    ini.parse(content);
    return ini;
}

void TMemIniFile::parse(const QByteArray& content) {
    QString text;
    if (content.startsWith(utf8Bom)) {
        m_encoding = Encoding::Utf8Bom;
        text = decodeUtf8(QByteArrayView(content).sliced(utf8Bom.size()));
    } else if (content.startsWith(utf16LeBom)) {
        m_encoding = Encoding::Utf16Le;
        text = decodeUtf16(QByteArrayView(content).sliced(utf16LeBom.size()), true);
    } else if (content.startsWith(utf16BeBom)) {
        m_encoding = Encoding::Utf16Be;
        text = decodeUtf16(QByteArrayView(content).sliced(utf16BeBom.size()), false);
    } else {
        bool valid = false;
        text = decodeUtf8(content, &valid);
        m_encoding = valid ? Encoding::Utf8 : Encoding::Latin1;
        if (!valid)
            text = QString::fromLatin1(content);
    }

    // -1 stands for "no section yet"; parseLine drops key lines while it holds.
    qsizetype current = -1;
    const QChar* chars = text.constData();
    const qsizetype size = text.size();
    qsizetype start = 0;
    // The loop takes one step past the end, so that a last line without a line break is parsed
    // too. The bounds are tested before each character is read.
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && chars[i] != QLatin1Char('\r') && chars[i] != QLatin1Char('\n'))
            continue;
        parseLine(QStringView(chars + start, i - start), current);
        // CR LF counts as one break: for a, CR, LF, b the line "a" ends at index 1, the LF at 2 is
        // skipped and the next line starts at 3.
        if (i + 1 < size && chars[i] == QLatin1Char('\r') && chars[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
}

void TMemIniFile::parseLine(QStringView rawLine, qsizetype& current) {
    const QStringView line = trimmed(rawLine);
    if (line.isEmpty() || line.front() == QLatin1Char(';'))
        return;
    // "[ A ]" opens section "A" and "[]" one with an empty name. "[A" without its closing bracket
    // is treated as a key line.
    if (line.size() >= 2 && line.front() == QLatin1Char('[') && line.back() == QLatin1Char(']')) {
        current = addSection(trimmed(line.sliced(1, line.size() - 2)).toString());
        return;
    }
    if (current < 0)
        return;

    Entry entry;
    // "a = b=c" gives key "a" with value "b=c". "a=" has a value, the empty one, so ReadString
    // returns that and not the default.
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) {
        entry.key = line.toString();
    } else {
        entry.key = trimmed(line.first(equals)).toString();
        entry.value = trimmed(line.sliced(equals + 1)).toString();
        entry.hasValue = true;
    }
    addKey(current, std::move(entry));
}

qsizetype TMemIniFile::sectionAt(const QString& name) const {
    return m_sectionIndex.value(folded(name), -1);
}

// A new appearance at the end; the first one of its name is the one found by name.
qsizetype TMemIniFile::addSection(const QString& name) {
    const qsizetype at = m_sections.size();
    const QString key = folded(name);
    // For the headers [A], [B], [a] the third is stored at index 2 with first = 0, and the index
    // entry for "a" stays at 0.
    qsizetype first = m_sectionIndex.value(key, -1);
    if (first < 0) {
        first = at;
        m_sectionIndex.insert(key, at);
    }
    m_sections.append(Section{name, first, {}});
    return at;
}

std::optional<TMemIniFile::KeyAt> TMemIniFile::keyAt(qsizetype section, const QString& key) const {
    // Keys are indexed under their section's first appearance, so section must be an index from
    // sectionAt; that of a later appearance finds nothing.
    const auto found = m_keyIndex.constFind(KeyRef{section, folded(key)});
    if (found == m_keyIndex.cend())
        return std::nullopt;
    return *found;
}

// A key at the end of the given appearance; it is found by name only if it is the first.
TMemIniFile::KeyAt TMemIniFile::addKey(qsizetype section, Entry entry) {
    Section& in = m_sections[section];
    // Taken before the append, so the old size is the new entry's index. With x=1 under [A] and
    // y=2 under a following [a], y is indexed under section 0 but located at section 1, entry 0.
    const KeyAt at{section, in.entries.size()};
    const KeyRef ref{in.first, folded(entry.key)};
    if (!m_keyIndex.contains(ref))
        m_keyIndex.insert(ref, at);
    in.entries.append(std::move(entry));
    return at;
}

QString TMemIniFile::ReadString(const QString& section, const QString& key,
                                const QString& defaultValue) const {
    const qsizetype s = sectionAt(section);
    const std::optional<KeyAt> at = s < 0 ? std::nullopt : keyAt(s, key);
    if (!at)
        return defaultValue;
    const Entry& entry = m_sections[at->section].entries[at->entry];
    // A key line without "=" is found, yet yields the default.
    return entry.hasValue ? entry.value : defaultValue;
}

void TMemIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    // Names are cleaned before they are checked and looked up, so the name searched for is the one
    // stored. Both checks come before the first change, so a refused call leaves everything as it
    // was.
    const QString sectionName = withoutLoneSurrogates(section);
    const QString keyName = withoutLoneSurrogates(key);
    if (hasLineBreak(sectionName) || hasBlankEnd(sectionName))
        throw Exception(QStringLiteral("bad ini section name: %1").arg(sectionName));
    if (hasLineBreak(keyName) || hasBlankEnd(keyName) || keyName.contains(QLatin1Char('=')) ||
        keyName.startsWith(QLatin1Char(';')) || keyName.startsWith(QLatin1Char('[')))
        throw Exception(QStringLiteral("bad ini key name: %1").arg(keyName));

    QString cleanValue = withoutLoneSurrogates(value);
    // Breaks are replaced before the ends are trimmed, so a break at the end vanishes: a, LF, b,
    // LF becomes "a b".
    cleanValue.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    cleanValue = trimmed(cleanValue).toString();

    qsizetype s = sectionAt(sectionName);
    if (s < 0)
        s = addSection(sectionName);
    std::optional<KeyAt> at = keyAt(s, keyName);
    if (!at)
        at = addKey(s, Entry{keyName, {}, false});
    // The position may lie in a later appearance than s. The reference is taken only after
    // addSection and addKey, whose appends can move the lists' storage.
    Entry& entry = m_sections[at->section].entries[at->entry];
    entry.value = cleanValue;
    entry.hasValue = true;
}

QStringList TMemIniFile::sections() const {
    QStringList names;
    for (qsizetype s = 0; s < m_sections.size(); ++s) {
        // An appearance that is its own first one is the first of its name, and its spelling is
        // the one listed.
        if (m_sections[s].first == s)
            names.append(m_sections[s].name);
    }
    return names;
}

QStringList TMemIniFile::keys(const QString& section) const {
    QStringList names;
    const qsizetype first = sectionAt(section);
    if (first < 0)
        return names;
    for (qsizetype s = first; s < m_sections.size(); ++s) {
        if (m_sections[s].first != first)
            continue;
        const QList<Entry>& entries = m_sections[s].entries;
        for (qsizetype e = 0; e < entries.size(); ++e) {
            // addKey has indexed every stored key, so the result is used without a test. Only the
            // entry the index points to is listed: x under [A], then X and y under [a], give x and
            // y.
            const std::optional<KeyAt> at = keyAt(first, entries[e].key);
            if (at->section == s && at->entry == e)
                names.append(entries[e].key);
        }
    }
    return names;
}

QByteArray TMemIniFile::toBytes() const {
    const QLatin1String lineEnd("\r\n");
    QString text;
    // The list is walked, not the indexes, so repeated sections and keys keep their places.
    for (const Section& section : m_sections) {
        text += QLatin1Char('[') + section.name + QLatin1Char(']') + lineEnd;
        for (const Entry& entry : section.entries) {
            text += entry.key;
            if (entry.hasValue)
                text += QLatin1Char('=') + entry.value;
            text += lineEnd;
        }
        text += lineEnd;
    }
    switch (m_encoding) {
    case Encoding::Utf8Bom:
        return utf8Bom + text.toUtf8();
    case Encoding::Utf16Le:
        return utf16LeBom + encodeUtf16(text, true);
    case Encoding::Utf16Be:
        return utf16BeBom + encodeUtf16(text, false);
    case Encoding::Latin1:
        // The choice is made anew at each call: m_encoding stays Latin1 even when the text has to
        // go out as UTF-8.
        return encodeLatin1(text);
    case Encoding::Utf8:
        break;
    }
    return text.toUtf8();
}

// Saved like a program file, plain files only: the kernel's rules for links apply, and where the
// folder takes no new file a writable file is written in place.
void TMemIniFile::UpdateFile() {
    if (const SystemError error =
            SafeFile::TrySaveFile(QFile::encodeName(m_fileName), toBytes(), FileKinds::RegularOnly))
        throw Exception(QStringLiteral("Datei \"%1\" kann nicht erstellt werden. %2")
                            .arg(fullPath(), SystemReason(error.code)));
}

QString TMemIniFile::fullPath() const {
    // The message shows an absolute path, so a relative name is resolved against the current
    // folder.
    return QFileInfo(m_fileName).absoluteFilePath();
}
