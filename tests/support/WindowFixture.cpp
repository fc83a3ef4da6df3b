#include "WindowFixture.h"

#include "app/Messages.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

bool showActivated(Form1 &window)
{
    QSignalSpy activated(&window, &Form1::activated);
    window.showCentred();
    return waitFor([&] { return activated.count() == 1; });
}

void WindowFixture::SetUp()
{
    app::SetMessageHandler(
        [this](const QString &prompt, app::MessageIcon icon, const QString &caption) {
            messages << caption + '|' + (icon == app::MessageIcon::Information ? "i" : "-") + '|' +
                            prompt;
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
    QSignalSpy engines(&form, &Form1::webEnginesStarted);
    start();
    ASSERT_TRUE(waitFor([&] { return engines.count() == 1; }));
}

void WindowFixture::workInFolder()
{
    if (previousDir_.isEmpty())
        previousDir_ = QDir::currentPath();
    QDir::setCurrent(folder.path());
}

void WindowFixture::click(const char *name)
{
    QTest::mouseClick(control(name), Qt::LeftButton);
}
