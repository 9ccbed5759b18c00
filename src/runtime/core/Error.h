#pragma once

#include <QString>

#include <exception>
#include <string>

namespace rt {

// Base of every error the runtime and the program raise. It carries the text
// shown to the user by the general error display.
class Error : public std::exception {
public:
    explicit Error(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

// An error of the database engine; the message is the engine's own.
class DbError : public Error {
public:
    explicit DbError(QString message, int code = 0) : Error(std::move(message)), code_(code) {}
    int code() const noexcept { return code_; }

private:
    int code_;
};

// A file could not be read or written.
class IoError : public Error {
public:
    using Error::Error;
};

} // namespace rt
