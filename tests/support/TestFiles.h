#pragma once

#include "tests/support/TestValues.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

// What a test reads back from a file: its bytes, or a marker no test writes when it is missing.
inline QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

#ifdef KORVU_REFERENCE_DIR
// A long expected output kept beside its test as NAME.ref, where it reads as it is printed.
inline QByteArray reference(const char* name) {
    return contentOf(QStringLiteral(KORVU_REFERENCE_DIR "/%1.ref").arg(QLatin1String(name)));
}
#endif

// Writes a fixture file, its folder included.
inline void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Unlike put(), tells whether the write worked and leaves missing folders missing: a test skips
// where a system folder is not writable, and helpers that return a value check it.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
