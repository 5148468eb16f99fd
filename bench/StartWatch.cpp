// korvu-bench-start: starts a program on the X display and reports on one line
//   mapped_ms   from just before the program's process is made to its first top-level window
//               being mapped (a window with the program's _NET_WM_PID, not override-redirect);
//   shown_ms    from the same moment to the first drawing into that window once it is mapped
//               (DAMAGE extension): the moment the window is on screen with content;
//   cpu_ms      CPU time the program had used by then, all its threads (schedstat), which
//               the load of other processes does not change as much as the times above;
//   idle_ticks  CPU ticks (utime + stime of /proc/PID/stat) the program used while left alone
//               for --idle-ms after it was shown and --settle-ms passed;
//   hwm_kb      its peak resident memory (VmHWM) just before it is stopped.
// Usage: korvu-bench-start [--settle-ms N] [--idle-ms N] [--timeout-ms N] [--verbose]
//                          -- PROGRAM [ARGS...]

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void sleepMs(int ms) {
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// utime + stime of a process, in clock ticks.
long cpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    // Fields after the name start with the state (field 3); utime and stime are 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14)
            utime = std::stol(field);
        if (index == 15)
            stime = std::stol(field);
    }
    return utime + stime;
}

// CPU time of all threads of a process so far, in milliseconds (scheduler's own clock).
double cpuMs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return -1;
    double ns = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        double runNs = 0;
        if (in >> runNs)
            ns += runNs;
    }
    closedir(dir);
    return ns / 1e6;
}

long statusKb(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    }
    return -1;
}

struct Watcher {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t pidAtom = 0;
    uint8_t damageEvent = 0;
    bool verbose = false;
    pid_t child = 0;
    double start = 0;
    std::map<xcb_window_t, xcb_damage_damage_t> tracked;
    xcb_window_t target = 0;
    double mapped = -1, shown = -1, shownCpuMs = -1;

    bool init() {
        conn = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(conn)) {
            std::fprintf(stderr, "korvu-bench-start: cannot open the X display\n");
            return false;
        }
        root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn, &xcb_damage_id);
        if (!ext || !ext->present) {
            std::fprintf(stderr, "korvu-bench-start: the X server has no DAMAGE extension\n");
            return false;
        }
        damageEvent = ext->first_event;
        free(xcb_damage_query_version_reply(conn, xcb_damage_query_version(conn, 1, 1), nullptr));
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, sizeof name - 1, name), nullptr);
        pidAtom = atom ? atom->atom : 0;
        free(atom);
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(conn);
        return true;
    }

    pid_t windowPid(xcb_window_t window) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            conn, xcb_get_property(conn, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = 0;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            pid = pid_t(*static_cast<uint32_t*>(xcb_get_property_value(reply)));
        free(reply);
        return pid;
    }

    void considerMapped(xcb_window_t window, double at) {
        if (target || !tracked.count(window) || windowPid(window) != child)
            return;
        target = window;
        mapped = at - start;
        if (verbose)
            std::fprintf(stderr, "%8.1f ms  mapped 0x%x\n", mapped, window);
    }

    void track(xcb_window_t window) {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn, window, XCB_CW_EVENT_MASK, &mask);
        const xcb_damage_damage_t damage = xcb_generate_id(conn);
        xcb_damage_create(conn, damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        tracked[window] = damage;
        // It may have been mapped before we were listening.
        xcb_get_window_attributes_reply_t* attrs =
            xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, window), nullptr);
        const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attrs);
        if (viewable)
            considerMapped(window, nowMs());
    }

    void handle(xcb_generic_event_t* event, double at) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            auto* ev = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (ev->parent == root && !ev->override_redirect)
                track(ev->window);
        } else if (type == XCB_MAP_NOTIFY) {
            auto* ev = reinterpret_cast<xcb_map_notify_event_t*>(event);
            considerMapped(ev->window, at);
        } else if (type == XCB_DESTROY_NOTIFY) {
            auto* ev = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
            tracked.erase(ev->window);
        } else if (type == damageEvent + XCB_DAMAGE_NOTIFY) {
            auto* ev = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            if (verbose)
                std::fprintf(stderr, "%8.1f ms  damage 0x%x %dx%d+%d+%d\n", at - start,
                             ev->drawable, ev->area.width, ev->area.height, ev->area.x, ev->area.y);
            if (ev->drawable == target && mapped >= 0 && shown < 0) {
                shown = at - start;
                shownCpuMs = cpuMs(child);
            }
        }
    }

    // Waits for the first drawing into the program's window; false on timeout or exit.
    bool waitShown(double timeoutMs) {
        const int fd = xcb_get_file_descriptor(conn);
        while (shown < 0) {
            if (xcb_connection_has_error(conn))
                return false;
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                std::fprintf(stderr, "korvu-bench-start: the program ended before it showed a "
                                     "window\n");
                child = 0;
                return false;
            }
            const double left = timeoutMs - (nowMs() - start);
            if (left <= 0) {
                std::fprintf(stderr, "korvu-bench-start: no window shown within %.0f ms\n",
                             timeoutMs);
                return false;
            }
            pollfd pfd{fd, POLLIN, 0};
            poll(&pfd, 1, left < 50 ? int(left) + 1 : 50);
            while (xcb_generic_event_t* event = xcb_poll_for_event(conn)) {
                handle(event, nowMs());
                free(event);
            }
        }
        return true;
    }

    // Stops listening, so a busy window cannot fill our queue while it idles.
    void quiet() {
        const uint32_t none = 0;
        xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &none);
        for (const auto& [window, damage] : tracked) {
            xcb_change_window_attributes(conn, window, XCB_CW_EVENT_MASK, &none);
            xcb_damage_destroy(conn, damage);
        }
        tracked.clear();
        xcb_flush(conn);
    }
};

void stop(pid_t child) {
    if (child <= 0)
        return;
    kill(child, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(child, nullptr, WNOHANG) == child)
            return;
        sleepMs(10);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

int usage() {
    std::fprintf(stderr, "usage: korvu-bench-start [--settle-ms N] [--idle-ms N] "
                         "[--timeout-ms N] [--verbose] -- PROGRAM [ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int settleMs = 500, idleMs = 3000, timeoutMs = 20000;
    Watcher watcher;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--") {
            ++first;
            break;
        }
        if (arg == "--verbose") {
            watcher.verbose = true;
            continue;
        }
        if (first + 1 >= argc)
            return usage();
        const int value = std::atoi(argv[++first]);
        if (arg == "--settle-ms")
            settleMs = value;
        else if (arg == "--idle-ms")
            idleMs = value;
        else if (arg == "--timeout-ms")
            timeoutMs = value;
        else
            return usage();
    }
    if (first >= argc)
        return usage();
    if (!watcher.init())
        return 1;

    watcher.start = nowMs();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("korvu-bench-start: fork");
        return 1;
    }
    if (child == 0) {
        // The program gets its own display connection, not ours.
        close(xcb_get_file_descriptor(watcher.conn));
        execvp(argv[first], argv + first);
        std::perror("korvu-bench-start: exec");
        _exit(127);
    }
    watcher.child = child;
    if (!watcher.waitShown(timeoutMs)) {
        stop(watcher.child);
        return 1;
    }
    watcher.quiet();

    sleepMs(settleMs);
    const long before = cpuTicks(child);
    sleepMs(idleMs);
    const long after = cpuTicks(child);
    const long hwm = statusKb(child, "VmHWM");
    const long rss = statusKb(child, "VmRSS");
    stop(child);
    xcb_disconnect(watcher.conn);
    std::printf("mapped_ms=%.1f shown_ms=%.1f cpu_ms=%.1f idle_ticks=%ld hwm_kb=%ld rss_kb=%ld\n",
                watcher.mapped, watcher.shown, watcher.shownCpuMs, after - before, hwm, rss);
    return 0;
}
