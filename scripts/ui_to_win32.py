#!/usr/bin/python3
"""Turns the window's Qt Designer form into the Win32 window's control table.

The form (app/qt/Form1.ui) is the one description of the window: its controls, their containers,
places and sizes in pixels, texts, fonts, start state and tab order. This writes them as a C++
header that the Win32 window builds itself from, so that a change in the form reaches both
windows.

    ui_to_win32.py Form1.ui Form1Controls.h
"""
import sys
import xml.etree.ElementTree as ET

KINDS = {
    "QGroupBox": "Frame",
    "QPushButton": "Button",
    "CaptionButton": "Button",
    "QLineEdit": "TextBox",
    "QRadioButton": "Option",
    "QSlider": "Slider",
    "QComboBox": "Combo",
    "WebPane": "WebPane",
}


def c_string(text):
    if text is None:
        return "nullptr"
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
    return '"' + escaped + '"'


def prop(widget, name):
    return widget.find("./property[@name='%s']" % name)


def text_of(widget, name):
    p = prop(widget, name)
    if p is None:
        return None
    s = p.find("string")
    return s.text or "" if s is not None else None


def kind_of(widget):
    cls = widget.get("class")
    if cls == "QLabel":
        return "Picture" if prop(widget, "pixmap") is not None else "Label"
    if cls == "QWidget":
        return "PictureBox"  # a borderless container
    if cls not in KINDS:
        sys.exit("ui_to_win32: no Win32 control for %s %s" % (cls, widget.get("name")))
    return KINDS[cls]


def main(ui_path, out_path):
    root = ET.parse(ui_path).getroot()
    form = root.find("widget")
    tabstops = [t.text for t in root.findall("./tabstops/tabstop")]
    rows = []

    def walk(widget, parent_index, parent_bold):
        for child in widget.findall("widget"):
            name = child.get("name")
            geometry = prop(child, "geometry").find("rect")
            x, y, w, h = (int(geometry.find(k).text) for k in ("x", "y", "width", "height"))
            bold_node = child.find("./property[@name='font']/font/bold")
            bold = parent_bold if bold_node is None else bold_node.text == "true"
            text = text_of(child, "title")
            if text is None:
                text = text_of(child, "text")
            if text is None:
                text = text_of(child, "currentText")
            visible = prop(child, "visible")
            pixmap = prop(child, "pixmap")
            picture = None
            if pixmap is not None:
                picture = pixmap.find("pixmap").text.split("/")[-1].split(".")[0].upper()
            items = [i.find("./property[@name='text']/string").text for i in child.findall("item")]
            rows.append({
                "name": name, "kind": kind_of(child), "parent": parent_index, "text": text,
                "rect": (x, y, w, h), "bold": bold,
                "visible": visible is None or visible.find("bool").text == "true",
                "tab": tabstops.index(name) if name in tabstops else -1,
                "toolTip": text_of(child, "toolTip"), "picture": picture, "items": items,
            })
            walk(child, len(rows) - 1, bold)

    form_bold = form.find("./property[@name='font']/font/bold")
    walk(form, -1, form_bold is not None and form_bold.text == "true")
    family = form.find("./property[@name='font']/font/family").text
    points = int(form.find("./property[@name='font']/font/pointsize").text)
    size = prop(form, "geometry").find("rect")

    out = []
    out.append("// Generated from app/qt/Form1.ui by scripts/ui_to_win32.py: edit the form, not this.")
    out.append("#pragma once")
    out.append('#include "app/win32/ControlSpec.h"')
    out.append("")
    out.append("namespace form1")
    out.append("{")
    out.append("inline constexpr const char *kCaption = %s;" % c_string(text_of(form, "windowTitle")))
    out.append("inline constexpr const char *kFontFamily = %s;" % c_string(family))
    out.append("inline constexpr int kFontPoints = %d; // whole points as the form holds them" % points)
    out.append("inline constexpr int kClientWidth = %s, kClientHeight = %s;"
               % (size.find("width").text, size.find("height").text))
    out.append("")
    out.append("enum ControlIndex {")
    for row in rows:
        out.append("    %s," % row["name"])
    out.append("    ControlCount")
    out.append("};")
    out.append("")
    for row in rows:
        if row["items"]:
            out.append("inline constexpr const char *k%sItems[] = {%s, nullptr};"
                       % (row["name"], ", ".join(c_string(i) for i in row["items"])))
    out.append("")
    out.append("// In the order the form creates them: a container before what it holds.")
    out.append("inline constexpr ControlSpec kControls[ControlCount] = {")
    for row in rows:
        x, y, w, h = row["rect"]
        items = "k%sItems" % row["name"] if row["items"] else "nullptr"
        out.append("    {%s, Kind::%s, %d, %s, {%d, %d, %d, %d}, %s, %s, %d, %s, %s, %s},"
                   % (c_string(row["name"]), row["kind"], row["parent"], c_string(row["text"]),
                      x, y, w, h, "true" if row["bold"] else "false",
                      "true" if row["visible"] else "false", row["tab"],
                      c_string(row["toolTip"]), c_string(row["picture"]), items))
    out.append("};")
    out.append("")
    out.append("} // namespace form1")
    with open(out_path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
