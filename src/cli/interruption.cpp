/*
 * Turns SIGINT and SIGTERM into a Qt signal through a pipe that the signal handler writes to. The
 * handler only sets a flag and writes a byte. A QSocketNotifier on the read end wakes the event
 * loop, and readSignal empties the pipe and emits requested(). The constructor installs the
 * handlers and the destructor puts back the default ones and closes the pipe. The flag and the
 * write end are globals, so only one object may exist at a time.
 */
#include "cli/interruption.h"

#include <QSocketNotifier>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t signalled = 0;
int wakeDescriptor = -1;

extern "C" void noteSignal(int)
{
    signalled = 1;
    const char byte = 1;
    // The pipe does not block, so the handler cannot hang on a full pipe; a lost byte still leaves
    // the flag set.
    [[maybe_unused]] const ssize_t written = ::write(wakeDescriptor, &byte, 1);
}

void setHandler(int signal, void (*handler)(int), int flags)
{
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

} // namespace

Interruption::Interruption()
{
    // When this fails, m_pipe stays at -1 and the destructor does nothing.
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // without the pipe, signals keep their usual effect
    signalled = 0;
    wakeDescriptor = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &Interruption::readSignal);
    // SA_RESETHAND: the second signal finds the usual handler again.
    for (const int signal : {SIGINT, SIGTERM})
        setHandler(signal, noteSignal, SA_RESETHAND | SA_RESTART);
}

Interruption::~Interruption()
{
    if (m_pipe[0] < 0)
        return;
    for (const int signal : {SIGINT, SIGTERM})
        setHandler(signal, SIG_DFL, 0);
    wakeDescriptor = -1;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

bool Interruption::happened() const
{
    return signalled != 0;
}

void Interruption::readSignal()
{
    char bytes[16];
    // Reads until read fails on the empty non-blocking pipe, so several signals before this runs
    // give one emission.
    while (::read(m_pipe[0], bytes, sizeof bytes) > 0) {
    }
    Q_EMIT requested();
}
