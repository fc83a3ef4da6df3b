/*
 * Settles which folder the launcher works in and makes it the working directory, asking the player
 * only when chooseClientFolder() cannot decide. The dialog keeps its state in the list: the
 * folders found fill it, browse() adds to it through offerFolder(), and chosenFolder() reads the
 * current row back. goToClientFolder() has to run before code that opens the client's files by
 * relative name.
 */
#include "ClientFolderChooser.h"

#include "Messages.h"
#include "app/core/ClientFolders.h"
#include "app/core/LauncherConfig.h"
#include "app/core/LauncherCore.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace app
{
namespace
{

const char *kLead = "The launcher runs in the game client's folder, the folder that holds VKR.exe.";
const char *kSeveral = "It found these; choose one, or pick another folder.";
const char *kNone = "It found none in Wine's prefixes or in ~/Games; pick the folder.";

// The list keeps folders only as text, and chosenFolder() turns that text back with toLocal8Bit(),
// so the two conversions must stay a pair.
QString shown(const std::string &folder)
{
    return QString::fromLocal8Bit(folder.c_str());
}

} // namespace

ClientFolderChooser::ClientFolderChooser(const std::vector<std::string> &found, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(Title);
    setObjectName("ClientFolderChooser");
    auto *layout = new QVBoxLayout(this);
    auto *lead = new QLabel(QString(kLead) + '\n' + (found.empty() ? kNone : kSeveral), this);
    lead->setWordWrap(true);
    layout->addWidget(lead);
    list_ = new QListWidget(this);
    list_->setObjectName("foundFolders");
    list_->setAccessibleName("Client folders found");
    for (const std::string &folder : found)
        list_->addItem(shown(folder));
    layout->addWidget(list_);
    note_ = new QLabel(this);
    note_->setObjectName("note");
    note_->setWordWrap(true);
    note_->hide();
    layout->addWidget(note_);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    QPushButton *other = buttons->addButton("Other Folder...", QDialogButtonBox::ActionRole);
    other->setObjectName("otherFolder");
    // A dialog's push buttons are auto-default, so this one would become the default while
    // focused; Enter stays with OK.
    other->setAutoDefault(false);
    ok_->setObjectName("ok");
    ok_->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(other, &QPushButton::clicked, this, &ClientFolderChooser::browse);
    connect(list_, &QListWidget::currentRowChanged, this, &ClientFolderChooser::updateOk);
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    list_->setFocus();
    // With an empty list no row change has fired, and this call is what disables OK.
    updateOk();
    resize(560, sizeHint().height());
}

std::string ClientFolderChooser::chosenFolder() const
{
    const QListWidgetItem *item = list_->currentItem();
    return item ? item->text().toLocal8Bit().toStdString() : std::string();
}

void ClientFolderChooser::offerFolder(const QString &folder)
{
    // Made absolute because rememberFolder() refuses a path that does not start with a slash, and
    // the duplicate search below compares whole texts.
    const QString path = QDir(folder).absolutePath();
    if (!holdsClient(path.toLocal8Bit().toStdString())) {
        note_->setText("There is no VKR.exe in " + path + ".");
        note_->show();
        return;
    }
    note_->hide();
    const QList<QListWidgetItem *> listed = list_->findItems(path, Qt::MatchExactly);
    if (listed.isEmpty())
        list_->addItem(path);
    // A new folder is the last row: with two listed before, the count is now 3 and row 2 is
    // selected. A folder already listed is selected where it stands.
    list_->setCurrentItem(listed.isEmpty() ? list_->item(list_->count() - 1) : listed.front());
}

void ClientFolderChooser::browse()
{
    const QString folder = QFileDialog::getExistingDirectory(this, Title, QDir::homePath());
    if (!folder.isEmpty())
        offerFolder(folder);
}

void ClientFolderChooser::updateOk()
{
    ok_->setEnabled(list_->currentItem() != nullptr);
}

bool goToClientFolder()
{
    ClientFolderChoice choice = chooseClientFolder();
    if (choice.kind == ClientFolderChoice::Here)
        return true;
    // A folder of kind Found skips the dialog and is not written to the configuration.
    if (choice.kind == ClientFolderChoice::Ask) {
        ClientFolderChooser chooser(choice.found);
        if (chooser.exec() != QDialog::Accepted || chooser.chosenFolder().empty()) {
            ShowMessage(MissingClientMessage);
            return false;
        }
        choice.folder = chooser.chosenFolder();
        // Kept for the next start; when it cannot be kept the player is only asked again then.
        rememberFolder(choice.folder);
    }
    // Throws when the folder cannot be entered, so true means the working directory has changed.
    enterClientFolder(choice.folder);
    return true;
}

} // namespace app
