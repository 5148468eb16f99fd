#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The tool's general failure. Every reaction lets it travel up to the one guard of the
// application object, which shows its message in the default error box.
class Exception : public std::exception {
public:
    explicit Exception(QString message);

    const QString& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
