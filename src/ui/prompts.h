#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Catalogue;
class Folder;
class QWidget;

// A file dialog as the commands set it up. The filter is in Qt's form: "A (*.a);;B (*)".
struct FileDialogRequest
{
    QString title;
    QString filter;
    QString directory;     // the folder it opens in; empty for the dialog's own choice
    QString fileName;      // preset file name; empty for none
    QString defaultSuffix; // added to a name typed without one; empty for none
};

struct FileDialogAnswer
{
    QString fileName;    // empty when the user cancelled
    int filterIndex = 0; // which filter was selected, from 0
    bool accepted() const { return !fileName.isEmpty(); }
};

// Every modal question of the program goes through this interface, so commands can be driven
// without a person at the screen.
class Prompts
{
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Prompts() = default;

    virtual void information(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
    // Yes or No; Enter gives the default answer.
    virtual Answer confirm(const QString &text, Answer defaultAnswer = Answer::Yes) = 0;
    // Yes, No or Cancel.
    virtual Answer confirmOrCancel(const QString &text) = 0;
    // The text entered, or nothing when the user cancelled.
    virtual std::optional<QString> inputText(const QString &caption, const QString &prompt,
                                             const QString &initialText) = 0;
    // The same for a text of several lines.
    virtual std::optional<QString> inputLines(const QString &caption, const QString &prompt,
                                              const QString &initialText) = 0;
    virtual FileDialogAnswer openFileName(const FileDialogRequest &request) = 0;
    virtual FileDialogAnswer saveFileName(const FileDialogRequest &request) = 0;
    // The program's own picker windows: the chosen disk files or folders, none when cancelled.
    virtual QStringList chooseFiles() = 0;
    virtual QStringList chooseFolders() = 0;
    // One folder of the catalogue, none when cancelled.
    virtual Folder *chooseCatalogueFolder(Catalogue &catalogue, const QString &title) = 0;
};

// The real dialogs, parented to the given window.
class QtPrompts : public Prompts
{
public:
    explicit QtPrompts(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void information(const QString &text) override;
    void error(const QString &text) override;
    Answer confirm(const QString &text, Answer defaultAnswer = Answer::Yes) override;
    Answer confirmOrCancel(const QString &text) override;
    std::optional<QString> inputText(const QString &caption, const QString &prompt,
                                     const QString &initialText) override;
    std::optional<QString> inputLines(const QString &caption, const QString &prompt,
                                      const QString &initialText) override;
    FileDialogAnswer openFileName(const FileDialogRequest &request) override;
    FileDialogAnswer saveFileName(const FileDialogRequest &request) override;
    QStringList chooseFiles() override;
    QStringList chooseFolders() override;
    Folder *chooseCatalogueFolder(Catalogue &catalogue, const QString &title) override;

private:
    FileDialogAnswer runFileDialog(const FileDialogRequest &request, bool saving);

    QWidget *m_parent;
};
