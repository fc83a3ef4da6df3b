#include "Messages.h"

#include <QFile>
#include <QMessageBox>

namespace app
{
namespace
{

MessageHandler &handler()
{
    static MessageHandler current;
    return current;
}

void appendToLog(const QString &prompt, MessageIcon icon, const QString &caption)
{
    const QString path = qEnvironmentVariable(MessageLogVariable);
    if (path.isEmpty())
        return;
    QFile log(path);
    if (!log.open(QIODevice::Append | QIODevice::WriteOnly))
        return;
    const char *named = icon == MessageIcon::Information ? "information"
                        : icon == MessageIcon::Warning   ? "warning"
                                                         : "none";
    QString line = caption + '\t' + named + '\t' +
                   QString(prompt).replace('\\', "\\\\").replace('\n', "\\n") + '\n';
    log.write(line.toUtf8());
}

} // namespace

void ShowMessage(const QString &prompt, MessageIcon icon, const QString &caption)
{
    appendToLog(prompt, icon, caption);
    if (handler()) {
        handler()(prompt, icon, caption);
        return;
    }
    QMessageBox box(icon == MessageIcon::Information ? QMessageBox::Information
                    : icon == MessageIcon::Warning   ? QMessageBox::Warning
                                                     : QMessageBox::NoIcon,
                    caption, prompt, QMessageBox::Ok);
    box.exec();
}

void ShowMessage(const Message &message)
{
    ShowMessage(QString::fromLocal8Bit(message.prompt.c_str()), message.icon,
                QString::fromLocal8Bit(message.caption.c_str()));
}

void SetMessageHandler(MessageHandler replacement)
{
    handler() = std::move(replacement);
}

} // namespace app
