#pragma once

#include <QObject>

class QSocketNotifier;

// Tells when filesystems are mounted or unmounted: the kernel marks the mount table as changed
// (an exceptional condition on its file), so nothing is read until something changes.
class MountWatcher : public QObject
{
    Q_OBJECT

public:
    explicit MountWatcher(QObject *parent = nullptr);
    ~MountWatcher() override;

    // Whether changes can be watched on this system.
    bool isWatching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void mountsChanged();

private:
    void tableChanged();

    int m_file = -1;
    QSocketNotifier *m_notifier = nullptr;
};
