#pragma once

#include "workspace/jobrunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

// Holds the next job that a window runs at its first report of progress, and runs whileHeld on
// the window's thread while the job waits there; then lets the job go on. That whileHeld ran at
// all shows that the window handled events while its job read. Make it before the command that
// runs the job; ask it once the command returned.
class JobHold
{
public:
    JobHold(QObject *window, std::function<void()> whileHeld)
        : m_window(window), m_whileHeld(std::move(whileHeld))
    {
        m_install = [this] { install(); };
        QObject::connect(&m_watcher, &QTimer::timeout, [this] {
            if (!m_state->reached || m_state->released)
                return;
            m_whileHeld();
            m_state->ranWhileHeld = true;
            m_state->released = true;
        });
        m_watcher.start(5);
        QMetaObject::invokeMethod(m_window, m_install, Qt::QueuedConnection);
    }
    ~JobHold()
    {
        m_state->released = true;
        m_done = true;
        QCoreApplication::processEvents(); // an install still waiting finds nothing more to do
    }
    JobHold(const JobHold &) = delete;
    JobHold &operator=(const JobHold &) = delete;

    bool ranWhileHeld() const { return m_state->ranWhileHeld; }

private:
    struct State
    {
        std::atomic<bool> reached{false};
        std::atomic<bool> released{false};
        bool ranWhileHeld = false;
    };

    // Looks for the job's runner until the window made it; it starts from the event loop.
    void install()
    {
        if (m_done)
            return;
        JobRunner *runner = m_window->findChild<JobRunner *>();
        if (!runner) {
            QMetaObject::invokeMethod(m_window, m_install, Qt::QueuedConnection);
            return;
        }
        runner->setGate([state = m_state](const JobProgress &, const std::atomic<bool> &stop) {
            state->reached = true;
            QElapsedTimer waited; // only so that a fault cannot hang the run
            waited.start();
            while (!state->released && !stop && waited.elapsed() < 60000)
                QThread::msleep(1);
        });
        m_done = true;
    }

    QObject *m_window;
    std::function<void()> m_whileHeld;
    std::function<void()> m_install;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    QTimer m_watcher;
    bool m_done = false;
};
