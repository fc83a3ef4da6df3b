// The window readable for everyone, under the desktop theme and the scale the test is run with
// (CTest runs it under a dark GTK theme, at the desktop's scale and at QT_SCALE_FACTOR=2 on the
// 1280x1024 test screen): the form's own colours with enough contrast, a window that fits the
// screen at the largest scale that does, texts not cut, and the names a screen reader reads.
#include "app/qt/EngineArguments.h"
#include "app/qt/Form1.h"
#include "app/qt/FormPalette.h"
#include "app/qt/ScreenFit.h"
#include "tests/support/ClientFolder.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

double luminance(const QColor &colour)
{
    auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What lies behind a widget that does not fill its background: the nearest that does.
QColor backdrop(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    return {};
}

struct TextColours {
    QColor text, behind;
};

// Each control's text colour and the colour behind it, as the style draws them.
std::map<QString, TextColours> textColours(app::Form1 &form)
{
    std::map<QString, TextColours> colours;
    for (QWidget *widget : form.findChildren<QWidget *>()) {
        const QPalette &p = widget->palette();
        if (qobject_cast<QPushButton *>(widget))
            colours[widget->objectName()] = {p.color(QPalette::ButtonText),
                                             p.color(QPalette::Button)};
        else if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget))
            colours[widget->objectName()] = {p.color(QPalette::Text), p.color(QPalette::Base)};
        else if (qobject_cast<QRadioButton *>(widget) || qobject_cast<QGroupBox *>(widget) ||
                 (qobject_cast<QLabel *>(widget) &&
                  !static_cast<QLabel *>(widget)->text().isEmpty()))
            colours[widget->objectName()] = {p.color(QPalette::WindowText), backdrop(widget)};
    }
    colours.erase(""); // the combo's inner line edit is the combo's
    return colours;
}

class ReadableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.showCentred();
        ASSERT_TRUE(waitFor([&] { return form.isVisible() && form.windowHandle()->isExposed(); }));
    }
    ClientFolder folder;
    app::Form1 form;
};

TEST_F(ReadableTest, FormKeepsItsOwnColoursWithEnoughContrastWhateverTheTheme)
{
    // The test runs under a dark desktop theme, or it shows nothing.
    ASSERT_LT(QApplication::palette().color(QPalette::Window).lightnessF(), 0.3);
    const std::map<QString, TextColours> colours = textColours(form);
    ASSERT_EQ(colours.size(), 27u); // every text of the form
    for (const auto &[name, c] : colours) {
        SCOPED_TRACE(name.toStdString() + " " + c.text.name().toStdString() + " on " +
                     c.behind.name().toStdString());
        // The address's red on the button face is the form's own look (2.6:1), kept as drawn.
        EXPECT_GE(contrast(c.text, c.behind), name == "Text1" ? 2.5 : 4.5);
    }
    EXPECT_EQ(colours.at("Label2").behind, QColor(app::ButtonFace));
    EXPECT_EQ(colours.at("Frame2").text, QColor(128, 0, 128));

    // As drawn: the form's background between two frames is the button face grey.
    const QImage drawn = form.grab().toImage();
    const double ratio = drawn.devicePixelRatio();
    EXPECT_EQ(QColor(drawn.pixel(int(155 * ratio), int(470 * ratio))), QColor(app::ButtonFace));
}

TEST_F(ReadableTest, WindowFitsTheScreenAtTheLargestScaleThatDoes)
{
    const QScreen *screen = form.screen();
    const double ratio = screen->devicePixelRatio();
    const int available = screen->availableGeometry().height();
    // The form's size in the form's pixels, whatever the scale.
    EXPECT_EQ(form.size(), app::Form1::FormSize);
    EXPECT_LE(app::Form1::FormSize.height() * ratio + app::FrameAllowance, available * ratio + 0.5);
    const double asked = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                             ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                             : 1.0;
    // Either the scale asked for, or within a hundredth of the largest at which it fits.
    const double largest =
        (available * ratio - app::FrameAllowance) / (app::Form1::FormSize.height() * ratio) * ratio;
    EXPECT_TRUE(std::abs(ratio - asked) < 1e-6 || largest - ratio < 0.02 * asked)
        << "scale " << ratio << ", asked " << asked << ", largest fitting " << largest;
    EXPECT_GE(form.frameGeometry().top(), screen->availableGeometry().top());
    EXPECT_LE(form.geometry().bottom(), screen->availableGeometry().bottom());
}

TEST_F(ReadableTest, TextsAreNotCut)
{
    int checked = 0;
    for (QWidget *widget : form.findChildren<QWidget *>()) {
        const QFontMetricsF metrics(widget->font());
        QString text;
        double width = 0, height = 0, room = widget->width(), roomHeight = widget->height();
        if (auto *label = qobject_cast<QLabel *>(widget); label && !label->text().isEmpty()) {
            text = label->text();
            width = metrics.horizontalAdvance(text);
            height = metrics.height();
            room = label->contentsRect().width();
        } else if (auto *option = qobject_cast<QRadioButton *>(widget)) {
            text = option->text();
            width = option->sizeHint().width();
            height = metrics.height();
        } else if (auto *frame = qobject_cast<QGroupBox *>(widget)) {
            text = frame->title();
            width = metrics.horizontalAdvance(text);
            height = metrics.height();
        } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
            // The caption wraps, as the narrow buttons' do.
            QStyleOptionButton option;
            option.initFrom(button);
            const QRect area =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            text = button->text();
            const QRectF needed =
                metrics.boundingRect(QRectF(area), Qt::AlignCenter | Qt::TextWordWrap, text);
            width = needed.width();
            height = needed.height();
            room = area.width();
            roomHeight = area.height();
        } else {
            continue;
        }
        SCOPED_TRACE(widget->objectName().toStdString() + " \"" + text.toStdString() + "\"");
        EXPECT_LE(width, room + 0.01);
        EXPECT_LE(height, roomHeight + 0.01);
        ++checked;
    }
    EXPECT_EQ(checked, 25); // every caption and label of the form
}

// The accessibility tree as a screen reader walks it: every node's name.
void collectNames(QAccessibleInterface *node, QStringList &names)
{
    if (!node)
        return;
    names << node->text(QAccessible::Name);
    for (int i = 0; i < node->childCount(); ++i)
        collectNames(node->child(i), names);
}

TEST_F(ReadableTest, PicturesAndPanesSayWhatTheyShow)
{
    const struct {
        const char *control;
        const char *name;
    } cases[] = {
        {"Image1", "Server status: click Check Status to check"},
        {"Offline", "Server status: Offline"},
        {"Online", "Server status: Online"},
        {"Account", "News"},
        {"ThongBao", "Vote"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        QWidget *widget = form.findChild<QWidget *>(c.control);
        ASSERT_NE(widget, nullptr);
        // One status picture shows at a time, as "Check Status" leaves them.
        if (QString(c.name).startsWith("Server status"))
            for (const char *picture : {"Image1", "Offline", "Online"})
                form.findChild<QWidget *>(picture)->setVisible(widget->objectName() == picture);
        QStringList names;
        collectNames(QAccessible::queryAccessibleInterface(&form), names);
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(QAccessible::Name), c.name);
        EXPECT_TRUE(widget->isVisible());
        EXPECT_TRUE(names.contains(c.name)) << names.join(" | ").toStdString();
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("KRL_WEBVIEW_DIR", KRL_WEBVIEW_BUILD_DIR);
    QTemporaryDir runtime;
    if (runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    EngineArguments arguments(argc, argv);
    // Built as the launcher builds it, at a scale that fits the form.
    std::unique_ptr<QApplication> application =
        app::makeApplication(arguments.argc(), arguments.argv(), app::Form1::FormSize);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
