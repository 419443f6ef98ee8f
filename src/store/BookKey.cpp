/*
 * Turns a password and a file's salt into the database key with Argon2id through libsodium. Each
 * key is cached in a process-wide ring under an entry built from the salt, the derivation version
 * and a keyed digest of the password, so a repeated lookup costs no second derivation. A key lives
 * in a KeyText: the SQL blob literal x'…' of key and salt in hex, held in sodium-allocated memory.
 * handoverText gives another process the hex of a file's key. adoptHandedKey takes such a text,
 * registers the key under a fresh random password for every version and returns that password for
 * later keyOf calls.
 */
#include "store/BookKey.h"

#include "store/StoreError.h"

#include <QFile>
#include <map>
#include <mutex>
#include <sodium.h>

namespace store::keys {

namespace {

// x' plus two hex digits per key and salt byte, plus the closing quote; the buffer gets one more
// byte for the terminator.
constexpr int KEY_TEXT_SIZE = 2 + 2 * (KEY_BYTES + SALT_BYTES) + 1;
constexpr int DIGEST_BYTES = crypto_generichash_BYTES;

void requireSodium() {
    if (sodium_init() < 0)
        throw StoreError(QStringLiteral("暗号ライブラリを初期化できません"));
}

// The derived keys of this process, found by salt, version and a keyed digest of the
// password: the password itself is kept nowhere here.
class KeyRing {
public:
    KeyRing() {
        requireSodium();
        // A per-process digest key: ring entries cannot be matched against digests computed
        // anywhere else.
        randombytes_buf(digestKey_, sizeof digestKey_);
    }

    // A null pointer means that key has not been derived or adopted in this process.
    std::shared_ptr<const KeyText> find(const QByteArray& entry) {
        const auto it = keys_.find(entry);
        return it == keys_.end() ? nullptr : it->second;
    }
    void add(const QByteArray& entry, std::shared_ptr<const KeyText> key) {
        keys_[entry] = std::move(key);
    }
    void clear() { keys_.clear(); }

    // An entry is the salt bytes, then the version in decimal and a colon, then the digest. The
    // UTF-8 copy of the password and the local digest buffer are zeroed before return.
    QByteArray entryOf(const QByteArray& salt, const QString& password, int version) const {
        QByteArray utf8 = password.toUtf8();
        unsigned char digest[DIGEST_BYTES];
        crypto_generichash(digest, sizeof digest,
                           reinterpret_cast<const unsigned char*>(utf8.constData()),
                           size_t(utf8.size()), digestKey_, sizeof digestKey_);
        sodium_memzero(utf8.data(), size_t(utf8.size()));
        QByteArray entry = salt + QByteArray::number(version) + ':' +
                           QByteArray(reinterpret_cast<const char*>(digest), sizeof digest);
        sodium_memzero(digest, sizeof digest);
        return entry;
    }

    // Public so that each caller holds it around entryOf, find, add and clear.
    std::mutex mutex;

private:
    unsigned char digestKey_[crypto_generichash_KEYBYTES];
    std::map<QByteArray, std::shared_ptr<const KeyText>> keys_;
};

KeyRing& ring() {
    // Never destroyed: connections may still look keys up while statics are torn down.
    static auto* keys = new KeyRing;
    return *keys;
}

} // namespace

const std::vector<Derivation>& derivations() {
    // 64 MiB and eighteen passes: about 0.4 to 0.5 s on an ordinary desktop of today, ten
    // times SQLCipher's own derivation of a guess (a pass over 64 MiB takes some 25 ms).
    static const std::vector<Derivation> list{{1, 18, size_t(64) << 20}};
    return list;
}

KeyText::KeyText(const unsigned char* key, const QByteArray& salt)
    : text_(static_cast<char*>(sodium_malloc(KEY_TEXT_SIZE + 1))) {
    if (!text_)
        throw StoreError(QStringLiteral("鍵のメモリーを確保できません"));
    text_[0] = 'x';
    text_[1] = '\'';
    // Each call writes a terminator after its hex. The key's terminator lands where the salt's hex
    // starts and is overwritten; the salt's terminator is overwritten by the closing quote.
    sodium_bin2hex(text_ + 2, 2 * KEY_BYTES + 1, key, KEY_BYTES);
    sodium_bin2hex(text_ + 2 + 2 * KEY_BYTES, 2 * SALT_BYTES + 1,
                   reinterpret_cast<const unsigned char*>(salt.constData()), SALT_BYTES);
    text_[KEY_TEXT_SIZE - 1] = '\'';
    text_[KEY_TEXT_SIZE] = '\0';
}

KeyText::~KeyText() {
    sodium_free(text_); // zeroes the memory before it is given back
}

int KeyText::size() const {
    return KEY_TEXT_SIZE;
}

// Drops the x' and the closing quote, leaving 2 × (KEY_BYTES + SALT_BYTES) hex digits, the exact
// length adoptHandedKey requires.
QByteArray KeyText::hex() const {
    return QByteArray(text_ + 2, KEY_TEXT_SIZE - 3);
}

void forgetKeys() {
    KeyRing& keys = ring();
    const std::lock_guard lock(keys.mutex);
    keys.clear();
}

std::shared_ptr<const KeyText> keyOf(const QByteArray& salt, const QString& password,
                                     const Derivation& derivation) {
    if (salt.size() != SALT_BYTES)
        throw StoreError(QStringLiteral("鍵のソルトの長さが違います"));
    KeyRing& keys = ring();
    // The lock is held through the derivation as well, so concurrent callers wait and the same key
    // is never derived twice at once.
    const std::lock_guard lock(keys.mutex);
    const QByteArray entry = keys.entryOf(salt, password, derivation.version);
    if (auto known = keys.find(entry))
        return known;

    // The raw key stays in sodium-allocated memory and is freed on every path below, once KeyText
    // has its hex.
    auto* key = static_cast<unsigned char*>(sodium_malloc(KEY_BYTES));
    if (!key)
        throw StoreError(QStringLiteral("鍵のメモリーを確保できません"));
    QByteArray utf8 = password.toUtf8();
    const int derived =
        crypto_pwhash(key, KEY_BYTES, utf8.constData(), size_t(utf8.size()),
                      reinterpret_cast<const unsigned char*>(salt.constData()), derivation.opsLimit,
                      derivation.memLimit, crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    if (derived != 0) {
        sodium_free(key);
        throw StoreError(QStringLiteral("パスワードから鍵を作るメモリーが足りません"));
    }
    std::shared_ptr<const KeyText> text;
    try {
        text = std::make_shared<const KeyText>(key, salt);
    } catch (...) {
        sodium_free(key);
        throw;
    }
    sodium_free(key);
    keys.add(entry, text);
    return text;
}

QByteArray newSalt() {
    requireSodium();
    QByteArray salt(SALT_BYTES, Qt::Uninitialized);
    randombytes_buf(salt.data(), SALT_BYTES);
    return salt;
}

QByteArray saltOfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(SALT_BYTES);
    // A short or unreadable file, or one that starts with the plain SQLite header, has no salt and
    // gives an empty result.
    if (head.size() != SALT_BYTES || head == QByteArray("SQLite format 3", SALT_BYTES))
        return {};
    return head;
}

QByteArray handoverText(const QString& path, const QString& password) {
    const QByteArray salt = saltOfFile(path);
    // Empty when either is missing, so a book without a password hands over an empty text.
    if (password.isEmpty() || salt.isEmpty())
        return {};
    return keyOf(salt, password)->hex();
}

QString adoptHandedKey(const QByteArray& text) {
    if (text.size() != 2 * (KEY_BYTES + SALT_BYTES))
        return {};
    requireSodium();
    unsigned char bytes[KEY_BYTES + SALT_BYTES];
    size_t length = 0;
    // Text that is not entirely hex, or that decodes to the wrong length, is refused with an empty
    // result.
    if (sodium_hex2bin(bytes, sizeof bytes, text.constData(), size_t(text.size()), nullptr, &length,
                       nullptr) != 0 ||
        length != sizeof bytes) {
        sodium_memzero(bytes, sizeof bytes);
        return {};
    }
    // The salt is the tail of the handed bytes, in the order KeyText::hex wrote them.
    const QByteArray salt(reinterpret_cast<const char*>(bytes + KEY_BYTES), SALT_BYTES);
    auto key = std::make_shared<const KeyText>(bytes, salt);
    sodium_memzero(bytes, sizeof bytes);

    // A random password of this process alone, under which every version finds the key.
    const QString password = QString::fromLatin1(newSalt().toHex());
    KeyRing& keys = ring();
    const std::lock_guard lock(keys.mutex);
    // Every version maps to the same key, so keyOf with this password and salt finds it without
    // deriving, until forgetKeys clears the ring.
    for (const Derivation& derivation : derivations())
        keys.add(keys.entryOf(salt, password, derivation.version), key);
    return password;
}

} // namespace store::keys
