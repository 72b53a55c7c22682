#include "cli/console.h"

#include "catalogue/support.h"
#include "cli/commandline.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>

#include <unistd.h>

void Console::print(const QString &line)
{
    printBytes(commandLineBytes(line)); // a name given by bytes that are no UTF-8 as those bytes
}

void Console::printBytes(const QByteArray &line)
{
    if (std::fwrite(line.constData(), 1, size_t(line.size()), stdout) != size_t(line.size())
        || std::fputc('\n', stdout) == EOF)
        noteWriteFailure();
}

int Console::finish()
{
    if (std::fflush(stdout) != 0)
        noteWriteFailure();
    return m_writeError;
}

void Console::noteWriteFailure()
{
    if (m_writeError == 0)
        m_writeError = errno != 0 ? errno : EIO;
}

void Console::complain(const QString &message)
{
    if (std::fflush(stdout) != 0) // what came before the message stays before it in a shared log
        noteWriteFailure();
    const QByteArray text = "sumvane-cli: " + commandLineBytes(message) + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
}

bool namesStandardOutput(const QString &fileName)
{
    return fileName == u"-";
}

QFile &standardOutputFile()
{
    static QFile file;
    if (!file.isOpen())
        file.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
    return file;
}

void holdClosedStandardStreams()
{
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Opened the other way round: reading standard input or writing the others fails (EBADF).
        // The lowest free number is taken, which is this one: the lower ones are open by now.
        const int held = ::open("/dev/null", (stream == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
        if (held >= 0 && held != stream) {
            ::dup2(held, stream);
            ::close(held);
        }
    }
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
