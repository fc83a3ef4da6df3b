#include "Messages.h"

#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>

namespace app
{
namespace
{

MessageHandler &handler()
{
    // Built at the first call, so a handler can be set however early; it starts empty, which means
    // the modal box.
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
    const char *iconName = icon == MessageIcon::Information ? "information"
                           : icon == MessageIcon::Warning   ? "warning"
                                                            : "none";
    QString line = caption + '\t' + iconName + '\t' +
                   QString(prompt).replace('\\', "\\\\").replace('\n', "\\n") + '\n';
    log.write(line.toUtf8());
}

// Wide enough that a window manager's title bar shows the whole caption: the caption in the
// title's font (bold, as the common managers draw it) and room for the bar's icon and buttons,
// about ten lines' height. A short prompt would otherwise leave the caption cut ("VKRSrv
// Kestr...alm Launcher").
void fitCaption(QMessageBox &box, const QString &caption)
{
    QFont font = box.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(caption) + 10 * metrics.height();
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

void ShowMessage(const QString &prompt, MessageIcon icon, const QString &caption)
{
    appendToLog(prompt, icon, caption);
    if (handler()) {
        handler()(prompt, icon, caption);
        return;
    }
    const QMessageBox::Icon shown = icon == MessageIcon::Information ? QMessageBox::Information
                                    : icon == MessageIcon::Warning   ? QMessageBox::Warning
                                                                     : QMessageBox::NoIcon;
    QMessageBox box(shown, caption, prompt, QMessageBox::Ok);
    fitCaption(box, caption);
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
