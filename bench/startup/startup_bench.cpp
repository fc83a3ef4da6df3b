// Start-up of the launcher against its form alone (controls_form: the same window, fonts,
// pictures and palette, with nothing of the launcher's work) and a bare Qt window of the same
// size, in alternating runs on the current X display: the time from exec to the top-level window
// being mapped; the time until the window shows the settings panel loaded (the X server's damage
// reports for the window, each followed by a look at the graphic quality slider, until it shows
// the position that the store holds); how many top-level windows the launcher shows in a run (a
// window destroyed and made anew counts twice); and the peak memory (PSS and RSS) of the whole
// process tree, against a minimal program with two browser views showing the same pages, with
// Chromium's defaults and with the launcher's set-up. Every program runs on private copies of
// the shared libraries it loads, so that other programs on the machine mapping the same
// libraries do not share out their pages and move the PSS. The load average is printed with
// every pass, as the machine's load moves the times.
//
// All of it runs twice: on the bare display, then under a window manager (openbox, started on
// the display) as on a desktop. A display that has a window manager already gets one pass.
//
//   startup_bench [runs]      (default 10; needs port 80 on the web site's address for the pages)
//
// KRL_LAUNCHER=path measures another build of the launcher; KRL_COMPARE=path starts a second
// build in the same rotation, for the saving of a change measured in alternating runs.
// KRL_BENCH_HOME=N starts every program outside a client folder, and the launcher alternately with
// a home of N entries (in a Wine prefix, beside the client in ~/Games) and with the client alone.
// Each home keeps the search's memory of its folders in its own ~/.cache, as a player's does, so
// the runs after the first take the folders from there; KRL_BENCH_HOME_MEMORY=0 keeps none, and
// every run reads the whole home, as a first start does.
// KRL_BENCH_STORE=N starts the launcher alternately with a store of N values more (in a key of
// their own) and with the store of the first-run fill alone.
#include "TreeMemory.h"
#include "bench/StoreSetUp.h"
#include "config/BuildOptions.h"
#include "platform/registry_sqlite.h"
#include "settings/GameKey.h"
#include "settings/GameSettings.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace
{

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Run {
    double mapMs = -1, panelMs = -1;
    int windows = 0; // top-level windows of the program that were shown
    TreeMemory peak;
};

struct Display {
    xcb_connection_t *x = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    uint8_t damageEvent = 0;
    xcb_atom_t netWmPid = XCB_ATOM_NONE;

    xcb_atom_t atom(const char *name) const
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return result;
    }
    // The process that made a window, as the toolkit states it (_NET_WM_PID).
    pid_t ownerOf(xcb_window_t window) const
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            x, xcb_get_property(x, 0, window, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid =
            reply && xcb_get_property_value_length(reply) == 4
                ? static_cast<pid_t>(*static_cast<uint32_t *>(xcb_get_property_value(reply)))
                : 0;
        free(reply);
        return pid;
    }
    bool hasWindowManager() const
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            x,
            xcb_get_property(x, 0, root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        bool present = reply && xcb_get_property_value_length(reply) == 4;
        free(reply);
        return present;
    }
};

// Where the graphic quality slider lies in the launcher's window.
constexpr int16_t kSliderX = 7 + 27, kSliderY = 416 + 19;
constexpr uint16_t kSliderWidth = 85, kSliderHeight = 17;

std::vector<uint8_t> sliderPixels(xcb_connection_t *x, xcb_window_t window)
{
    xcb_get_image_reply_t *image =
        xcb_get_image_reply(x,
                            xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, kSliderX, kSliderY,
                                          kSliderWidth, kSliderHeight, ~0u),
                            nullptr);
    if (!image)
        return {};
    uint8_t *data = xcb_get_image_data(image);
    std::vector<uint8_t> pixels(data, data + xcb_get_image_data_length(image));
    free(image);
    return pixels;
}

pid_t spawn(const std::vector<std::string> &command, const std::string &folder, bool ownGroup)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int failure = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failure == 0 ? pid : -1;
}

// The panel is loaded from the first frame on whose slider looks as it does at the end; a
// slider whose handle has moved differs in hundreds of bytes.
double panelLoadedMs(const std::vector<std::pair<double, std::vector<uint8_t>>> &frames,
                     const std::vector<uint8_t> &settled)
{
    auto alike = [&settled](const std::vector<uint8_t> &pixels) {
        if (pixels.size() != settled.size() || settled.empty())
            return false;
        std::size_t differ = 0;
        for (std::size_t k = 0; k < pixels.size(); ++k)
            differ += pixels[k] != settled[k];
        return differ * 50 < pixels.size();
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        bool same = true;
        for (std::size_t j = i; j < frames.size() && same; ++j)
            same = alike(frames[j].second);
        if (same)
            return frames[i].first;
    }
    return -1;
}

// Starts `command` in `folder` as a process group of its own and watches it for `settleMs`
// after its window is mapped. Memory is sampled from a little after the map on, so that reading
// the tree's page tables does not slow the start that is being timed.
Run runOnce(const Display &display, const std::vector<std::string> &command,
            const std::string &folder, int settleMs, bool sampleMemory)
{
    xcb_connection_t *x = display.x;
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(command, folder, true);
    if (pid < 0) {
        std::perror(command[0].c_str());
        std::exit(1);
    }
    Run run;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_damage_damage_t damage = 0;
    std::vector<std::pair<xcb_window_t, xcb_damage_damage_t>> watched;
    std::set<xcb_window_t> shown;
    std::vector<std::pair<double, std::vector<uint8_t>>> frames; // slider pixels after damage
    Clock::time_point deadline = start + std::chrono::seconds(30), nextSample = deadline;
    pollfd events{xcb_get_file_descriptor(x), POLLIN, 0};
    while (Clock::now() < deadline) {
        poll(&events, 1, 20);
        while (xcb_generic_event_t *event = xcb_poll_for_event(x)) {
            uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                // Every new top-level window is watched from its creation, so that no paint
                // after the map goes unseen, and so that its map is seen also once a window
                // manager has put it into a frame of its own.
                auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
                if (!created->override_redirect) {
                    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                    xcb_change_window_attributes(x, created->window, XCB_CW_EVENT_MASK, &mask);
                    xcb_damage_damage_t watch = xcb_generate_id(x);
                    xcb_damage_create(x, watch, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(x);
                    watched.emplace_back(created->window, watch);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                for (const auto &[candidate, watch] : watched)
                    if (!map->override_redirect && map->window == candidate &&
                        !shown.count(candidate) && display.ownerOf(candidate) == pid) {
                        shown.insert(candidate);
                        ++run.windows;
                        if (run.mapMs < 0) {
                            run.mapMs = msSince(start, Clock::now());
                            deadline = Clock::now() + std::chrono::milliseconds(settleMs);
                            nextSample = Clock::now() + std::chrono::milliseconds(100);
                        }
                        window = candidate;
                        damage = watch;
                    }
            } else if (type == display.damageEvent + XCB_DAMAGE_NOTIFY) {
                auto *notify = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                xcb_damage_subtract(x, notify->damage, XCB_NONE, XCB_NONE);
                if (notify->damage == damage)
                    frames.emplace_back(msSince(start, Clock::now()), sliderPixels(x, window));
            }
            free(event);
        }
        if (sampleMemory && Clock::now() >= nextSample) {
            run.peak.keepPeak(TreeMemory::ofGroup(pid));
            nextSample = Clock::now() + std::chrono::milliseconds(50);
        }
    }
    std::vector<uint8_t> settled = window ? sliderPixels(x, window) : std::vector<uint8_t>();
    for (const auto &entry : watched)
        xcb_damage_destroy(x, entry.second);
    xcb_flush(x);
    killpg(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // The browser engine's processes outlive the program's own by a little: the next run starts
    // once they are gone, not while the kernel tears their memory down.
    for (int i = 0; i < 600 && killpg(pid, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    run.panelMs = panelLoadedMs(frames, settled);
    return run;
}

// Serves the demo site's pages on the web site's port 80, for the browser panes.
void serveSite(const std::string &root)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(80);
    inet_pton(AF_INET, build::WebSiteHost, &address.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(fd, 16)) {
        std::fprintf(stderr, "no web site on %s:80 (%s): the panes load error pages\n",
                     build::WebSiteHost, std::strerror(errno));
        return;
    }
    std::thread([fd, root] {
        for (int client; (client = accept(fd, nullptr, nullptr)) >= 0; close(client)) {
            char request[4096] = {};
            if (recv(client, request, sizeof request - 1, 0) <= 0)
                continue;
            std::string path = strtok(request + 4, " ");
            std::ifstream page(root + path);
            std::string body((std::istreambuf_iterator<char>(page)), {});
            std::string reply =
                std::string(page ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body;
            send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
    }).detach();
}

struct Programs {
    std::vector<std::string> launcher, form, bare, twoViews, twoViewsLauncherSetUp;
    std::vector<std::string> other; // KRL_COMPARE: another build of the launcher, or none
    std::string folder;
    // KRL_BENCH_HOME: where the programs start (outside a client folder), and the homes of the
    // launcher's two slots: with many entries, and with the client alone.
    std::string startFolder, fullHome, emptyHome;
    // KRL_BENCH_STORE: the stores of the launcher's two slots: with many values, and filled only.
    std::string fullStore, filledStore;
};

std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    file >> one >> five >> fifteen;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
    return text;
}

// Copies every shared library that `files` load (as ldd lists them; not the dynamic loader) into
// `folder`, and has every program started after this load its libraries from there.
void usePrivateLibraries(const std::vector<std::string> &files, const std::string &folder)
{
    std::filesystem::create_directory(folder);
    std::set<std::string> copied;
    for (const std::string &file : files) {
        FILE *ldd = popen(("ldd '" + file + "' 2>/dev/null").c_str(), "r");
        char line[4096];
        while (ldd && std::fgets(line, sizeof line, ldd)) {
            const char *arrow = std::strstr(line, "=> /");
            if (!arrow)
                continue;
            std::string path = arrow + 3;
            path = path.substr(0, path.find(' '));
            const std::string name = std::filesystem::path(path).filename().string();
            if (copied.insert(name).second)
                std::filesystem::copy_file(path, folder + "/" + name,
                                           std::filesystem::copy_options::overwrite_existing);
        }
        if (ldd)
            pclose(ldd);
    }
    setenv("LD_LIBRARY_PATH", folder.c_str(), 1);
    std::printf("%zu shared libraries copied for the runs\n", copied.size());
}

void printRatio(const char *what, double value, double reference, const char *target)
{
    std::printf("    %-44s %6.1f ms against %6.1f ms: %.2f%s\n", what, value, reference,
                value / reference, target);
}

// A home folder whose client folder is ~/Games/Kestrin Realm, with `entries` files beside it in a
// Wine prefix, where the launcher's search reads them.
void makeHome(const std::string &home, int entries)
{
    std::filesystem::create_directories(home + "/Games/Kestrin Realm");
    std::ofstream(home + "/Games/Kestrin Realm/VKR.exe") << "MZ";
    for (int i = 0; i < entries; ++i) {
        const std::string folder = home + "/.wine/drive_c/filler/" + std::to_string(i / 100);
        if (i % 100 == 0)
            std::filesystem::create_directories(folder);
        std::ofstream(folder + "/" + std::to_string(i % 100));
    }
}

void useSlot(const std::string &home, const std::string &store)
{
    if (!home.empty())
        setenv("HOME", home.c_str(), 1);
    if (!store.empty())
        setenv(platform::kStoreDirVariable, store.c_str(), 1);
}

// What KRL_COMPARE's slot is measured against, for the ratios' names.
const char *comparedLabel(const Programs &programs, bool panel)
{
    if (!programs.fullHome.empty())
        return panel ? "panel on the screen, full home / client alone:"
                     : "window mapped, full home / the client alone:";
    if (!programs.fullStore.empty())
        return panel ? "panel on the screen, full store / filled only:"
                     : "window mapped, full store / filled only:";
    return panel ? "panel on the screen, launcher / KRL_COMPARE's:"
                 : "window mapped, launcher / KRL_COMPARE's:";
}

// A store of `values` values more than the first-run fill, in a key of their own.
void makeFullStore(const std::string &folder, int values)
{
    std::filesystem::create_directory(folder);
    setenv(platform::kStoreDirVariable, folder.c_str(), 1);
    requireStored(settings::GameKey().fillFirstRun(), "the first-run fill");
    platform::RegValues many;
    for (int i = 0; i < values; ++i)
        many.push_back({"Value" + std::to_string(i), platform::kRegSz, std::string(40, 'v')});
    requireStored(
        platform::RegSetValues(platform::kHkeyCurrentUser, "Software\\KestrinBench", many),
        "the store's values");
}

void measure(const Display &display, const Programs &programs, int runs, const char *title)
{
    std::vector<double> launcherMap, launcherPanel, formMap, formPanel, bareMap, windows;
    std::vector<double> otherMap, otherPanel;
    std::vector<double> pss[3], rss[3]; // launcher, two views, two views with its set-up
    runOnce(display, programs.bare, programs.startFolder, 300, false); // warm the caches once
    runOnce(display, programs.form, programs.startFolder, 300, false);
    useSlot(programs.fullHome, programs.fullStore);
    runOnce(display, programs.launcher, programs.startFolder, 300, false);
    std::printf("%s (load average %s)\n", title, loadAverage().c_str());
    for (int i = 0; i < runs; ++i) {
        useSlot(programs.fullHome, programs.fullStore);
        Run a = runOnce(display, programs.launcher, programs.startFolder, 2500, true);
        if (!programs.other.empty()) {
            useSlot(programs.emptyHome, programs.filledStore);
            Run o = runOnce(display, programs.other, programs.startFolder, 400, false);
            otherMap.push_back(o.mapMs);
            otherPanel.push_back(o.panelMs);
        }
        Run f = runOnce(display, programs.form, programs.startFolder, 400, false);
        Run b = runOnce(display, programs.bare, programs.startFolder, 300, false);
        launcherMap.push_back(a.mapMs);
        launcherPanel.push_back(a.panelMs);
        formMap.push_back(f.mapMs);
        formPanel.push_back(f.panelMs);
        bareMap.push_back(b.mapMs);
        windows.push_back(a.windows);
        pss[0].push_back(a.peak.pssMiB);
        rss[0].push_back(a.peak.rssMiB);
        if (i < 5) {
            Run v = runOnce(display, programs.twoViews, programs.startFolder, 2500, true);
            Run w =
                runOnce(display, programs.twoViewsLauncherSetUp, programs.startFolder, 2500, true);
            pss[1].push_back(v.peak.pssMiB);
            rss[1].push_back(v.peak.rssMiB);
            pss[2].push_back(w.peak.pssMiB);
            rss[2].push_back(w.peak.rssMiB);
        }
        std::printf("  run %2d: launcher mapped %6.1f ms, panel loaded %6.1f ms, %d top-level "
                    "window(s), %d processes, PSS %6.1f MiB, RSS %6.1f MiB; form mapped %6.1f "
                    "ms, panel %6.1f ms; bare window mapped %6.1f ms\n",
                    i + 1, a.mapMs, a.panelMs, a.windows, a.peak.processes, a.peak.pssMiB,
                    a.peak.rssMiB, f.mapMs, f.panelMs, b.mapMs);
        // The second slot's own figures too, so that several passes can be pooled.
        if (!programs.other.empty())
            std::printf("          other slot mapped %6.1f ms, panel %6.1f ms\n", otherMap.back(),
                        otherPanel.back());
    }
    const double map = median(launcherMap), panel = median(launcherPanel), form = median(formMap),
                 formShown = median(formPanel), reference = median(bareMap);
    std::printf("  medians over %d alternating runs (load average %s at the end)\n", runs,
                loadAverage().c_str());
    printRatio("window mapped, launcher / controls_form:", map, form, " (target 1.10 at most)");
    printRatio("panel on the screen, launcher / controls_form:", panel, formShown,
               " (target 1.15 at most)");
    printRatio("window mapped, launcher / bare Qt window:", map, reference, "");
    printRatio("panel on the screen, launcher / bare window:", panel, reference, "");
    printRatio("window mapped, controls_form / bare window:", form, reference,
               " (what the form costs)");
    if (!programs.other.empty()) {
        printRatio(comparedLabel(programs, false), map, median(otherMap), "");
        printRatio(comparedLabel(programs, true), panel, median(otherPanel), "");
    }
    std::printf("    top-level windows: launcher %.0f per run, %.0f at most (target 1)\n",
                median(windows), *std::max_element(windows.begin(), windows.end()));
    std::printf("    peak PSS:          launcher %6.1f MiB, two views %6.1f MiB: ratio %.2f "
                "(target 0.6 at most); two views with the launcher's set-up %6.1f MiB\n",
                median(pss[0]), median(pss[1]), median(pss[0]) / median(pss[1]), median(pss[2]));
    std::printf("    peak RSS:          launcher %6.1f MiB, two views %6.1f MiB: ratio %.2f; "
                "two views with the launcher's set-up %6.1f MiB\n\n",
                median(rss[0]), median(rss[1]), median(rss[0]) / median(rss[1]), median(rss[2]));
}

// Starts openbox on the display and waits until it manages the screen.
pid_t startWindowManager(const Display &display, const std::string &folder)
{
    pid_t pid = spawn({"openbox", "--sm-disable"}, folder, false);
    for (int i = 0; pid > 0 && i < 100 && !display.hasWindowManager(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (pid < 0 || !display.hasWindowManager()) {
        std::fprintf(stderr, "openbox did not start: no run under a window manager\n");
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return pid;
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    const std::string here = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    // KRL_LAUNCHER measures another build of the launcher, to compare before and after a change.
    Programs programs;
    programs.launcher = {std::getenv("KRL_LAUNCHER") ? std::getenv("KRL_LAUNCHER")
                                                     : here + "/../../app/kestrin-launcher"};
    if (const char *other = std::getenv("KRL_COMPARE"))
        programs.other = {other};
    programs.form = {here + "/controls_form"};
    programs.bare = {here + "/bare_window"};
    programs.twoViews = {here + "/two_views"};
    programs.twoViewsLauncherSetUp = {here + "/two_views", "--launcher-set-up"};

    // A client folder with a filled store, as a player has it after the first run.
    programs.folder = (std::filesystem::temp_directory_path() / "krl-startup-XXXXXX").string();
    if (!mkdtemp(programs.folder.data()))
        return 1;
    std::ofstream(programs.folder + "/VKR.exe") << "MZ"; // the launcher looks no further
    const std::string store = programs.folder + "/store";
    std::filesystem::create_directory(store);
    setenv(platform::kStoreDirVariable, store.c_str(), 1);
    // A runtime folder of the bench's own, where the launcher's single-instance lock lives, so
    // that a launcher running elsewhere on the machine does not stop the bench's.
    const std::string runtime = programs.folder + "/runtime";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    programs.startFolder = programs.folder;
    if (const char *entries = std::getenv("KRL_BENCH_HOME")) {
        // Started outside a client folder: the launcher searches the home for the client.
        programs.startFolder = programs.folder + "/outside";
        std::filesystem::create_directory(programs.startFolder);
        programs.fullHome = programs.folder + "/full-home";
        programs.emptyHome = programs.folder + "/empty-home";
        makeHome(programs.fullHome, std::atoi(entries));
        makeHome(programs.emptyHome, 0);
        setenv("XDG_CONFIG_HOME", (programs.folder + "/config").c_str(), 1); // nothing remembered
        if (const char *memory = std::getenv("KRL_BENCH_HOME_MEMORY"); memory && *memory == '0') {
            // A cache folder that cannot be made: below a file.
            std::ofstream(programs.folder + "/no-cache");
            setenv("XDG_CACHE_HOME", (programs.folder + "/no-cache/cache").c_str(), 1);
        } else {
            unsetenv("XDG_CACHE_HOME");
        }
        if (programs.other.empty())
            programs.other = programs.launcher;
    }
    requireStored(settings::GameKey().fillFirstRun(), "the first-run fill");
    if (const char *values = std::getenv("KRL_BENCH_STORE")) {
        programs.fullStore = programs.folder + "/full-store";
        programs.filledStore = store;
        makeFullStore(programs.fullStore, std::atoi(values));
        // The bench lets go of the stores, as a player's launcher does at its exit: a read at a
        // place with no store ends the connection, and the launchers find no log beside them.
        setenv(platform::kStoreDirVariable, (programs.folder + "/no-store").c_str(), 1);
        (void)settings::GameKey().read("Graphic");
        setenv(platform::kStoreDirVariable, store.c_str(), 1);
        if (programs.other.empty())
            programs.other = programs.launcher;
    }
    usePrivateLibraries({programs.launcher[0], programs.form[0], programs.bare[0],
                         programs.twoViews[0], here + "/../../app/libkestrin-webview.so",
                         KRL_QT_LIBEXECS "/QtWebEngineProcess",
                         KRL_QT_PLUGINS "/platforms/libqxcb.so"},
                        programs.folder + "/lib");
    serveSite(KRL_DEMO_SITE);

    Display display;
    display.x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(display.x)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_query_extension_reply_t *damageExtension =
        xcb_get_extension_data(display.x, &xcb_damage_id);
    if (!damageExtension || !damageExtension->present) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 1;
    }
    free(xcb_damage_query_version_reply(display.x, xcb_damage_query_version(display.x, 1, 1),
                                        nullptr));
    display.damageEvent = damageExtension->first_event;
    display.root = xcb_setup_roots_iterator(xcb_get_setup(display.x)).data->root;
    display.netWmPid = display.atom("_NET_WM_PID");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(display.x, display.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(display.x);

    if (display.hasWindowManager()) {
        measure(display, programs, runs, "under the display's window manager");
    } else {
        measure(display, programs, runs, "no window manager");
        if (pid_t manager = startWindowManager(display, programs.folder); manager > 0) {
            measure(display, programs, runs, "under openbox");
            kill(manager, SIGTERM);
            waitpid(manager, nullptr, 0);
        }
    }
    std::filesystem::remove_all(programs.folder);
    return 0;
}
