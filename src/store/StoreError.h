#pragma once

#include <QString>
#include <exception>

namespace store {

// Every failure of the schedule store: a plain message for the window that handles it.
class StoreError : public std::exception {
public:
    // A file that another process holds is told apart, so that the user can be told it is in
    // use rather than given a wrong reason.
    enum class Kind { Failure, FileInUse };

    explicit StoreError(QString message, Kind kind = Kind::Failure)
        : message_(std::move(message)), utf8_(message_.toUtf8()), kind_(kind) {}
    const QString& message() const { return message_; }
    Kind kind() const { return kind_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
    Kind kind_;
};

// True when the failure is a file that another process holds.
inline bool isFileInUse(const std::exception& failure) {
    const auto* error = dynamic_cast<const StoreError*>(&failure);
    return error && error->kind() == StoreError::Kind::FileInUse;
}

} // namespace store
