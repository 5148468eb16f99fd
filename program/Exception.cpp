/*
 * Keeps the message both as text and as UTF-8 bytes, so what() can hand out a lasting pointer.
 */
#include "program/Exception.h"

#include <utility>

// The bytes are made from the member, since the parameter has been moved from; this needs
// m_message declared before m_utf8.
Exception::Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
