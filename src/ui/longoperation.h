#pragma once

#include "catalogue/progress.h"

#include <QString>

class Workspace;

// What a long operation needs of the window it runs in; the main window provides it.
class LongOperationWindow
{
public:
    // Whose busy state the operation holds.
    virtual Workspace &workspace() = 0;
    // The outermost operation begins: the commands and the save button go off, and the status
    // text of an earlier operation is forgotten.
    virtual void longOperationBegins() = 0;
    // Shows the operation's status text, which stays until the outermost operation ends.
    virtual void showOperationStatus(const QString &status) = 0;
    // While allowed, Esc asks the operation to stop.
    virtual void allowStop(bool allowed) = 0;
    // The outermost operation ended: the progress bar returns to 0, the status text goes, the
    // commands come back as the situation allows and the save button as the unsaved changes do.
    virtual void longOperationEnded() = 0;
    // Progress shown in the window's progress bar.
    virtual ProgressReport progressReport() = 0;

protected:
    ~LongOperationWindow() = default;
};

// The busy protocol of a long operation in the main window, held for as long as the object
// lives: the workspace is busy (the catalogue changes by this operation only: the tree keeps its
// current folder, menus stay closed, drops and close requests are refused, other windows apply
// nothing), the commands and the save button are off and the operation's status text stays. When
// it ends, also by an exception, the progress bar returns to 0, the commands come back as the
// situation allows, the save button as the unsaved changes do, and the workspace is no longer
// busy. Operations may nest; the outermost one restores. A stoppable operation is stopped by the
// Esc key: its progress callbacks then throw WorkStopped.
class LongOperation
{
public:
    enum class Stop { NotAllowed, ByEscape };

    // An empty status leaves the status line as it is.
    explicit LongOperation(LongOperationWindow &window, const QString &status = {}, Stop stop = Stop::NotAllowed);
    ~LongOperation();
    LongOperation(const LongOperation &) = delete;
    LongOperation &operator=(const LongOperation &) = delete;

    // Progress shown in the window's progress bar; each step lets events run now and then.
    ProgressReport progress() const;

private:
    LongOperationWindow &m_window;
    bool m_stoppable;
};
