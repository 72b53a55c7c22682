#pragma once

#include "ui/pickerwindow.h"

// The file picker: chooses files to add to the current catalogue folder.
class FileDialogForm : public PickerWindow
{
    Q_OBJECT

public:
    // chosen: receives the chosen files' full paths; it is cleared when the window is shown.
    FileDialogForm(Prompts &prompts, QStringList &chosen, QWidget *parent = nullptr);

protected:
    bool isChoosable(const QString &path) const override;
    bool acceptAllowed() const override;
    void listDblClick(int row) override;

private:
    void countBtClick();
};

// Shows the file picker modally. Afterwards chosen holds the full paths of the chosen files
// that exist, in list order; it is empty when the user cancelled or nothing valid was chosen.
// Returns whether the user accepted.
bool chooseFiles(QWidget *parent, Prompts &prompts, QStringList &chosen);
