#pragma once

#include "ui/pickerwindow.h"

// The folder picker: chooses disk folders to read into the catalogue.
class FoldersDialogForm : public PickerWindow
{
    Q_OBJECT

public:
    // chosen: receives the chosen folders' full paths; it is cleared when the window is shown.
    FoldersDialogForm(Prompts &prompts, QStringList &chosen, QWidget *parent = nullptr);

protected:
    bool isChoosable(const QString &path) const override;
    bool acceptAllowed() const override;
    // With no entry selected, the tree's folder.
    QStringList choice() const override;
    void listDblClick(int row) override;
};

// Shows the folder picker modally. Afterwards chosen holds the full paths of the chosen folders
// that exist, in list order, or the tree's folder when no list entry was selected; it is empty
// when the user cancelled or nothing valid was chosen. Returns whether the user accepted.
bool chooseFolders(QWidget *parent, Prompts &prompts, QStringList &chosen);
