#include "cli/console.h"

#include "catalogue/support.h"

#include <cstdio>

#include <unistd.h>

void Console::print(const QString &line)
{
    printBytes(line.toUtf8());
}

void Console::printBytes(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

bool Console::finish()
{
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

void Console::complain(const QString &message)
{
    std::fflush(stdout); // what came before the message stays before it in a shared log
    const QByteArray text = "sumvane-cli: " + message.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
}

TerminalProgress::TerminalProgress(const QString &label)
    : m_label(label.toUtf8())
    , m_active(isatty(STDERR_FILENO) == 1)
{
}

TerminalProgress::~TerminalProgress()
{
    if (m_active && m_shownPercent >= 0)
        std::fputs("\r\033[K", stderr);
}

ProgressReport TerminalProgress::report()
{
    if (!m_active)
        return {};
    ProgressReport report;
    report.total = [this](qint64 total) { setTotal(total); };
    report.step = [this](qint64 step) { advance(step); };
    report.written = [this](qint64 bytes) { m_bytesWritten = bytes; };
    return report;
}

void TerminalProgress::setTotal(qint64 total)
{
    m_total = total;
}

void TerminalProgress::advance(qint64 step)
{
    if (!m_active || m_total <= 0)
        return;
    const int percent = int(qBound(qint64(0), step * 100 / m_total, qint64(100)));
    if (percent != m_shownPercent)
        show(percent);
}

void TerminalProgress::showLine(const QString &text)
{
    if (!m_active)
        return;
    m_shownPercent = 0; // something is shown: it is cleared at the end
    std::fprintf(stderr, "\r%s\033[K", text.toUtf8().constData());
    std::fflush(stderr);
}

void TerminalProgress::show(int percent)
{
    m_shownPercent = percent;
    if (m_bytesWritten > 0)
        std::fprintf(stderr, "\r%s %3d%%, %s written\033[K", m_label.constData(), percent,
                     formatSize(m_bytesWritten).toUtf8().constData());
    else
        std::fprintf(stderr, "\r%s %3d%%", m_label.constData(), percent);
    std::fflush(stderr);
}
