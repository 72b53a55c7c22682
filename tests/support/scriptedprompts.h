#pragma once

#include "ui/prompts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <variant>

// Answers every prompt from a script and records what was asked, so tests can compare the exact
// texts. A prompt that finds no answer in the script fails the test that made it.
class ScriptedPrompts : public Prompts
{
public:
    enum class Kind {
        Information,
        Error,
        Confirm,
        ConfirmOrCancel,
        Input,
        InputLines,
        OpenFile,
        SaveFile,
        ChooseFiles,
        ChooseFolders,
        ChooseCatalogueFolder,
    };

    struct Message
    {
        Kind kind;
        QString text; // the message, the input prompt or the dialog's title
        Answer defaultAnswer = Answer::Yes; // what Enter gives, for a Yes/No question
        bool operator==(const Message &) const = default;
    };

    using Reply = std::variant<Answer, std::optional<QString>, FileDialogAnswer, QStringList, Folder *>;

    void answer(Answer answer) { m_replies.push_back(answer); }
    void answerInput(std::optional<QString> text) { m_replies.push_back(std::move(text)); }
    void answerFile(FileDialogAnswer answer) { m_replies.push_back(std::move(answer)); }
    void answerChoice(QStringList paths) { m_replies.push_back(std::move(paths)); }
    // The catalogue folder chosen; none for a cancel.
    void answerFolder(Folder *folder) { m_replies.push_back(folder); }

    QList<Message> messages;
    QList<FileDialogRequest> fileRequests;
    QStringList initialTexts; // of the texts of several lines asked for
    bool hasUnusedReplies() const { return !m_replies.empty(); }
    // The texts of all messages so far, for comparing a whole conversation at once.
    QStringList texts() const;

    void information(const QString &text) override;
    void error(const QString &text) override;
    Answer confirm(const QString &text, Answer defaultAnswer = Answer::Yes) override;
    Answer confirmOrCancel(const QString &text) override;
    std::optional<QString> inputText(const QString &caption, const QString &prompt,
                                     const QString &initialText) override;
    // Records the initial text too, in initialTexts.
    std::optional<QString> inputLines(const QString &caption, const QString &prompt,
                                      const QString &initialText) override;
    FileDialogAnswer openFileName(const FileDialogRequest &request) override;
    FileDialogAnswer saveFileName(const FileDialogRequest &request) override;
    QStringList chooseFiles() override;
    QStringList chooseFolders() override;
    Folder *chooseCatalogueFolder(Catalogue &catalogue, const QString &title) override;

private:
    template <typename T>
    T next(Kind kind, const QString &text, Answer defaultAnswer = Answer::Yes);

    std::deque<Reply> m_replies;
};
