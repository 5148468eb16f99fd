/*
 * Moves the message into the base and keeps the system's cause beside it.
 */
#include "storage/EInOutError.h"

#include <utility>

EInOutError::EInOutError(SystemError error, QString message)
    : Exception(std::move(message)), m_error(error) {}
