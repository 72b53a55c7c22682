/*
 * Measures a digest run from the bytes of finished files and the time since begin(), and derives a
 * percentage, a speed and the seconds left, which describe() writes in the words a front end
 * supplies.
 */
#include "digest/digestprogress.h"

#include "catalogue/support.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Below this the speed says more about starting up than about the files.
constexpr qint64 MeasureFromMs = 1000;

// Its two largest units: "1 h 5 min", "3 min 20 s", "12 s".
QString durationText(qint64 seconds, const DigestProgress::Wording &wording)
{
    // The smaller unit's remainder is dropped: 3725 s gives 1 h 2 min, since 3725 % 3600 / 60 = 2.
    if (seconds >= 3600)
        return u"%1 %2 %3 %4"_s.arg(seconds / 3600).arg(wording.hours).arg(seconds % 3600 / 60).arg(wording.minutes);
    if (seconds >= 60)
        return u"%1 %2 %3 %4"_s.arg(seconds / 60).arg(wording.minutes).arg(seconds % 60).arg(wording.seconds);
    return u"%1 %2"_s.arg(seconds).arg(wording.seconds);
}
} // namespace

QString DigestProgress::describe(const Figures &figures, const Wording &wording)
{
    QString text = wording.left.arg(figures.filesLeft).arg(formatSize(figures.bytesLeft));
    if (figures.secondsLeft)
        text += wording.speed.arg(formatSize(qint64(figures.bytesPerSecond)), durationText(*figures.secondsLeft, wording));
    return text;
}

void DigestProgress::begin()
{
    m_clock.start();
    m_bytesDone = 0;
}

void DigestProgress::fileDone(qint64 bytes)
{
    m_bytesDone += std::max<qint64>(bytes, 0);
}

DigestProgress::Figures DigestProgress::figures(qint64 filesLeft, qint64 bytesLeft) const
{
    return figuresAfter(m_clock.isValid() ? m_clock.elapsed() : 0, filesLeft, bytesLeft);
}

DigestProgress::Figures DigestProgress::figuresAfter(qint64 elapsedMs, qint64 filesLeft, qint64 bytesLeft) const
{
    Figures figures;
    figures.filesLeft = filesLeft;
    figures.bytesLeft = bytesLeft;
    const qint64 bytesInRun = m_bytesDone + bytesLeft;
    // With no bytes in the run, the share goes by files: 0 while any is left, else 100. Otherwise,
    // 300 done and 700 left gives 30.
    figures.percentDone = bytesInRun > 0 ? int(m_bytesDone * 100 / bytesInRun) : (filesLeft > 0 ? 0 : 100);
    // No speed before a second has passed or a byte is done; the byte test also keeps the division
    // below off zero.
    if (elapsedMs >= MeasureFromMs && m_bytesDone > 0) {
        figures.bytesPerSecond = double(m_bytesDone) * 1000.0 / double(elapsedMs);
        figures.secondsLeft = qint64(std::ceil(double(bytesLeft) / figures.bytesPerSecond));
    }
    return figures;
}
