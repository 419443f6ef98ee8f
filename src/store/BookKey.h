#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// How a password becomes the key of a book. The key is Argon2id over the password and the
// 16-byte salt that heads the encrypted file; SQLCipher takes it as a raw key with that salt,
// so every copy of a file opens with the same key and a new file gets a new salt. A key is
// derived once per process and salt, then looked up; it lives in locked memory that is
// zeroed when freed.
namespace store::keys {

constexpr int SALT_BYTES = 16;
constexpr int KEY_BYTES = 32;

// The cost of one derivation. A file records no version: opening tries the versions newest
// first, so a later release that raises the cost adds a version in front and still opens the
// books written under an older one.
struct Derivation {
    int version;
    unsigned long long opsLimit;
    size_t memLimit;
};

// Newest first; the first one protects every file written from now on.
const std::vector<Derivation>& derivations();

// A raw key with its salt as SQLCipher reads it: x'<64 hex digits of the key><32 of the salt>'.
class KeyText {
public:
    KeyText(const unsigned char* key, const QByteArray& salt);
    ~KeyText();
    KeyText(const KeyText&) = delete;
    KeyText& operator=(const KeyText&) = delete;

    const char* data() const { return text_; }
    int size() const;
    // The key and the salt in hex, without the quoting.
    QByteArray hex() const;

private:
    char* text_;
};

// The key of `password` over `salt` (SALT_BYTES) with `derivation`: derived the first time
// this process asks for it, then looked up. Safe from any thread. Throws StoreError when the
// derivation cannot get its memory.
std::shared_ptr<const KeyText> keyOf(const QByteArray& salt, const QString& password,
                                     const Derivation& derivation = derivations().front());

// Forgets every key derived so far: the next opening derives its key again, as the first one
// of a new process does (the benchmark starts the program that way in one process).
void forgetKeys();

// A new random salt, for a file about to be written.
QByteArray newSalt();

// The salt at the head of the encrypted file at `path`; empty when the file is shorter than a
// salt or is a plain database, whose head is the plain header.
QByteArray saltOfFile(const QString& path);

// What the report program is handed in place of the password: the key of the book at `path`
// with its salt, in hex. Empty for the empty password or a file with no salt.
QByteArray handoverText(const QString& path, const QString& password);

// Takes a key handed over by handoverText into this process's keys and returns the password
// under which the store finds it; that password opens no file by derivation. Empty for a
// text that is no handed key.
QString adoptHandedKey(const QByteArray& text);

} // namespace store::keys
