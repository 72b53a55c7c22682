/*
 * Ties the window's busy state to the lifetime of a scope. The constructor begins the operation on
 * the workspace and the window, and the destructor undoes that in reverse order. Only the
 * outermost begin and end, as the workspace reports them, switch the window's commands.
 */
#include "ui/longoperation.h"

#include "workspace/workspace.h"

#include <QCoreApplication>

LongOperation::LongOperation(LongOperationWindow &window, const QString &status, Stop stop)
    : m_window(window), m_stoppable(stop == Stop::ByEscape)
{
    if (m_window.workspace().beginLongOperation())
        m_window.longOperationBegins();
    if (m_stoppable)
        m_window.allowStop(true);
    if (!status.isEmpty()) {
        m_window.showOperationStatus(status);
        QCoreApplication::processEvents(); // the text shows before the work begins
    }
}

LongOperation::~LongOperation()
{
    if (m_stoppable)
        m_window.allowStop(false);
    if (m_window.workspace().endLongOperation())
        m_window.longOperationEnded();
}

ProgressReport LongOperation::progress() const
{
    return m_window.progressReport();
}
