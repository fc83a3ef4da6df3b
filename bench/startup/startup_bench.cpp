// Start-up of the launcher against a bare Qt window of the same size, in alternating runs on the
// current X display: the time from exec to the top-level window being mapped (MapNotify on the
// root); the time until the window shows the settings panel loaded (the X server's damage reports
// for the window, each followed by a look at the graphic quality slider, until it shows the
// position that the store holds); and the peak resident memory of the whole process tree against
// a minimal program with two browser views showing the same pages.
//
//   startup_bench [runs]      (default 10; needs port 80 on the web site's address for the pages)
#include "config/BuildOptions.h"
#include "platform/registry_sqlite.h"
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
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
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

// Resident memory of every process in the process group, in MiB.
double groupResidentMiB(pid_t group)
{
    double kib = 0;
    DIR *proc = opendir("/proc");
    for (dirent *entry; proc && (entry = readdir(proc));) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        std::size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        int pgrp = 0;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d %d", &state, &ppid, &pgrp) != 3 ||
            pgrp != group)
            continue;
        std::ifstream status(std::string("/proc/") + entry->d_name + "/status");
        for (std::string field; std::getline(status, field);)
            if (field.rfind("VmRSS:", 0) == 0)
                kib += std::atof(field.c_str() + 6);
    }
    if (proc)
        closedir(proc);
    return kib / 1024;
}

struct Run {
    double mapMs = -1, panelMs = -1, peakMiB = 0;
    int remaps = 0; // windows mapped after the first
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

// Starts `program` in `folder` as a process group of its own and watches it for `settleMs`
// after its window is mapped.
Run runOnce(xcb_connection_t *x, uint8_t damageEvent, const std::string &program,
            const std::string &folder, int settleMs)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    if (posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ) != 0) {
        std::perror(program.c_str());
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    Run run;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_damage_damage_t damage = 0;
    std::vector<std::pair<xcb_window_t, xcb_damage_damage_t>> damages;
    std::vector<std::pair<double, std::vector<uint8_t>>> frames; // slider pixels after damage
    Clock::time_point deadline = start + std::chrono::seconds(30);
    pollfd watched{xcb_get_file_descriptor(x), POLLIN, 0};
    while (Clock::now() < deadline) {
        poll(&watched, 1, 20);
        while (xcb_generic_event_t *event = xcb_poll_for_event(x)) {
            uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                // Every new top-level window is watched from its creation, so that no paint
                // after the map goes unseen; the one that is mapped is the program's window.
                auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
                if (!created->override_redirect) {
                    xcb_damage_damage_t watch = xcb_generate_id(x);
                    xcb_damage_create(x, watch, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(x);
                    damages.emplace_back(created->window, watch);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                // The latest mapped window is the program's: Qt makes its window anew when the
                // first browser view arrives in it.
                auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                for (const auto &[candidate, watch] : damages)
                    if (!map->override_redirect && map->window == candidate) {
                        if (run.mapMs < 0) {
                            run.mapMs = msSince(start, Clock::now());
                            deadline = Clock::now() + std::chrono::milliseconds(settleMs);
                        } else {
                            ++run.remaps;
                        }
                        window = candidate;
                        damage = watch;
                    }
            } else if (type == damageEvent + XCB_DAMAGE_NOTIFY) {
                auto *notify = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                xcb_damage_subtract(x, notify->damage, XCB_NONE, XCB_NONE);
                if (notify->damage == damage)
                    frames.emplace_back(msSince(start, Clock::now()), sliderPixels(x, window));
            }
            free(event);
        }
        run.peakMiB = std::max(run.peakMiB, groupResidentMiB(pid));
    }
    std::vector<uint8_t> settled = window ? sliderPixels(x, window) : std::vector<uint8_t>();
    for (const auto &entry : damages)
        xcb_damage_destroy(x, entry.second);
    killpg(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // The panel is loaded from the first frame on whose slider looks as it does at the end. The
    // window is made anew when the browser arrives, and draws a few pixels differently then;
    // a slider whose handle has moved differs in hundreds of bytes.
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
        if (same) {
            run.panelMs = frames[i].first;
            break;
        }
    }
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

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    const std::string here = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    // KRL_LAUNCHER measures another build of the launcher, to compare before and after a change.
    const std::string launcher = std::getenv("KRL_LAUNCHER") ? std::getenv("KRL_LAUNCHER")
                                                             : here + "/../../app/kestrin-launcher";
    const std::string bare = here + "/bare_window";
    const std::string twoViews = here + "/two_views";

    // A client folder with a filled store, as a player has it after the first run.
    std::string folder = (std::filesystem::temp_directory_path() / "krl-startup-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return 1;
    const std::string store = folder + "/store";
    std::filesystem::create_directory(store);
    setenv(platform::kStoreDirVariable, store.c_str(), 1);
    settings::FirstRunFill();
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    serveSite(KRL_DEMO_SITE);

    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_query_extension_reply_t *damageExtension = xcb_get_extension_data(x, &xcb_damage_id);
    if (!damageExtension || !damageExtension->present) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 1;
    }
    free(xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr));
    const uint8_t damageEvent = damageExtension->first_event;
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    std::vector<double> launcherMap, launcherPanel, bareMap, launcherMem, viewsMem;
    runOnce(x, damageEvent, bare, folder, 300); // warm the caches once
    runOnce(x, damageEvent, launcher, folder, 300);
    for (int i = 0; i < runs; ++i) {
        Run a = runOnce(x, damageEvent, launcher, folder, 2500);
        Run b = runOnce(x, damageEvent, bare, folder, 300);
        launcherMap.push_back(a.mapMs);
        launcherPanel.push_back(a.panelMs);
        launcherMem.push_back(a.peakMiB);
        bareMap.push_back(b.mapMs);
        if (i < 5)
            viewsMem.push_back(runOnce(x, damageEvent, twoViews, folder, 2500).peakMiB);
        std::printf("run %2d: launcher mapped %6.1f ms, panel loaded %6.1f ms, peak %6.1f MiB, "
                    "%d later windows; bare window mapped %6.1f ms\n",
                    i + 1, a.mapMs, a.panelMs, a.peakMiB, a.remaps, b.mapMs);
    }
    std::filesystem::remove_all(folder);

    const double map = median(launcherMap), panel = median(launcherPanel),
                 reference = median(bareMap);
    std::printf("\nmedians over %d alternating runs\n", runs);
    std::printf(
        "  window mapped:   launcher %6.1f ms, bare Qt window %6.1f ms: ratio %.2f (target 1.5)\n",
        map, reference, map / reference);
    std::printf("  panel loaded:    launcher %6.1f ms: ratio %.2f to the bare window (target 2)\n",
                panel, panel / reference);
    std::printf("  peak memory:     launcher %6.1f MiB, two browser views %6.1f MiB: ratio %.2f "
                "(target 1.1)\n",
                median(launcherMem), median(viewsMem), median(launcherMem) / median(viewsMem));
    return 0;
}
