#pragma once

#include "catalogue/progress.h"

#include <QString>

class SumvaneForm;

// The busy protocol of a long operation in the main window, held for as long as the object
// lives: the window is busy (the tree keeps its current folder, menus stay closed, drops and
// close requests are refused), the commands and the save button are off and the operation's
// status text stays. When it ends, also by an exception, the progress bar returns to 0, the
// commands come back as the situation allows, the save button as the unsaved changes do, and
// the window is no longer busy. Operations may nest; the outermost
// one restores. A stoppable operation is stopped by the Esc key: its progress callbacks then
// throw WorkStopped.
class LongOperation
{
public:
    enum class Stop { NotAllowed, ByEscape };

    // An empty status leaves the status line as it is.
    explicit LongOperation(SumvaneForm &form, const QString &status = {}, Stop stop = Stop::NotAllowed);
    ~LongOperation();
    LongOperation(const LongOperation &) = delete;
    LongOperation &operator=(const LongOperation &) = delete;

    // Progress shown in the window's progress bar; each step lets events run now and then.
    ProgressReport progress() const;

private:
    SumvaneForm &m_form;
    bool m_stoppable;
};
