#include "ClientFolderChooser.h"

#include "Messages.h"
#include "app/core/ClientFolders.h"
#include "app/core/LauncherConfig.h"
#include "app/core/LauncherCore.h"
#include "launch/PrefixWine.h"
#include "launch/WineSetup.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace app
{
namespace
{

const char *kLead = "The launcher runs in the game client's folder, the folder that holds VKR.exe.";
const char *kSeveral = "It found these; choose one, or pick another folder.";
const char *kNone = "It found none in Wine's prefixes or in ~/Games; pick the folder.";

QString shown(const std::string &text)
{
    return QString::fromLocal8Bit(text.c_str());
}

// Which Wine a client in `folder` runs with: $WINE, which overrides, else the Wine that its
// prefix's game manager names, else Wine from PATH. A manager's Wine is checked for its 32-bit
// part only at Play, where a Wine without it gives way to Wine from PATH.
QString wineText(const std::string &folder)
{
    if (const char *named = std::getenv("WINE"); named && *named)
        return "Wine: " + shown(named);
    const launch::PrefixWine wine = launch::managerWineForFolder(folder);
    if (!wine.wine.empty())
        return QString("Wine: %1's %2").arg(shown(wine.manager), shown(wine.runner));
    if (!wine.manager.empty())
        return QString("Wine: wine from PATH (%1's %2 is missing)")
            .arg(shown(wine.manager), shown(wine.runner));
    return "Wine: wine from PATH";
}

// Two lines for a found folder: whose prefix it is and where the client is inside it, then the
// Wine it runs with; the full path is the item's data and its tooltip.
QListWidgetItem *folderItem(const std::string &folder)
{
    const ClientFolderLabel label =
        describeClientFolder(folder, QDir::homePath().toLocal8Bit().toStdString());
    QString text = shown(label.inside);
    if (!label.manager.empty())
        text = QString("%1 \u00b7 %2 \u2014 %3")
                   .arg(shown(label.manager), shown(label.prefix), text.isEmpty() ? "." : text);
    auto *item = new QListWidgetItem(text + '\n' + wineText(folder));
    item->setData(Qt::UserRole, shown(folder));
    item->setToolTip(shown(folder));
    return item;
}

// The item of `folder`, when it is listed.
QListWidgetItem *listed(const QListWidget *list, const QString &folder)
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(Qt::UserRole).toString() == folder)
            return list->item(row);
    return nullptr;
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
    // Long paths are cut in the middle, where a prefix's folders are alike, never scrolled to.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideMiddle);
    for (const std::string &folder : found)
        list_->addItem(folderItem(folder));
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
    updateOk();
    resize(560, sizeHint().height());
}

std::string ClientFolderChooser::chosenFolder() const
{
    const QListWidgetItem *item = list_->currentItem();
    return item ? item->data(Qt::UserRole).toString().toLocal8Bit().toStdString() : std::string();
}

void ClientFolderChooser::offerFolder(const QString &folder)
{
    const QString path = QDir(folder).absolutePath();
    if (!holdsClient(path.toLocal8Bit().toStdString())) {
        note_->setText("There is no VKR.exe in " + path + ".");
        note_->show();
        return;
    }
    note_->hide();
    QListWidgetItem *item = listed(list_, path);
    if (!item) {
        item = folderItem(path.toLocal8Bit().toStdString());
        list_->addItem(item);
    }
    list_->setCurrentItem(item);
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

bool goToClientFolder(ClientFolderDecision &decision)
{
    ClientFolderChoice choice = decision.choice();
    if (choice.kind == ClientFolderChoice::Here)
        return true;
    if (choice.kind == ClientFolderChoice::Ask) {
        ClientFolderChooser chooser(choice.found);
        if (chooser.exec() != QDialog::Accepted || chooser.chosenFolder().empty()) {
            ShowMessage(MissingClientMessage);
            return false;
        }
        choice.folder = chooser.chosenFolder();
        // Kept for the next start, with the Wine the chooser showed; when it cannot be kept the
        // player is only asked again then.
        const std::string wine = launch::managerWineForFolder(choice.folder).wine;
        if (rememberFolder(choice.folder))
            rememberWine(choice.folder, wine);
        launch::setChosenWine(wine);
    } else if (std::optional<std::string> wine = rememberedWine(choice.folder)) {
        launch::setChosenWine(*wine);
    }
    enterClientFolder(choice.folder);
    return true;
}

} // namespace app
