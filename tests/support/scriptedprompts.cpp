/*
 * Records every prompt in messages before its answer is taken. Prompts that return a value take
 * the front of one queue of replies, and the reply's type must match the call's, so a test scripts
 * its answers in the exact order the window asks. Information and errors take no reply.
 */
#include "scriptedprompts.h"

#include <QTest>

using namespace Qt::StringLiterals;

QStringList ScriptedPrompts::texts() const
{
    QStringList result;
    for (const Message &message : messages)
        result << message.text;
    return result;
}

template <typename T>
T ScriptedPrompts::next(Kind kind, const QString &text, Answer defaultAnswer)
{
    messages.append({kind, text, defaultAnswer});
    // On an empty queue or a reply of another type the test is failed and a default value
    // returned; a mismatched reply stays at the front for the next call of its kind.
    if (m_replies.empty() || !std::holds_alternative<T>(m_replies.front())) {
        QTest::qFail(qPrintable(u"no scripted answer of the right kind for: "_s + text), __FILE__,
                     __LINE__);
        return T{};
    }
    // The reply is moved out before the front is popped, since popping destroys it.
    T reply = std::move(std::get<T>(m_replies.front()));
    m_replies.pop_front();
    return reply;
}

void ScriptedPrompts::information(const QString &text)
{
    messages.append({Kind::Information, text});
}

void ScriptedPrompts::error(const QString &text)
{
    messages.append({Kind::Error, text});
}

Prompts::Answer ScriptedPrompts::confirm(const QString &text, Answer defaultAnswer)
{
    return next<Answer>(Kind::Confirm, text, defaultAnswer);
}

Prompts::Answer ScriptedPrompts::confirmOrCancel(const QString &text)
{
    return next<Answer>(Kind::ConfirmOrCancel, text);
}

std::optional<QString> ScriptedPrompts::inputText(const QString &, const QString &prompt,
                                                  const QString &)
{
    return next<std::optional<QString>>(Kind::Input, prompt);
}

std::optional<QString> ScriptedPrompts::inputLines(const QString &, const QString &prompt,
                                                  const QString &initialText)
{
    // The initial text is kept before the reply is looked for, so it is recorded even when the
    // call fails.
    initialTexts << initialText;
    return next<std::optional<QString>>(Kind::InputLines, prompt);
}

FileDialogAnswer ScriptedPrompts::openFileName(const FileDialogRequest &request)
{
    fileRequests.append(request);
    return next<FileDialogAnswer>(Kind::OpenFile, request.title);
}

FileDialogAnswer ScriptedPrompts::saveFileName(const FileDialogRequest &request)
{
    fileRequests.append(request);
    return next<FileDialogAnswer>(Kind::SaveFile, request.title);
}

QStringList ScriptedPrompts::chooseFiles()
{
    // The recorded text is a fixed title, as this call gets no title of its own.
    return next<QStringList>(Kind::ChooseFiles, u"选择文件"_s);
}

QStringList ScriptedPrompts::chooseFolders()
{
    return next<QStringList>(Kind::ChooseFolders, u"选择文件夹"_s);
}

Folder *ScriptedPrompts::chooseCatalogueFolder(Catalogue &, const QString &title)
{
    return next<Folder *>(Kind::ChooseCatalogueFolder, title);
}
