// The settings panel's load on a store holding the first-run defaults: six reads, and the writes
// of the controls that the load changes, with full durability.
#include "Harness.h"
#include "app/qt/SettingsPanel.h"
#include "bench/StoreSetUp.h"
#include "platform/registry_sqlite.h"
#include "settings/GameKey.h"
#include "settings/GameSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QSlider>
#include <QWidget>

#include <cstdlib>
#include <filesystem>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::string folder = (std::filesystem::temp_directory_path() / "krl-bench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return 1;
    setenv(platform::kStoreDirVariable, folder.c_str(), 1);
    requireStored(settings::GameKey().fillFirstRun(), "the first-run fill");

    int writes = 0;
    Timing load = timeSteps(100, [&writes](int) {
        // Fresh controls each time, as at start-up: every option pair and both sliders change.
        QWidget window;
        QWidget pairs[3];
        for (QWidget &pair : pairs)
            pair.setParent(&window);
        QRadioButton o1(&pairs[0]), o2(&pairs[0]), o3(&pairs[1]), o4(&pairs[1]), o5(&pairs[2]),
            o6(&pairs[2]);
        QSlider s1(&window), s2(&window);
        s1.setRange(0, 3);
        s2.setRange(0, 3);
        QComboBox combo(&window);
        combo.setEditable(true);
        combo.addItems({"800x600", "1024x768", "1280x1024"});
        settings::SettingsPanel panel(
            {&s1, &s2, &o1, &o2, &o3, &o4, &o5, &o6, &combo},
            [&writes](const std::function<void()> &write) {
                ++writes;
                write();
            },
            nullptr);
        panel.Load();
    });
    std::filesystem::remove_all(folder);
    report("panel load (6 reads, 5 write-backs)", load);
    std::printf("write-backs per load: %d\n", writes / 100);
    std::printf("target: median under 30 ms\n");
    return 0;
}
