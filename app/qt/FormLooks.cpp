#include "FormLooks.h"
#include "ui_Form1NoPictures.h"

#include "FormPalette.h"
#include "FormPictures.h"
#include "TextFit.h"

namespace app
{

namespace
{

const QColor kPurple(128, 0, 128);
QString formFamily;

void applyColours(Ui::Form1 &ui, QWidget *form)
{
    // The form's own colours, not the desktop theme's, which may be dark.
    const QPalette plain = formPalette();
    form->setPalette(plain);

    // A frame's caption colour must not pass to what the frame holds: the children name their
    // text colours themselves, or they would inherit the frame's.
    QPalette ownText = plain;
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        ownText.setColor(role, plain.color(role));
    for (QGroupBox *frame :
         {ui.Frame2, ui.Frame3, ui.Frame4, ui.Frame5, ui.Frame6, ui.Frame7, ui.Frame8}) {
        QPalette caption = plain;
        caption.setColor(QPalette::WindowText, kPurple);
        frame->setPalette(caption);
        for (QWidget *child : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setPalette(ownText);
    }
    for (QRadioButton *option : {ui.Option1, ui.Option2}) {
        QPalette black = plain;
        black.setColor(QPalette::WindowText, Qt::black);
        black.setColor(QPalette::ButtonText, Qt::black);
        option->setPalette(black);
    }
    QPalette address = plain;
    address.setColor(QPalette::Text, QColor(255, 0, 0));
    address.setColor(QPalette::Base, plain.color(QPalette::Button));
    ui.Text1->setPalette(address);
}

} // namespace

void useFormFamily(const std::string &family)
{
    formFamily = QString::fromStdString(family);
}

void buildForm(Ui::Form1 &ui, QWidget *form)
{
    // The form's font, given before its controls are made (the form's description leaves it
    // out): each control takes it from the form, and the first to lay out text matches it once.
    QFont windowFont("MS Sans Serif");
    if (!formFamily.isEmpty())
        windowFont.setFamily(formFamily);
    else
        QFont::insertSubstitutions(
            "MS Sans Serif", {"Microsoft Sans Serif", "Liberation Sans", "Arimo", "DejaVu Sans"});
    windowFont.setPointSizeF(8.25);
    form->setFont(windowFont);
    ui.setupUi(form);
    setFormPictures(ui, form);
    form->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    form->setFixedSize(form->size());

    applyColours(ui, form);
    widenCutLabels(form);
}

} // namespace app
