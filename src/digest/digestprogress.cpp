#include "digest/digestprogress.h"

#include <algorithm>
#include <cmath>

namespace {
// Below this the speed says more about starting up than about the files.
constexpr qint64 MeasureFromMs = 1000;
} // namespace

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
    figures.percentDone = bytesInRun > 0 ? int(m_bytesDone * 100 / bytesInRun) : (filesLeft > 0 ? 0 : 100);
    if (elapsedMs >= MeasureFromMs && m_bytesDone > 0) {
        figures.bytesPerSecond = double(m_bytesDone) * 1000.0 / double(elapsedMs);
        figures.secondsLeft = qint64(std::ceil(double(bytesLeft) / figures.bytesPerSecond));
    }
    return figures;
}
