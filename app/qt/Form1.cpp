#include "Form1.h"
#include "ui_Form1NoPictures.h"

#include "ComboListPosition.h"
#include "FormAccessible.h"
#include "FormLooks.h"
#include "Messages.h"
#include "SettingsPanel.h"
#include "SliderPaging.h"
#include "StatusPanel.h"
#include "TabOrder.h"
#include "WebLinks.h"
#include "WindowLookup.h"
#include "app/core/GameClient.h"
#include "app/core/KeyRule.h"
#include "app/core/LauncherCore.h"
#include "app/core/PlayProgress.h"
#include "config/BuildOptions.h"
#include "extras/SoundSwitch.h"
#include "launch/WineWarmUp.h"
#include "platform/storefile.h"
#include "platform/visualstyles.h"
#include "store/Reg.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

#include <optional>

namespace app
{

namespace
{

// Enter and Esc as app::FormDropsKey rules: nothing in the form, also in the combo's text part;
// the combo's open list (a window of its own) and the web panes' pages keep them.
class SwallowEnterAndEscape : public QObject
{
public:
    explicit SwallowEnterAndEscape(QWidget *window) : QObject(window), window_(window) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const int code = static_cast<QKeyEvent *>(event)->key();
        const app::Key key = code == Qt::Key_Return || code == Qt::Key_Enter ? app::Key::Enter
                             : code == Qt::Key_Escape                        ? app::Key::Escape
                                                                             : app::Key::Other;
        return app::FormDropsKey(key, placeOf(watched));
    }

private:
    app::KeyPlace placeOf(QObject *watched) const
    {
        if (!watched->isWidgetType())
            return app::KeyPlace::Form;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() != window_)
            return app::KeyPlace::ComboList;
        for (QWidget *up = widget; up; up = up->parentWidget())
            if (up->inherits("WebPane"))
                return app::KeyPlace::WebPage;
        return app::KeyPlace::Form;
    }

    QWidget *window_;
};

// The form's controls that the player acts on: the buttons and options, the sliders, the combo
// and the address box.
bool takesInput(QWidget *widget)
{
    return qobject_cast<QAbstractButton *>(widget) || qobject_cast<QAbstractSlider *>(widget) ||
           qobject_cast<QComboBox *>(widget) || qobject_cast<QLineEdit *>(widget);
}

void showSoundMessage(const extras::SoundMessage &message)
{
    app::ShowMessage(app::SoundBox(message));
}

} // namespace

Form1::Form1() : ui(new Ui::Form1)
{
    // Load's look-up of a running client runs while the form is built.
    clientWindow_ = std::make_unique<EarlyWindowLookup>(ClientWindowTitle);
    Initialize();
    app::installFormAccessibles(*this);
    app::buildForm(*ui, this);
    applyLooks();

    T = new net::StatusSocket(this);
    T->setObjectName("T");
    statusPanel_ = new net::StatusPanel({ui->Text1, ui->Image1, ui->Offline, ui->Online}, T,
                                        build::ServerAddress, this);
    auto guard = [this](const std::function<void()> &handler) { guarded(handler); };
    settingsPanel_ = new settings::SettingsPanel({ui->Slider1, ui->Slider2, ui->Option1,
                                                  ui->Option2, ui->Option3, ui->Option4,
                                                  ui->Option5, ui->Option6, ui->Combo1},
                                                 guard, this);
    tabOrder_ = new app::TabOrder(this);
    connectHandlers();

    // The store's format message and a change that cannot be stored show as the launcher's own
    // message boxes.
    auto show = [](const std::string &prompt) {
        app::ShowMessage(QString::fromLocal8Bit(prompt.c_str()));
    };
    Reg::SetMessageSink(show);
    settings::SetPanelMessageSink(show);
}

Form1::~Form1() = default;

void Form1::Initialize()
{
    platform::InitCommonControls();
}

void Form1::applyLooks()
{
    // What a screen reader says of the pictures and the panes.
    ui->Image1->setAccessibleName("Server status: click Check Status to check");
    ui->Offline->setAccessibleName("Server status: Offline");
    ui->Online->setAccessibleName("Server status: Online");
    ui->Account->setAccessibleName("News");
    ui->ThongBao->setAccessibleName("Vote");
    // Not by its value, which is what it shows: by what it sets.
    ui->Combo1->setAccessibleName("Resolution");

    auto *paging = new app::SliderPaging(this);
    ui->Slider1->installEventFilter(paging);
    ui->Slider2->installEventFilter(paging);

    ui->Combo1->setCompleter(nullptr);
    new app::ComboListPosition(ui->Combo1);
    auto *swallow = new SwallowEnterAndEscape(this);
    for (QWidget *widget : findChildren<QWidget *>())
        widget->installEventFilter(swallow);
    installEventFilter(swallow);
}

void Form1::connectHandlers()
{
    auto bind = [this](QPushButton *button, void (Form1::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    bind(ui->Command4, &Form1::Command4_Click);
    bind(ui->Command5, &Form1::Command5_Click);
    bind(ui->Command1, &Form1::Command1_Click);
    bind(ui->Command7, &Form1::Command7_Click);
    connect(ui->Command6, &QPushButton::clicked, this,
            [this] { guarded([this] { statusPanel_->Command6_Click(); }); });
    connect(ui->Command2, &QPushButton::clicked, this, [this] { guarded(extras::Command2_Click); });
    connect(ui->Command3, &QPushButton::clicked, this, [this] { guarded(extras::Command3_Click); });
}

bool Form1::Load()
{
    // The store's reads keep their first connection until the first frame is out; the check's
    // result is taken in after it (FinishStoreCheck), or by a write before.
    platform::holdStoreCheckUntilFinished();
    return app::Load({[](const app::Message &message) { app::ShowMessage(message); },
                      [this] { statusPanel_->StartStatusProbe(); },
                      [this] { statusPanel_->FillServerAddressBox(); },
                      [this] { extras::PointWebPanes(ui->Account, ui->ThongBao); }},
                     [this](const std::string &title) { return (*clientWindow_)(title); });
}

void Form1::showCentred()
{
    const QRect screen =
        (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    move(screen.center() - QPoint(width() / 2, height() / 2));
    show();
}

void Form1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    played_ = false; // a window shown again takes Play again
    if (shown_)
        return;
    shown_ = true;
    // Activate comes once, as the window is first shown, so that its first frame shows the
    // panel loaded; being activated again later, after the player has been in another program,
    // is not Activate.
    guarded([this] { Activate(); });
}

bool Form1::event(QEvent *event)
{
    bool handled = QWidget::event(event);
    if (event->type() == QEvent::Paint && !painted_) {
        painted_ = true;
        // The browser engine is brought up once the first frame is on the screen, the store's
        // full check waited for, and Wine warmed for a Windows client, in the background, so
        // that Play finds it running.
        QMetaObject::invokeMethod(
            this,
            [this] {
                guarded([this] {
                    startWebEngines();
                    // A store set aside now leaves a new store: the panel shows what it holds.
                    if (app::FinishStoreCheck(
                            [](const app::Message &message) { app::ShowMessage(message); }))
                        settingsPanel_->Load();
                });
                wineWarmUp_ = std::make_unique<launch::WineWarmUp>(ClientExecutable);
            },
            Qt::QueuedConnection);
    }
    return handled;
}

bool Form1::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab from any control, and a web pane's page handing the focus on, come here.
    return tabOrder_->focusNext(next);
}

void Form1::Activate()
{
    settingsPanel_->Load();
    // The load has chosen the options, and so the stops of their pairs.
    tabOrder_->focusFirstStop();
    emit activated();
}

void Form1::startWebEngines()
{
    ui->Account->startEngine();
    ui->ThongBao->startEngine();
    emit webEnginesStarted();
}

void Form1::Command4_Click()
{
    const std::string address = ui->Text1->text().toLocal8Bit().toStdString();
    // While Wine starts a Windows client the window stays painted; the clicks made meanwhile
    // come after it, and a Play that has started the client takes no more.
    if (played_)
        return;
    // The busy look lasts as long as the wait: a window shown again after Play is as before.
    struct Busy {
        app::PlayProgress progress;
        QList<QWidget *> disabled;
        QString playText;
        QAbstractButton *play;
        ~Busy()
        {
            if (!progress.busy())
                return;
            QGuiApplication::restoreOverrideCursor();
            play->setText(playText);
            for (QWidget *control : disabled)
                control->setEnabled(true);
        }
    } busy{{}, {}, ui->Command4->text(), ui->Command4};
    auto whileStarting = [this, &busy] {
        if (busy.progress.turnsBusy()) {
            // Every control, not only the buttons: the settings' controls write the key, which
            // the bridge is handing over, and the address box holds what Play wrote.
            for (QWidget *control : findChildren<QWidget *>())
                if (takesInput(control) && control->isEnabled()) {
                    control->setEnabled(false);
                    busy.disabled << control;
                }
            ui->Command4->setText(app::PlayProgress::StartingText);
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // A client that Play starts under Wine runs on the Wine warmed for it, which then stays.
    if (wineWarmUp_)
        wineWarmUp_->keep();
    played_ = app::Command4_Click(
        address, [](const app::Message &message) { app::ShowMessage(message); }, whileStarting);
    if (played_)
        close();
}

void Form1::Command5_Click()
{
    close();
}

void Form1::Command1_Click()
{
    extras::Command1_Click(showSoundMessage);
}

void Form1::Command7_Click()
{
    extras::Command7_Click(showSoundMessage);
}

void Form1::guarded(const std::function<void()> &handler)
{
    if (std::optional<std::string> failure = app::RunGuarded(handler))
        endWithFailure(*failure);
}

void Form1::endWithFailure(const std::string &what)
{
    ShowUnhandledFailure(what);
    hide();
    QCoreApplication::exit(1);
}

void Form1::ShowUnhandledFailure(const std::string &what)
{
    app::ShowMessage(app::UnhandledFailureMessage(what));
}

} // namespace app
