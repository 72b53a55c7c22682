/*
 * Keeps mountinfo open while the watcher lives and turns the kernel's exceptional-condition mark
 * on it into mountsChanged. The destructor releases both the notifier and the descriptor.
 */
#include "disks/mountwatcher.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

MountWatcher::MountWatcher(QObject *parent)
    : QObject(parent)
{
    m_file = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    // Without the file no notifier is made, and isWatching stays false.
    if (m_file < 0)
        return;
    m_notifier = new QSocketNotifier(m_file, QSocketNotifier::Exception, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &MountWatcher::tableChanged);
}

MountWatcher::~MountWatcher()
{
    delete m_notifier;
    if (m_file >= 0)
        ::close(m_file);
}

// The mark stays until the table is read again from its start.
void MountWatcher::tableChanged()
{
    char block[4096];
    ::lseek(m_file, 0, SEEK_SET);
    while (::read(m_file, block, sizeof block) > 0) {
    }
    Q_EMIT mountsChanged();
}
