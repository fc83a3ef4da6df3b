// Decodes the pictures and the window icon that a form names, when the launcher is built, so that
// the window does not decode them (nor load Qt's GIF and ICO plugins for it) at every start.
//
//   picture-data FORM.ui OUT.ui OUT.cpp
//
// OUT.ui is the form without its pixmap and windowIcon properties, and without the form's own
// font (app::buildForm gives the form its font before uic's code builds the controls, so that
// no control is laid out in a family that is not installed), for uic; OUT.cpp defines
// app::setFormPictures(), which gives the controls and the window the same pictures, as pixels
// in the format a pixmap keeps them in. The pictures are read as Qt reads them at run time
// (QImageReader, with its plugins); an icon keeps, as QIcon does for an .ico file, the image of
// the highest colour depth for each size, in the file's order.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdio>
#include <cstdlib>

namespace
{

struct Use {
    QString widget; // object name; empty for the form's own window icon
    bool icon = false;
    QString file; // the picture's file on disk
};

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "picture-data: %s\n", qPrintable(what));
    std::exit(1);
}

// ":/name" in the resource file that the form names, as a path on disk.
QString resourceFile(const QString &formDir, const QString &resource, const QString &path)
{
    if (!path.startsWith(":/"))
        fail("not a resource path: " + path);
    const QString qrcDir = QFileInfo(QDir(formDir).filePath(resource)).absolutePath();
    const QString file = QDir(qrcDir).filePath(path.mid(2));
    if (!QFileInfo::exists(file))
        fail("no such picture: " + file);
    return file;
}

struct Form {
    QString className; // the form's class, Ui::<className>
    QList<Use> uses;
};

// Copies the form without the picture properties, noting which widget had which picture.
Form stripForm(const QString &inPath, const QString &outPath)
{
    QFile in(inPath);
    if (!in.open(QIODevice::ReadOnly))
        fail("cannot read " + inPath);
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly))
        fail("cannot write " + outPath);
    const QString formDir = QFileInfo(inPath).absolutePath();
    QXmlStreamReader reader(&in);
    QXmlStreamWriter writer(&out);
    QList<QString> widgets; // the open <widget> elements' names
    Form form;
    int depth = 0; // of the open elements
    bool inClass = false;
    while (!reader.atEnd()) {
        reader.readNext();
        depth += reader.isStartElement() ? 1 : reader.isEndElement() ? -1 : 0;
        if (reader.isStartElement() || reader.isEndElement())
            inClass = reader.isStartElement() && reader.name() == u"class" && depth == 2;
        else if (inClass && reader.isCharacters())
            form.className += reader.text();
        if (reader.isStartElement() && reader.name() == u"widget")
            widgets.append(reader.attributes().value("name").toString());
        if (reader.isEndElement() && reader.name() == u"widget")
            widgets.removeLast();
        if (reader.isStartElement() && reader.name() == u"property") {
            const QString name = reader.attributes().value("name").toString();
            if (name == "font" && widgets.size() == 1) {
                reader.skipCurrentElement();
                --depth; // its end, which the loop does not see
                continue;
            }
            if (name == "pixmap" || name == "windowIcon") {
                Use use{widgets.size() > 1 ? widgets.last() : QString(), name == "windowIcon", {}};
                while (!(reader.isEndElement() && reader.name() == u"property") &&
                       !reader.atEnd()) {
                    reader.readNext();
                    if (reader.isStartElement() &&
                        (reader.name() == u"pixmap" || reader.name() == u"iconset")) {
                        const QString resource = reader.attributes().value("resource").toString();
                        if (reader.name() == u"iconset")
                            reader.readNextStartElement(); // <normaloff>
                        use.file = resourceFile(formDir, resource, reader.readElementText());
                    }
                }
                if (use.file.isEmpty())
                    fail("a " + name + " property without a resource picture");
                form.uses.append(use);
                continue;
            }
        }
        writer.writeCurrentToken(reader);
    }
    if (reader.hasError())
        fail(inPath + ": " + reader.errorString());
    if (!out.commit())
        fail("cannot write " + outPath);
    if (form.className.isEmpty())
        fail(inPath + ": no form class");
    return form;
}

// The pixels as a pixmap keeps them: premultiplied where the picture has alpha.
QImage pixmapForm(const QImage &image)
{
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

QList<QImage> readImages(const QString &file, bool icon)
{
    QImageReader reader(file);
    QList<QImage> images;
    QList<int> depths;
    do {
        QImage image = reader.read();
        if (image.isNull())
            fail(file + ": " + reader.errorString());
        const QString depthText = image.text("_q_icoOrigDepth");
        const int depth = depthText.isEmpty() ? 32 : depthText.toInt();
        qsizetype same = -1;
        for (qsizetype i = 0; icon && i < images.size(); ++i)
            if (images[i].size() == image.size())
                same = i;
        if (same < 0) {
            images.append(image);
            depths.append(depth);
        } else if (depth > depths[same]) {
            images[same] = image;
            depths[same] = depth;
        }
    } while (icon && reader.jumpToNextImage());
    for (QImage &image : images)
        image = pixmapForm(image);
    return images;
}

QByteArray formatName(QImage::Format format)
{
    return format == QImage::Format_RGB32 ? "QImage::Format_RGB32"
                                          : "QImage::Format_ARGB32_Premultiplied";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 4)
        fail("usage: picture-data FORM.ui OUT.ui OUT.cpp");
    const Form form = stripForm(argv[1], argv[2]);

    QByteArray data, calls;
    int count = 0;
    for (const Use &use : form.uses) {
        QByteArray images;
        for (const QImage &image : readImages(use.file, use.icon)) {
            const QByteArray name = "picture" + QByteArray::number(count++);
            data += "alignas(4) const unsigned char " + name + "[] = {";
            for (qsizetype i = 0; i < image.sizeInBytes(); ++i)
                data += (i % 24 ? "" : "\n    ") + QByteArray::number(image.constBits()[i]) + ",";
            data += "\n};\n";
            images += "        pixmap(" + name + ", " + QByteArray::number(image.width()) + ", " +
                      QByteArray::number(image.height()) + ", " +
                      QByteArray::number(image.bytesPerLine()) + ", " + formatName(image.format()) +
                      "),\n";
        }
        if (use.icon)
            calls += "    {\n        QIcon icon;\n        for (const QPixmap &image : {\n" +
                     images + "             })\n            icon.addPixmap(image);\n        " +
                     (use.widget.isEmpty() ? QByteArray("form") : "ui." + use.widget.toUtf8()) +
                     "->setWindowIcon(icon);\n    }\n";
        else
            calls +=
                "    ui." + use.widget.toUtf8() + "->setPixmap(\n" + images.chopped(2) + ");\n";
    }

    QSaveFile out(argv[3]);
    if (!out.open(QIODevice::WriteOnly))
        fail(QString("cannot write ") + argv[3]);
    // The header that uic makes from OUT.ui.
    const QByteArray header = "ui_" + QFileInfo(argv[2]).completeBaseName().toUtf8() + ".h";
    out.write("// Made from " + QFileInfo(argv[1]).fileName().toUtf8() +
              " by tools/picture-data when the launcher is built: edit the form or the pictures, "
              "not this.\n#include \"FormPictures.h\"\n#include \"" +
              header + "\"\n\n#include <QIcon>\n#include <QPixmap>\n\nnamespace\n{\n\n" + data +
              "\nQPixmap pixmap(const unsigned char *bits, int width, int height, int "
              "bytesPerLine,\n               QImage::Format format)\n{\n    return "
              "QPixmap::fromImage(QImage(bits, width, height, bytesPerLine, format));\n}\n\n} "
              "// namespace\n\nvoid app::setFormPictures(Ui::" +
              form.className.toUtf8() + " &ui, QWidget *form)\n{\n" +
              (calls.contains("form->") ? "" : "    (void)form;\n") + calls + "}\n");
    if (!out.commit())
        fail(QString("cannot write ") + argv[3]);
    return 0;
}
