#pragma once

#include <QTreeView>

// The folder tree of the main window.
class FoldersTreeView : public QTreeView
{
public:
    using QTreeView::QTreeView;

    // Whether a folder name is being edited in place.
    bool isEditingName() const { return state() == QAbstractItemView::EditingState; }
};
