/*
 * Checks and normalises MD5 digests written as 32 hexadecimal digits.
 */
#include "storage/checksumline.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype DigestLength = 32;

} // namespace

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Characters are checked before the length, so "12g" reports the 'g' rather than the length. An
// empty result means the digest is well-formed.
QString digestProblem(QStringView digest)
{
    for (const QChar c : digest) {
        if (!isHexDigit(c))
            return u"\"%1\" is not a hexadecimal digit"_s.arg(c);
    }
    if (digest.size() != DigestLength)
        return u"the digest has %1 hexadecimal digits, not %2"_s.arg(digest.size()).arg(DigestLength);
    return {};
}

// Expects a digest that digestProblem accepted, because it reads exactly 32 characters. Only A–F
// are lowered, so "9F" becomes "9f".
Md5Code lowerCaseDigest(QStringView digest)
{
    std::array<char16_t, DigestLength> lower;
    for (qsizetype i = 0; i < DigestLength; ++i) {
        const char16_t c = digest[i].unicode();
        lower[size_t(i)] = c >= u'A' && c <= u'F' ? char16_t(c - u'A' + u'a') : c;
    }
    return Md5Code(QStringView(lower.data(), DigestLength));
}
