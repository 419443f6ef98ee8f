#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <string>

namespace report {

// Texts as the word search compares them: Unicode NFKC (full-width and half-width forms of
// one character become one, ＡＢＣ = ABC, ｶﾅ = カナ), then the ASCII letters in lower case,
// as UTF-8.
QByteArray foldedForSearch(const QString& text);

// The same for UTF-8 as the database hands it over, without leaving UTF-8 where it can: a text
// that folding leaves unchanged (most Japanese texts) comes back as `utf8` itself, without a
// copy; otherwise the folded text is written to `buffer` and a view of it comes back.
QByteArrayView foldedForSearch(QByteArrayView utf8, std::string& buffer);

} // namespace report
