#pragma once

#include <QString>
#include <exception>

namespace store {

// Every failure of the schedule store: a plain message for the window that handles it.
class StoreError : public std::exception {
public:
    explicit StoreError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

} // namespace store
