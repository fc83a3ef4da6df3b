#pragma once
// The player's choice of the client folder, for a launcher started outside one: the folders that
// the search found are listed, and another folder can be picked with the file chooser.
#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace app
{

class ClientFolderDecision;

class ClientFolderChooser : public QDialog
{
    Q_OBJECT
public:
    explicit ClientFolderChooser(const std::vector<std::string> &found, QWidget *parent = nullptr);

    // The folder chosen, once the dialog has been accepted.
    std::string chosenFolder() const;

    // Adds a folder to the list and selects it when it holds the client; otherwise says so.
    void offerFolder(const QString &folder);

    static constexpr const char *Title = "Choose the VKR client folder";

private:
    void browse();
    void updateOk();

    QLabel *note_;
    QListWidget *list_;
    QPushButton *ok_;
};

// Where the launcher is to run: the working directory when it holds the client, else the folder
// that `decision` found or the one the player chooses, who is asked before anything is written. It
// becomes the working directory; a folder the player chose is remembered. False when the player
// cancelled: the missing-client message has been shown and the launcher is to end.
bool goToClientFolder(ClientFolderDecision &decision);

} // namespace app
