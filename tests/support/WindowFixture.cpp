/*
 * Drives the launcher's window in tests: shows it, sends it input, and waits until that input has
 * been taken in. Input through the X server arrives asynchronously, so inputHandled() sends a
 * property change after it and waits for the notice to come back through the application's event
 * queue; realKey() checks its result only after that. The window has to be loaded and shown by
 * start() or startWithPanes() before input is sent. SetUp() collects message boxes as texts, and
 * TearDown() undoes the handler and any change of working folder.
 */
#include "WindowFixture.h"

#include "X11Windows.h"
#include "app/qt/Messages.h"
#include "settings/GameKey.h"
#include "settings/GameSettings.h"
#include "store/Reg.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <xcb/xcb.h>

// The ASSERT macros return from this function at the first failure, so the values after it stay
// unwritten.
void storeGameValues(const std::map<std::string, std::string> &values)
{
    std::string path = settings::GameKeyPath;
    ASSERT_EQ(Reg::CreateKeyPath(path), 0);
    for (const auto &[name, text] : values)
        ASSERT_EQ(settings::GameKey().write(name, text), platform::kErrorSuccess);
}

// The result is in the slider's own coordinates. The option is filled by hand because QSlider's
// initStyleOption() is protected.
QRect sliderHandle(const QSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    option.tickPosition = slider->tickPosition();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                           slider);
}

bool showActivated(app::Form1 &window)
{
    QSignalSpy activated(&window, &app::Form1::activated);
    window.showCentred();
    return waitFor([&] { return activated.count() == 1; });
}

namespace
{

// Notes the PropertyNotify of one atom among the X events that reach the application.
class PropertyNotice : public QAbstractNativeEventFilter
{
public:
    explicit PropertyNotice(std::uint32_t atom) : atom_(atom) {}
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        // The top bit of response_type marks events sent by another client, so it is masked off
        // before the comparison.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<xcb_property_notify_event_t *>(event)->atom == atom_)
            seen = true;
        // False lets Qt go on handling the event, even the one looked for.
        return false;
    }
    bool seen = false;

private:
    std::uint32_t atom_;
};

} // namespace

bool inputHandled(QWidget &window, int timeoutMs)
{
    static const std::uint32_t atom = internAtom("KRL_TEST_INPUT_HANDLED");
    PropertyNotice notice(atom);
    QCoreApplication::instance()->installNativeEventFilter(&notice);
    // A zero atom or a failed property change ends this at once, without the wait.
    const bool seen = atom && touchProperty(std::uint32_t(window.window()->winId()), atom) &&
                      waitFor([&] { return notice.seen; }, timeoutMs);
    // The filter is a local object, so it must be removed on success and on timeout alike before
    // the function returns.
    QCoreApplication::instance()->removeNativeEventFilter(&notice);
    // What the events before it made, handed on by the toolkit after the X events themselves.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    return seen;
}

void WindowFixture::SetUp()
{
    app::SetMessageHandler(
        [this](const QString &prompt, app::MessageIcon icon, const QString &caption) {
            const char *shown = icon == app::MessageIcon::Information ? "i"
                                : icon == app::MessageIcon::Warning   ? "w"
                                                                      : "-";
            // A warning with caption "A" and prompt "B" is kept as "A|w|B".
            messages << caption + '|' + shown + '|' + prompt;
        });
}

void WindowFixture::TearDown()
{
    app::SetMessageHandler(nullptr);
    if (!previousDir_.isEmpty())
        QDir::setCurrent(previousDir_);
}

void WindowFixture::start()
{
    ASSERT_TRUE(form.Load());
    ASSERT_TRUE(showActivated(form));
}

void WindowFixture::startWithPanes()
{
    // The spy is set up before start(), as the signal may come while start() still waits for
    // activation.
    QSignalSpy engines(&form, &app::Form1::webEnginesStarted);
    start();
    ASSERT_TRUE(waitFor([&] { return engines.count() == 1; }));
}

void WindowFixture::workInFolder()
{
    // Only the first call notes the folder, so a repeated call does not replace the one to go back
    // to.
    if (previousDir_.isEmpty())
        previousDir_ = QDir::currentPath();
    QDir::setCurrent(folder.path());
}

void WindowFixture::click(const char *name)
{
    QTest::mouseClick(control(name), Qt::LeftButton);
}

bool giveKeyboard(QWidget &window)
{
    // A window that has only just been shown may not be on the screen yet, and then cannot be
    // given the keyboard: ask again until it has it.
    return waitFor([&] {
        window.activateWindow();
        return waitFor([&] { return window.isActiveWindow(); }, 200);
    });
}

void WindowFixture::activateForKeys()
{
    ASSERT_TRUE(giveKeyboard(form));
}

void WindowFixture::realClick(QWidget *control, QPoint at)
{
    // The point (-1, -1) stands for the control's centre.
    if (at == QPoint(-1, -1))
        at = control->rect().center();
    const QPoint inWindow = control->mapTo(&form, at);
    ASSERT_TRUE(clickInWindow(std::uint32_t(form.winId()), inWindow.x(), inWindow.y()));
    ASSERT_TRUE(handled()) << "the click was not taken in";
}

bool WindowFixture::realKey(std::uint32_t keysym, const std::function<bool()> &done,
                            const std::vector<std::uint32_t> &modifiers)
{
    return pressKey(keysym, modifiers) && inputHandled(form) && waitFor(done);
}

QString WindowFixture::focusName() const
{
    return controlName(QApplication::focusWidget());
}

QString controlName(QWidget *widget)
{
    // Climbs to the nearest named ancestor, passing over Qt's inner parts: focus in a spin box's
    // "qt_spinbox_lineedit" gives the spin box's name. Null gives an empty text.
    for (; widget; widget = widget->parentWidget())
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith("qt_"))
            return widget->objectName();
    return {};
}
