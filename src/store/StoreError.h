#pragma once

#include <QString>
#include <exception>

namespace store {

// Every failure of the schedule store: a plain message for the window that handles it, and
// where it is known, what kept the file from being read, for a caller that tells the user.
class StoreError : public std::exception {
public:
    enum class Cause {
        Other,
        MissingFile,     // no file of that name
        FileInUse,       // another connection holds the file for itself alone
        WrongPassword,   // the file is a database, but not for this password
        NotADatabase,    // the file is no database at all
        NotScheduleBook, // a database without the schedule table
        NewerLayout,     // a book written by a newer version of the program
    };

    explicit StoreError(QString message, Cause cause = Cause::Other)
        : message_(std::move(message)), utf8_(message_.toUtf8()), cause_(cause) {}
    const QString& message() const { return message_; }
    Cause cause() const { return cause_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
    Cause cause_;
};

// True when the failure is a file that another process holds.
inline bool isFileInUse(const std::exception& failure) {
    const auto* error = dynamic_cast<const StoreError*>(&failure);
    return error && error->cause() == StoreError::Cause::FileInUse;
}

} // namespace store
