#pragma once
// The window's controls as the player must find them, in both windows (Qt and Win32): kind,
// container, text, place and size in twips, tab index and font. The window tests of each
// platform read their live window against this one table.

namespace form1test
{

struct ControlRow {
    const char *name;
    const char *kind; // the Qt class the control is, or derives from; the Win32 test maps it
    const char *container;
    const char *text;
    int left, top, width, height; // twips
    int tabIndex;                 // -1: none
    bool bold;
};

// The window's controls in the order they are made; places in twips from the container.
inline const ControlRow kControls[] = {
    {"Frame8", "QGroupBox", "Form1", "VKR Server's IP and Status", 4560, 6240, 3375, 1455, 31,
     true},
    {"Picture1", "QWidget", "Frame8", "", 360, 480, 2655, 375, 33, false},
    {"Command6", "QPushButton", "Picture1", "Check Status", 480, 120, 1815, 255, 34, false},
    {"Text1", "QLineEdit", "Frame8", "", 960, 240, 1455, 195, 32, true},
    {"Image1", "QLabel", "Frame8", "", 840, 960, 1815, 435, -1, false},
    {"Offline", "QLabel", "Frame8", "", 840, 960, 1815, 435, -1, false},
    {"Online", "QLabel", "Frame8", "", 840, 960, 1815, 435, -1, false},
    {"Command7", "QPushButton", "Form1", "Turn on all sound", 5880, 8400, 1215, 495, 30, true},
    {"Command1", "QPushButton", "Form1", "Turn off all sound", 5880, 7800, 1215, 495, 29, true},
    {"Frame5", "QGroupBox", "Form1", "Background Music", 2400, 6240, 2055, 735, 25, true},
    {"Picture2", "QWidget", "Frame5", "", 120, 240, 1815, 375, 26, false},
    {"Option2", "QRadioButton", "Picture2", "Off", 1080, 50, 615, 255, 28, true},
    {"Option1", "QRadioButton", "Picture2", "On", 120, 50, 615, 255, 27, true},
    {"Frame4", "QGroupBox", "Form1", "Color Quality", 110, 8160, 2160, 735, 21, true},
    {"Picture4", "QWidget", "Frame4", "", 120, 240, 1935, 375, 22, false},
    {"Option5", "QRadioButton", "Picture4", "High", 240, 50, 855, 255, 24, true},
    {"Option6", "QRadioButton", "Picture4", "Slow", 1200, 50, 855, 255, 23, true},
    {"Frame1", "QGroupBox", "Form1", "Please Vote ", 110, 0, 7815, 1795, 19, true},
    {"ThongBao", "WebPane", "Frame1", "", 120, 270, 7575, 1455, 20, false},
    {"Frame2", "QGroupBox", "Form1", "Graphic Quality", 110, 6240, 2160, 735, 14, true},
    {"Slider1", "QSlider", "Frame2", "", 400, 280, 1270, 255, 15, false},
    {"Label2", "QLabel", "Frame2", "High", 80, 280, 345, 255, 17, false},
    {"Label4", "QLabel", "Frame2", "Slow", 1670, 280, 350, 255, 16, false},
    {"Frame3", "QGroupBox", "Form1", "Network Speed", 110, 7200, 2160, 735, 10, true},
    {"Slider2", "QSlider", "Frame3", "", 405, 280, 1270, 255, 11, false},
    {"Label3", "QLabel", "Frame3", "High", 80, 280, 345, 255, 13, false},
    {"Label5", "QLabel", "Frame3", "Slow", 1670, 280, 350, 255, 12, false},
    {"Frame7", "QGroupBox", "Form1", "Resolution", 2400, 8160, 2055, 735, 8, true},
    {"Combo1", "QComboBox", "Frame7", "800x600", 240, 240, 1575, 315, 9, false},
    {"Command2", "QPushButton", "Form1", "Home Page", 4560, 7800, 1215, 495, 7, true},
    {"Command3", "QPushButton", "Form1", "Forum", 7200, 7800, 735, 495, 6, true},
    {"Command4", "QPushButton", "Form1", "Play VKR", 4560, 8400, 1215, 495, 5, true},
    {"Command5", "QPushButton", "Form1", "Exit", 7200, 8400, 735, 495, 4, true},
    {"Frame6", "QGroupBox", "Form1", "Window Mode", 2400, 7200, 2055, 735, 0, true},
    {"Picture3", "QWidget", "Frame6", "", 120, 240, 1815, 375, 1, false},
    {"Option4", "QRadioButton", "Picture3", "Off", 1080, 50, 735, 255, 3, true},
    {"Option3", "QRadioButton", "Picture3", "On", 120, 50, 615, 255, 2, true},
    {"Account", "WebPane", "Form1", "", 105, 1920, 7815, 4215, 18, false},
};

inline int px(int twips)
{
    return (twips + 7) / 15;
}

} // namespace form1test
